#pragma once

#include "app/userprompt.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// The program's own boxes and dialogs instead of a test's answers, for as long as it lives:
// the test sees and presses what the operator would.
class RealBoxes
{
public:
    RealBoxes() : m_previous(&UserPrompt::current()) { UserPrompt::install(nullptr); }
    ~RealBoxes() { UserPrompt::install(m_previous); }
    RealBoxes(const RealBoxes &) = delete;
    RealBoxes &operator=(const RealBoxes &) = delete;

private:
    UserPrompt *m_previous;
};

// Runs action on each window of type T that opens modal (a box, a dialog) or as a popup (a
// menu), while the code that opened it waits in it or goes on; the action must close it. It
// looks every few milliseconds, so it finds the window whatever ran before it opened, and it
// watches for as long as the handle it returns lives.
template <class T> [[nodiscard]] std::unique_ptr<QTimer> whenOpens(std::function<void(T &)> action)
{
    auto watch = std::make_unique<QTimer>();
    QObject::connect(watch.get(), &QTimer::timeout, watch.get(), [action] {
        T *found = qobject_cast<T *>(QApplication::activePopupWidget());
        if (!found)
            found = qobject_cast<T *>(QApplication::activeModalWidget());
        if (found && found->isVisible())
            action(*found);
    });
    watch->start(5);
    return watch;
}

// The key as the operator presses it in a window: it goes to the control that has the focus
// there.
inline void pressIn(QWidget &window, Qt::Key key)
{
    QWidget *target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
}
