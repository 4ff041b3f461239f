#include "linkclock.h"

#include "arrivalwatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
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
    // Not single-shot: should its end come inside a nested wait (an event handled by the
    // dispatch's first round of posted events that runs an exchange of its own: a Ctrl+C's
    // goodbye), the dispatch of Windows, which counts no posted event as handled, would wait on
    // for a message for ever; the next round wakes it.
    QTimer pause;
#ifdef Q_OS_WIN
    // Under Wine a wait for more events is ended by a timer of the window system's own alone,
    // which Qt's coarse timers of more than 20 ms are: its precise and shorter ones never end
    // it, nor does an event another thread posts. A coarse timer is at most 5 % off, and a
    // pause goes on until its length is reached; a wait of 20 ms or less (the end of a longer
    // pause, of a quiet gap) runs the events round after round until it ends, giving up the
    // processor between rounds but never sleeping through them.
    pause.setTimerType(Qt::CoarseTimer);
    const bool stepped = ms <= 20;
#else
    pause.setTimerType(Qt::PreciseTimer);
    const bool stepped = false;
#endif
    QObject::connect(&pause, &QTimer::timeout, [&paused] { paused = true; });
    // The watch is the caller's; whatever the events do, it is not touched once it is gone.
    const QPointer<ArrivalWatch> arrived = watch;
    QMetaObject::Connection said;
    if (arrived) {
        said = QObject::connect(arrived, &ArrivalWatch::activated, [&readable] { readable = true; });
        arrived->setEnabled(true);
    }
    if (stepped) {
        for (const qint64 end = elapsedMs() + ms; !readable && elapsedMs() < end;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!readable)
                QThread::yieldCurrentThread();
        }
    } else {
        pause.start(ms);
        while (!readable && !paused)
            QCoreApplication::processEvents(QEventLoop::AllEvents |
                                            QEventLoop::WaitForMoreEvents);
    }
    if (arrived) {
        QObject::disconnect(said);
        arrived->setEnabled(false);
    }
    return readable;
}
