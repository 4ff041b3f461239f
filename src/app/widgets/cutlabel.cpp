/*
 * Draws its text itself, cut to the width it is given on every paint, and keeps the tool tip in
 * step: the tip is set with the text and checked again on each resize, so the whole text is
 * offered exactly while it is cut.
 */
#include "cutlabel.h"

#include "app/guarded.h"
#include "plaintext.h"

#include <QPainter>
#include <QStyle>

CutLabel::CutLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Ignored horizontally: the layout may give it any width, even none, so a long text cannot
    // widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CutLabel::showText(const QString &text)
{
    if (text != QLabel::text())
        setText(text);
    showToolTip();
}

QSize CutLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void CutLabel::paintEvent(QPaintEvent *)
{
    guarded([this] {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(),
                              isEnabled(), shown, foregroundRole());
    });
}

void CutLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    guarded([this] { showToolTip(); });
}

void CutLabel::showToolTip()
{
    const bool cut = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    setToolTip(cut ? PlainText::toolTip(text()) : QString());
}
