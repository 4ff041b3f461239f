/*
 * Appends coloured lines to a text pane and stores in each line's character format the colour it
 * was meant in, next to the colour it is painted in. followPalette installs a filter, owned by the
 * pane, that on each palette change walks every text fragment and paints again, through
 * paintedColor, each one carrying a stored colour. After each append or repaint, the pane's
 * current format is reset to the plain text colour, so typed text does not continue in the last
 * line's colour.
 */
#include "logpane.h"

#include "app/guarded.h"
#include "readablecolor.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace LogPane {

namespace {

// Each line's text carries the colour it was meant in, for painting it again.
constexpr int kMeantColor = QTextFormat::UserProperty + 1;

QTextCharFormat normalFormat(const QTextEdit *pane)
{
    QTextCharFormat normal;
    // It carries no meant colour, so repaintLines leaves text in this format alone.
    normal.setForeground(pane->palette().text());
    return normal;
}

void repaintLines(QTextEdit *pane)
{
    struct Part
    {
        int position;
        int length;
        QColor meant;
    };
    // Collected first: a format changed under the walk may join fragments.
    QList<Part> parts;
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            const QVariant meant = part.charFormat().property(kMeantColor);
            if (meant.isValid())
                parts.append({part.position(), part.length(), meant.value<QColor>()});
        }
    }
    QTextCursor cursor(pane->document());
    cursor.beginEditBlock();
    for (const Part &part : parts) {
        cursor.setPosition(part.position);
        cursor.setPosition(part.position + part.length, QTextCursor::KeepAnchor);
        QTextCharFormat colour;
        // Merged, not set, so the fragment keeps its meant colour for the next palette change.
        colour.setForeground(paintedColor(pane, part.meant));
        cursor.mergeCharFormat(colour);
    }
    cursor.endEditBlock();
    pane->setCurrentCharFormat(normalFormat(pane));
}

class PaletteFollower : public QObject
{
public:
    explicit PaletteFollower(QTextEdit *pane) : QObject(pane), m_pane(pane) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_pane && event->type() == QEvent::PaletteChange)
            guarded([this] { repaintLines(m_pane); });
        // Never takes the event: the pane still handles the palette change itself.
        return false;
    }

private:
    QTextEdit *m_pane;
};

} // namespace

QColor paintedColor(const QTextEdit *pane, const QColor &color)
{
    return ReadableColor::on(color, pane->palette().color(QPalette::Base),
                             ReadableColor::isDark(pane->palette()));
}

void followPalette(QTextEdit *pane)
{
    pane->installEventFilter(new PaletteFollower(pane));
}

void appendLine(QTextEdit *pane, const QString &text, const QColor &color)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF is replaced first, so it becomes one line break and not two.
    lines.replace(u'\r', u'\n');

    // Painted once for the whole line, or later with a burst of them when the caller holds the
    // pane's paint already.
    const bool painting = pane->updatesEnabled();
    // Turned back on only when this call turned it off, so a held pane stays held.
    if (painting)
        pane->setUpdatesEnabled(false);
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(paintedColor(pane, color));
    format.setProperty(kMeantColor, color);
    // The block and its text take the same format, so the line break carries the meant colour as
    // well.
    cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(lines, format);

    pane->setCurrentCharFormat(normalFormat(pane));
    if (painting) {
        scrollToNewest(pane);
        pane->setUpdatesEnabled(true);
    }
}

void scrollToNewest(QTextEdit *pane)
{
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

void deleteLastLine(QTextEdit *pane)
{
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    // Selects from the document's end back to the start of the last block, that is the last line's
    // text.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The block separator before it goes too, unless it was the only line.
    if (cursor.blockNumber() > 0)
        cursor.deletePreviousChar();
}

} // namespace LogPane
