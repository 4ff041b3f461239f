#pragma once

#include <QFrame>

class CutLabel;

// A strip with a centred caption on one line, cut with "…" where it has no room and then
// whole in its tool tip; other widgets can sit at its ends.
class CaptionPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CaptionPanel(QWidget *parent = nullptr);

    QString caption() const;
    void setCaption(const QString &text);

    // Left and right end widgets; the caption stays in the middle.
    void setEnds(QWidget *left, QWidget *right);

private:
    CutLabel *m_caption;
};
