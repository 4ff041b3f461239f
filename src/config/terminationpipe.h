#pragma once

#include <QString>

#include <functional>
#include <memory>

#ifdef Q_OS_WIN
class QWinEventNotifier;
#else
#include <signal.h>

class QSocketNotifier;
#endif

// SIGTERM, SIGINT and SIGHUP turned into a call in the event loop, so a shutdown, a closed
// terminal or Ctrl+C ends the program the way its own close does: the goodbye to the unit
// (which would otherwise stay in service mode, a call up), the port let go of, the log lines.
// A signal handler may do next to nothing, so it only notes the signal and writes its number
// into a pipe that a socket notifier watches (the self-pipe); the call runs there.
//
// One at a time per process; the signals get their earlier handlers back when it goes. Without
// a pipe (none could be made) the signals keep their default and end the program at once.
//
// On Windows the console's events take the signals' place: Ctrl+C, Ctrl+Break, the console
// window closed, the user logging off, the system shutting down (SetConsoleCtrlHandler). The
// handler runs on a thread of its own that Windows starts; it sets an event that a
// QWinEventNotifier hands to the event loop. For the last three Windows ends the process as soon
// as the handler returns, so the handler waits until this object goes: the goodbye is done by
// then. Their "signal numbers" are kConsoleEventBase plus the event's number.
class TerminationPipe
{
public:
    // onSignal gets the last signal's number when the event loop reads the pipe. It must not
    // throw: it runs inside the toolkit's event dispatch.
    explicit TerminationPipe(std::function<void(int signalNumber)> onSignal);
    ~TerminationPipe();

    TerminationPipe(const TerminationPipe &) = delete;
    TerminationPipe &operator=(const TerminationPipe &) = delete;

    // The last signal that came since this was made, 0 for none: known at once, also when the
    // event loop has not read the pipe yet.
    int received() const;

    static QString signalName(int signalNumber);

#ifdef Q_OS_WIN
    static constexpr int kConsoleEventBase = 0x100;
#endif

private:
    void readPipe();

    std::function<void(int)> m_onSignal;
#ifdef Q_OS_WIN
    std::unique_ptr<QWinEventNotifier> m_notifier;
#else
    int m_readEnd = -1;
    int m_writeEnd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[3] = {};
#endif
};
