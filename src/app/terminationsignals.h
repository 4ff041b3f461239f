#pragma once

#include "config/terminationpipe.h"

#include <QObject>
#include <QPointer>

class TForm1;

// Turns SIGTERM, SIGINT and SIGHUP into closing the main window, so an ending session, a
// shutdown or Ctrl+C runs the window's own close: the goodbye to the unit (which would
// otherwise stay in service mode), letting go of the port, and the log lines about both.
// Any modal dialog is closed first, answering as its Escape does.
//
// One at a time per process; the signals get their earlier handlers back when it goes.
//
// On Windows the console's events stand for the signals (TerminationPipe), and the end of the
// user's session closes the window too: Qt 6.4 turns WM_QUERYENDSESSION into the application's
// commitDataRequest, and there the window is closed, its goodbye said before the answer goes
// back; WM_ENDSESSION, after which Windows ends the process, comes only then. Qt itself closes
// no window at either. One case stays open: a keep-alive tick waiting for the unit at that
// moment holds the close parked until its exchange is over, and nothing on the window's thread
// can finish that exchange sooner; if WM_ENDSESSION comes first the goodbye is cut short.
class TerminationSignals
{
public:
    explicit TerminationSignals(TForm1 &form);

private:
    void closeWindow(const QString &why);

    QPointer<TForm1> m_form;
    TerminationPipe m_pipe;
#ifdef Q_OS_WIN
    // The session's end is listened to while this object lives.
    QObject m_sessionEnd;
#endif
};
