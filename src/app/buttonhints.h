#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;

// The tool tips of the window's buttons: what a button does and, while it is off, why, so that
// an operator facing a grey button is told what would switch it on. Both are asked for when
// the button is switched on or off and again just before its tip shows, so the tip always
// says how things stand at that moment.
class ButtonHints : public QObject
{
    Q_OBJECT
public:
    using Text = std::function<QString()>;

    explicit ButtonHints(QObject *parent);

    // whyOff may say nothing (the button is off only for the moment an operation runs).
    void add(QAbstractButton *button, Text does, Text whyOff);
    void add(QAbstractButton *button, const QString &does, Text whyOff);

    // The tip: what it does, and for a button that is off, the reason on a line of its own.
    static QString tipOf(const QString &does, bool enabled, const QString &whyOff);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Hint
    {
        Text does;
        Text whyOff;
    };
    void update(QAbstractButton *button) const;

    QHash<QObject *, Hint> m_hints;
};
