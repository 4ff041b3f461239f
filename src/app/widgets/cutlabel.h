#pragma once

#include <QLabel>

// A label for text from the unit or of any length on one line, as plain text: where it has no
// room, the text is cut at its end with "…" and shown whole in the tool tip. It asks for no
// width of its own, so however long the text, it never widens the window.
class CutLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CutLabel(QWidget *parent = nullptr);

    // Shows the text, and the tool tip if it is cut.
    void showText(const QString &text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showToolTip();
};
