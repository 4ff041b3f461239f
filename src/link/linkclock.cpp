#include "linkclock.h"

#include "arrivalwatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>

qint64 SteadyLinkClock::elapsedMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyLinkClock::sleep(int ms)
{
    // The pause keeps its length, with the window's events running all along. A timer may fire
    // a little early: the pause goes on until its length is reached.
    const qint64 end = elapsedMs() + ms;
    for (qint64 left = ms; left > 0; left = end - elapsedMs())
        waitForInput(nullptr, int(left));
}

bool SteadyLinkClock::waitForInput(ArrivalWatch *watch, int ms)
{
    // Whichever comes first: bytes to read, or the end of the pause (without a watch, the
    // pause alone). Window events run all the while, as they do between the polls. The events
    // are run here rather than in an event loop of its own: such a loop returns at once once
    // the program has been asked to end, and every wait after that would spin.
    // Without one there are no events to wait through: the wait would never end.
    if (!QCoreApplication::instance())
        qFatal("%s", QStringLiteral("SteadyLinkClock: часы компьютера ждут, пропуская события "
                                    "приложения; приложение (QCoreApplication) должно быть "
                                    "создано раньше соединения")
                         .toLocal8Bit()
                         .constData());
    bool readable = false;
    bool paused = false;
    QTimer pause;
    pause.setSingleShot(true);
#ifdef Q_OS_WIN
    // A precise timer of Qt's Windows event dispatcher does not end a wait for more events
    // under Wine: the wait would never end. A coarse one is at most 5 % off, and a pause goes
    // on until its length is reached.
    pause.setTimerType(Qt::CoarseTimer);
#else
    pause.setTimerType(Qt::PreciseTimer);
#endif
    QObject::connect(&pause, &QTimer::timeout, [&paused] { paused = true; });
    // The watch is the caller's; whatever the events do, it is not touched once it is gone.
    const QPointer<ArrivalWatch> arrived = watch;
    QMetaObject::Connection said;
    if (arrived) {
        said = QObject::connect(arrived, &ArrivalWatch::activated, [&readable] { readable = true; });
        arrived->setEnabled(true);
    }
    pause.start(ms);
    while (!readable && !paused)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (arrived) {
        QObject::disconnect(said);
        arrived->setEnabled(false);
    }
    return readable;
}
