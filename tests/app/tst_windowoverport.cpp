// The window of tavix-config on a real serial port of the system, a unit behind it: the port is
// taken from the system's own list, Connect reads the unit into the pages, Disconnect lets the
// unit go. The port is named by TAVIX_TEST_COM (scripts/windows puts a simulated unit behind
// COM5 and COM6 of a Wine prefix); without it the test is skipped.

#include "app/tform1.h"
#include "app/widgets/portselector.h"
#include "app/pages/settingspage.h"
#include "app/widgets/settingstable.h"
#include "config/cp1251.h"
#include "support/widgetbyname.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

class TstWindowOverPort : public QObject
{
    Q_OBJECT

private:
    static QString logText(const TForm1 &form)
    {
        return widget<QTextEdit>(form, "LogRichEdit")->toPlainText();
    }

private slots:
    void shouldConnectReadAndDisconnect()
    {
        const QString port = qEnvironmentVariable("TAVIX_TEST_COM");
        if (port.isEmpty())
            QSKIP("TAVIX_TEST_COM names no port with a unit behind it");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            QFile ini(dir.filePath(QStringLiteral("TavixConfig.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[GSMSET]\r\nSpeed=9600\r\nTypeConnect=line\r\n");
        }
        StartOptions options;
        options.programDir = dir.path();
        options.arguments = {QStringLiteral("-pelnax")};
        TForm1 form(options);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // The port is in the system's list, and chosen there as the operator chooses it.
        auto *ports = widget<PortSelector>(form, "CmbComNum");
        ports->showPopup();
        ports->hidePopup();
        const int index = ports->findText(port);
        QVERIFY2(index >= 0, qPrintable(QStringLiteral("%1 is not in the list: %2")
                                            .arg(port, ports->ports().join(u", "))));
        ports->setCurrentIndex(index);

        QTest::mouseClick(widget<QPushButton>(form, "Button12"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(logText(form).contains(QStringLiteral("Считывание настроек завершено")),
                                 30000);
        QVERIFY(logText(form).contains(QStringLiteral("Соединение по СОМ - порту установлено")));
        QCOMPARE(form.settingsPage()->VLESetting->value(0), QStringLiteral("internet.example.net"));
        QVERIFY(widget<QPushButton>(form, "Button14")->isEnabled());

        QTest::mouseClick(widget<QPushButton>(form, "Button14"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(widget<QPushButton>(form, "Button12")->isEnabled(), 30000);
        QVERIFY(!logText(form).contains(QStringLiteral("некорректно")));

        // Log.txt is kept beside the program, in Windows-1251 with CR LF.
        QFile log(dir.filePath(QStringLiteral("Log.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        QVERIFY(bytes.contains("Connect to Com: " + port.toLatin1() + "; Speed: 9600"));
        QVERIFY(bytes.contains("\r\n"));
        QVERIFY(!bytes.contains("\n\n"));
    }

    // Closed while connected: the goodbye reaches the unit before the window goes, and the
    // settings file keeps the port chosen, in Windows-1251 with CR LF.
    void shouldSayGoodbyeWhenClosedWhileConnected()
    {
        const QString port = qEnvironmentVariable("TAVIX_TEST_COM");
        if (port.isEmpty())
            QSKIP("TAVIX_TEST_COM names no port with a unit behind it");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            QFile ini(dir.filePath(QStringLiteral("TavixConfig.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[GSMSET]\r\nNumbCom=" + port.toLatin1() +
                      "\r\nSpeed=9600\r\nTypeConnect=line\r\n");
        }
        StartOptions options;
        options.programDir = dir.path();
        options.arguments = {QStringLiteral("-pelnax")};
        {
            TForm1 form(options);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(widget<PortSelector>(form, "CmbComNum")->currentText(), port);
            QTest::mouseClick(widget<QPushButton>(form, "Button12"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(
                logText(form).contains(QStringLiteral("Считывание настроек завершено")), 30000);
            QVERIFY(widget<QPushButton>(form, "Button14")->isEnabled());

            QVERIFY(form.close());
        }

        QFile log(dir.filePath(QStringLiteral("Log.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        QVERIFY2(bytes.contains(Cp1251::fromUnicode(
                     QStringLiteral("\tВыход из командного режима выполнен успешно.\r\n"))),
                 bytes.right(400).constData());
        QFile ini(dir.filePath(QStringLiteral("TavixConfig.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray settings = ini.readAll();
        QVERIFY2(settings.contains("NumbCom=" + port.toLatin1() + "\r\n"), settings.constData());
        QVERIFY(!settings.contains("\n\n"));
        QCOMPARE(settings.count('\n'), settings.count("\r\n"));
    }
};

QTEST_MAIN(TstWindowOverPort)
#include "tst_windowoverport.moc"
