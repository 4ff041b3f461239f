#include "captionpanel.h"

#include "cutlabel.h"

#include <QHBoxLayout>

// The caption is the unit's name and number, as the unit gives them: a long one must not widen
// the window past the screen and take Connect and Disconnect with it.
CaptionPanel::CaptionPanel(QWidget *parent) : QFrame(parent), m_caption(new CutLabel(this))
{
    m_caption->setAlignment(Qt::AlignCenter);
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
    m_caption->showText(text);
}

void CaptionPanel::setEnds(QWidget *left, QWidget *right)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->insertWidget(0, left);
    row->addWidget(right);
}
