/*
 * Checks the port-name order that sortPortNames gives (text order that ignores case, upper case
 * first on ties) from table rows, and on Windows checks the registry's list: already in that
 * order, the same as listSerialPorts, holding the port named by TAVIX_TEST_COM when set, each port
 * described under its own path.
 */
#include "link/listcomports.h"

#include <QTest>

// The port list's order, the same on every system, and on Windows the list the registry gives.
class PortNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldSortAsTextWithoutRegardToCase_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // Names compare as text, not as numbers: at the fourth character '1' comes before '2', so
        // COM10 sorts before COM2.
        QTest::newRow("ten before two")
            << QStringList{"COM2", "COM10", "COM1"} << QStringList{"COM1", "COM10", "COM2"};
        QTest::newRow("case does not count")
            << QStringList{"COM2", "com10", "Com1"} << QStringList{"Com1", "com10", "COM2"};
        // Names that differ only in case still get a fixed order, so the result does not depend on
        // the input's order.
        QTest::newRow("same name in two cases: upper first")
            << QStringList{"com3", "COM3"} << QStringList{"COM3", "com3"};
        QTest::newRow("device paths") << QStringList{"/dev/ttyUSB0", "/dev/ttyACM0", "/tmp/ttyV"}
                                      << QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/tmp/ttyV"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    void shouldSortAsTextWithoutRegardToCase()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        sortPortNames(names);
        QCOMPARE(names, sorted);
    }

#ifdef Q_OS_WIN
    // Under Wine the prefix maps the simulated units' pseudo-terminals as COM ports, which the
    // registry lists like any other.
    void shouldListPortsOfRegistry()
    {
        const std::optional<QStringList> ports = registryPorts();
        const QString expected = qEnvironmentVariable("TAVIX_TEST_COM");
        // Without the registry key, ListComPorts is expected to leave the caller's list as it was.
        if (!ports) {
            QVERIFY2(expected.isEmpty(), "no SERIALCOMM key, but TAVIX_TEST_COM is set");
            QStringList kept{QStringLiteral("COM7")};
            ListComPorts(kept);
            QCOMPARE(kept, QStringList{QStringLiteral("COM7")});
            return;
        }
        // A sorted copy equal to the original shows the registry list already comes back in
        // sortPortNames order.
        QStringList sorted = *ports;
        sortPortNames(sorted);
        QCOMPARE(*ports, sorted);
        QCOMPARE(listSerialPorts(), *ports);
        if (!expected.isEmpty())
            QVERIFY2(ports->contains(expected), qPrintable(ports->join(u' ')));
        for (const QString &port : *ports) {
            const SerialPortInfo info = describeSerialPort(port);
            // Each port's tooltip is expected to be just its friendly name.
            QCOMPARE(info.path, port);
            QCOMPARE(info.toolTip(), info.friendlyName);
        }
    }
#endif
};

QTEST_GUILESS_MAIN(PortNamesTest)
#include "tst_portnames.moc"
