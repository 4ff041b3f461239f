#include "portselector.h"

#include "app/guarded.h"
#include "plaintext.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

// Names longer than this many characters are cut in the closed box (the list and the tool
// tips show them whole), so that one odd device path cannot widen the window past a screen.
constexpr int kLongestShownName = 24;

} // namespace

PortSelector::PortSelector(QWidget *parent) : QComboBox(parent)
{
    // The box is as wide as its longest entry: /tmp/ttyTAVIX0 and /tmp/ttyTAVIX1 differ only
    // in their last character.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { showCurrentToolTip(); }); });
}

void PortSelector::setBeforePopup(std::function<void()> beforePopup)
{
    m_beforePopup = std::move(beforePopup);
}

void PortSelector::setPorts(const QList<SerialPortInfo> &ports, int current)
{
    {
        // The entries change as one step: no one is told of the list passing through empty.
        const QSignalBlocker quiet(this);
        clear();
        for (const SerialPortInfo &port : ports) {
            addItem(port.path);
            setItemData(count() - 1, PlainText::toolTip(port.toolTip()), Qt::ToolTipRole);
        }
    }
    setCurrentIndex(current);
    showCurrentToolTip();
    fitLongestEntry();
}

void PortSelector::fitLongestEntry()
{
    // The size hint follows the entries (AdjustToContents), the least size hint does not: the
    // least width the layout may give the box is the size hint, up to the longest name shown
    // whole.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize capText(kLongestShownName * fontMetrics().averageCharWidth(),
                        fontMetrics().height());
    const int cap = style()->sizeFromContents(QStyle::CT_ComboBox, &option, capText, this).width();
    setMinimumWidth(std::min(sizeHint().width(), cap));
}

void PortSelector::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        guarded([this] { fitLongestEntry(); });
}

QStringList PortSelector::ports() const
{
    QStringList all;
    for (int i = 0; i < count(); ++i)
        all << itemText(i);
    return all;
}

void PortSelector::showPopup()
{
    guarded([this] {
        if (m_beforePopup)
            m_beforePopup();
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
        const int frame =
            2 * view()->frameWidth() + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        const int scrollBar = view()->verticalScrollBar()->sizeHint().width();
        view()->setMinimumWidth(std::max(width(), widest + frame + scrollBar + 16));
    });
    QComboBox::showPopup();
}

void PortSelector::showCurrentToolTip()
{
    setToolTip(currentIndex() >= 0 ? itemData(currentIndex(), Qt::ToolTipRole).toString()
                                   : QString());
}
