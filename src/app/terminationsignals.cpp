#include "terminationsignals.h"

#include "app/guarded.h"
#include "app/tform1.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include <QSessionManager>
#endif

TerminationSignals::TerminationSignals(TForm1 &form)
    : m_form(&form), m_pipe([this](int signalNumber) {
          guarded([&] {
              closeWindow(QStringLiteral("Получен сигнал %1: программа закрывается")
                              .arg(TerminationPipe::signalName(signalNumber)));
          });
      })
{
#ifdef Q_OS_WIN
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, &m_sessionEnd, [this](QSessionManager &) {
            guarded([this] {
                closeWindow(QStringLiteral("Windows завершает сеанс: программа закрывается"));
            });
        });
#endif
}

void TerminationSignals::closeWindow(const QString &why)
{
    const QPointer<TForm1> form = m_form;
    if (!form)
        return;
    form->activityLog().write(why);
    // A dialog waiting for an answer would hold the program open until the session is killed:
    // closed, it answers as its Escape does (No, Cancel), and the operation behind it ends.
    QList<QPointer<QWidget>> dialogs;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != form && window->isVisible() && window->isModal())
            dialogs.append(window);
    }
    for (const QPointer<QWidget> &dialog : dialogs) {
        if (dialog)
            dialog->close();
    }
    // Nobody may be there to answer whether values not yet written may go.
    if (form)
        form->closeWithoutQuestions();
}
