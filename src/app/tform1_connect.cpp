// Connect's read, disconnect and closing the window.
#include "app/tform1.h"

#include "app/connectionpanel.h"
#include "app/operationrunner.h"
#include "unit/unitconnect.h"

#include <QCloseEvent>
#include <QTabWidget>

void TForm1::connectAndRead(const Connection::Request &request)
{
    BusyCursor::show();
    m_pages->setEnabled(false);
    // The backup is stamped with the window's date and time once the read is done. The
    // connection's states set the controls all along, the end included.
    connectAndReadAll(connection(), request, m_data, backupFolder(),
                      [this] { return currentDateTime(); });
    BusyCursor::clear();
    m_pages->setEnabled(true);
}

void TForm1::closeEvent(QCloseEvent *event)
{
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
