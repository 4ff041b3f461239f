// The Windows serial device on a real port of the system with a unit behind it: open, the line
// at 9600 8N1, a command and its reply, reads that never wait, the queues purged, a second
// opener refused, the watch that wakes a wait when bytes arrive, the close. The port is named
// by TAVIX_TEST_COM (scripts/windows puts a simulated unit behind COM6 of a Wine prefix);
// without it the test is skipped.
#include "link/comport.h"
#include "link/ecomport.h"
#include "link/linkclock.h"
#include "link/replyreader.h"
#include "link/win32serialdevice.h"

#include <QTest>

class Win32SerialDeviceTest : public QObject
{
    Q_OBJECT

private:
    QString m_port;
    SteadyLinkClock m_clock;

    static LineSettings line9600()
    {
        LineSettings line;
        line.baudRate = BaudRate::br9600;
        line.dataBits = DataBits::dbEight;
        line.parity = ParityBits::prNone;
        line.stopBits = StopBits::sbOneStopBit;
        return line;
    }

    // Everything the unit still sends, until the line has been quiet for a while.
    QByteArray drain(SerialDevice &device)
    {
        QByteArray all;
        for (int quiet = 0; quiet < 3;) {
            m_clock.sleep(100);
            const QByteArray got = device.read(1000);
            all += got;
            quiet = got.isEmpty() ? quiet + 1 : 0;
        }
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_port = qEnvironmentVariable("TAVIX_TEST_COM");
        if (m_port.isEmpty())
            QSKIP("TAVIX_TEST_COM names no port with a unit behind it");
    }

    void shouldExchangeWithUnit()
    {
        Win32SerialDevice device;
        device.open(m_port);
        QVERIFY(device.isOpen());
        LineSettings line = line9600();
        // DTR and RTS held on: a line without modem control (Wine's pseudo-terminal) is no
        // failure.
        line.dtr = DtrControl::dtrEnable;
        line.rts = RtsControl::rtsEnable;
        device.configure(line);
        device.purge(true, true);
        // Nothing asked for, nothing there: the read returns at once with nothing.
        QCOMPARE(device.read(70), QByteArray());

        QCOMPARE(device.write("date\r\n", WriteTimeouts{}.forBytes(6)), qsizetype(6));
        const QByteArray reply = drain(device);
        QVERIFY2(reply.endsWith("OK\r\n"), reply.constData());
        QCOMPARE(device.lineFailure(), 0);
        device.close();
        QVERIFY(!device.isOpen());
        QVERIFY_THROWS_EXCEPTION(EComPort, device.read(70));
    }

    void shouldReadReplyThroughPort()
    {
        TComPort port;
        port.SetPort(m_port);
        port.SetBaudRate(BaudRate::br9600);
        port.Open();
        port.ClearBuffer(true, true);
        port.WriteStr(QStringLiteral("date\r\n"));
        const std::shared_ptr<ArrivalWatch> watch = port.watchArrivals();
        ReaderContext waiting{m_clock, [] {}, {}};
        waiting.waitForInput = [this, watch](int ms) {
            return m_clock.waitForInput(watch.get(), ms);
        };
        const Reply reply = ReplyReader::readReply(port, waiting, 3);
        QVERIFY2(reply.ok, qPrintable(reply.text));
        port.Close();
    }

    void shouldPurgeWhatArrived()
    {
        Win32SerialDevice device;
        device.open(m_port);
        device.configure(line9600());
        device.purge(true, true);
        QVERIFY(device.write("date\r\n", WriteTimeouts{}.forBytes(6)) == 6);
        // The whole reply is in by then.
        m_clock.sleep(1000);
        device.purge(true, true);
        QCOMPARE(device.read(1000), QByteArray());
    }

    void shouldRefuseSecondOpener()
    {
        Win32SerialDevice first;
        first.open(m_port);
        Win32SerialDevice second;
        try {
            second.open(m_port);
        } catch (const EComPort &error) {
            QCOMPARE(error.code(), EComPort::OpenFailed);
            QCOMPARE(error.winCode(), int(WindowsError::AccessDenied));
            QVERIFY(!second.isOpen());
            return;
        }
        // Wine lets a port be opened twice.
        QVERIFY2(Win32SerialDevice::underWine(), "a port held by another opener opened again");
        second.close();
    }

    void shouldWakeWaitWhenBytesArrive()
    {
        Win32SerialDevice device;
        device.open(m_port);
        device.configure(line9600());
        device.purge(true, true);
        const std::unique_ptr<ArrivalWatch> watch = device.watchArrivals();

        // A quiet line: the wait runs out.
        QVERIFY(!m_clock.waitForInput(watch.get(), 300));

        device.write("date\r\n", WriteTimeouts{}.forBytes(6));
        const bool woke = m_clock.waitForInput(watch.get(), 3000);
        // Wine's driver cannot wait for events on a pseudo-terminal: there the watch gives up
        // and the wait is a pause.
        if (!Win32SerialDevice::underWine())
            QVERIFY(woke);
        QVERIFY(!drain(device).isEmpty());

        // A watch left enabled is ended by the close, and does nothing after it.
        if (watch)
            watch->setEnabled(true);
        device.close();
        if (watch) {
            QVERIFY(!watch->isEnabled());
            watch->setEnabled(true);
            QVERIFY(!watch->isEnabled());
        }
    }

    void shouldRefuseMissingPort()
    {
        Win32SerialDevice device;
        try {
            device.open(QStringLiteral("COM199"));
            QFAIL("COM199 opened");
        } catch (const EComPort &error) {
            QCOMPARE(error.code(), EComPort::OpenFailed);
            QCOMPARE(error.winCode(), int(WindowsError::FileNotFound));
        }
    }
};

QTEST_GUILESS_MAIN(Win32SerialDeviceTest)
#include "tst_win32serialdevice.moc"
