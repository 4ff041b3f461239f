// Connect's read, disconnect and closing the window.
#include "app/tform1.h"

#include "app/connectionpanel.h"
#include "app/connectionstatus.h"
#include "app/operationrunner.h"
#include "app/unsentchanges.h"
#include "unit/unitconnect.h"

#include <QCloseEvent>
#include <QTabWidget>

void TForm1::connectAndRead(const Connection::Request &request)
{
    BusyCursor::show();
    m_pages->setEnabled(false);
    // The backup is stamped with the window's date and time once the read is done. The
    // connection's states set the controls all along, the end included.
    m_status->connectStarted(request);
    const Connection::ConnectResult result = connectAndReadAll(
        connection(), request, m_data, backupFolder(), [this] { return currentDateTime(); });
    m_status->connectEnded(result);
    BusyCursor::clear();
    m_pages->setEnabled(true);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A second close while the question is open never gets here (the toolkit drops it), but a
    // close that may not wait (a signal's) asks for itself first: it then goes ahead whatever
    // the answer.
    if (!connection().closing() && !m_closeUnasked &&
        !m_unsent->mayLose(UnsentChanges::allPages(), this) && !m_closeUnasked) {
        event->ignore();
        return;
    }
    keepPlacement();
    if (!connection().closing()) {
        try {
            endSessionOnClose();
        } catch (...) {
            // The program is ending; nothing is left to report to.
        }
    }
    QMainWindow::closeEvent(event);
}

void TForm1::endSessionOnClose()
{
    Connection &link = connection();
    // A disconnect under way, or a dial with no call up yet, ends the connection by itself.
    const bool endsByItself = link.beginClosing();
    BusyCursor::show();
    if (m_runner->tickInProgress()) {
        // The tick finishes its exchange, then disconnects and lets go of the port.
        m_runner->parkSessionEnd(OperationRunner::Kind::Close, [&link] {
            link.disconnect();
            link.releasePort();
        });
        return;
    }
    if (endsByItself)
        return;
    try {
        link.disconnect();
    } catch (...) {
        // The program is ending; a failed goodbye to the unit changes nothing.
    }
    BusyCursor::clear();
    link.releasePort();
}
