#include "captionpanel.h"

#include "app/guarded.h"
#include "plaintext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace {

// The caption on one line, cut at its end with "…" where the strip is too narrow, and then
// shown whole in its tool tip: a unit's name is the unit's to choose, and a long one must not
// widen the window past the screen and take Connect and Disconnect with it.
class CutCaption : public QLabel
{
public:
    explicit CutCaption(QWidget *parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

    void showCaption(const QString &text)
    {
        setText(text);
        showToolTip();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        guarded([this] {
            QPainter painter(this);
            const QRect area = contentsRect();
            const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
            style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(),
                                  isEnabled(), shown, foregroundRole());
        });
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        guarded([this] { showToolTip(); });
    }

private:
    void showToolTip()
    {
        const bool cut = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
        setToolTip(cut ? PlainText::toolTip(text()) : QString());
    }
};

} // namespace

CaptionPanel::CaptionPanel(QWidget *parent) : QFrame(parent), m_caption(new CutCaption(this))
{
    m_caption->setAlignment(Qt::AlignCenter);
    // The unit's name and number, as the unit gives them.
    m_caption->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_caption, 1);
}

QString CaptionPanel::caption() const
{
    return m_caption->text();
}

void CaptionPanel::setCaption(const QString &text)
{
    static_cast<CutCaption *>(m_caption)->showCaption(text);
}

void CaptionPanel::setEnds(QWidget *left, QWidget *right)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->insertWidget(0, left);
    row->addWidget(right);
}
