// The service page in the window against the simulated unit: the identity fields and their
// limits, a new serial number and name reaching the title, and clearing the settings with the
// pages read back.
#include "app/pages/servicepage.h"
#include "app/pages/settingspage.h"
#include "app/tavixapplication.h"
#include "app/widgets/captionpanel.h"
#include "config/cp1251.h"
#include "protocol/settingsrows.h"
#include "support/session.h"
#include "support/simtrace.h"
#include "support/widgetbyname.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class ServicePageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function: it undoes an override cursor a failed test may have left
    // set, then checks that the application's lastResortCount is still 0.
    void cleanup()
    {
        QApplication::restoreOverrideCursor();
        QCOMPARE(TavixApplication::lastResortCount(), 0);
    }

    // Each row types into Edit3 (serial true) or Edit4 (serial false) and states what the field
    // keeps. For example, "12a3-4" keeps "1234" because the letter and the minus are dropped.
    void shouldLimitIdentityFields_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("serial digits only") << true << "12a3-4"
                                            << "1234";
        QTest::newRow("serial ten digits at most") << true << "123456789012"
                                                   << "1234567890";
        // "TAVIX-M 12345" has 13 characters; only the first ten, "TAVIX-M 12", remain.
        QTest::newRow("name ten characters at most") << false << "TAVIX-M 12345"
                                                     << "TAVIX-M 12";
    }

    void shouldLimitIdentityFields()
    {
        QFETCH(bool, serial);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Session s;
        // Button12 is never clicked here, so the limits are checked on the page's fields alone,
        // with no exchange with the unit.
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        // Edit3 is the serial field and Edit4 the name field; the next test uses the same mapping.
        QLineEdit *field = serial ? s.form->servicePage()->Edit3 : s.form->servicePage()->Edit4;
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), kept);
    }

    // The ten characters are a limit for typing only: a longer value the unit reports is
    // shown whole, Записать never sends it cut short, and typing still stops at ten.
    void shouldShowReportedIdentityWhole_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<QString>("reported");
        QTest::newRow("name of 14 characters") << false << "TAVIX-M 123456";
        // A Cyrillic value shows that the CP1251 state file carries non-ASCII text through to the
        // field unchanged.
        QTest::newRow("name of 14 Cyrillic letters") << false << "Узел учёта газ";
        QTest::newRow("serial number of 14 digits") << true << "12345678901234";
    }

    void shouldShowReportedIdentityWhole()
    {
        QFETCH(bool, serial);
        QFETCH(QString, reported);
        // The key serves as both the state-file entry and the command name searched for in the
        // trace.
        const QString key = serial ? QStringLiteral("DEVSERIAL") : QStringLiteral("DEVNAME");
        Session s;
        SimOptions options = s.tracedOptions(false);
        options.unitOptions.stateFile = s.dir.filePath(QStringLiteral("unit.ini"));
        // The simulated unit starts from a CP1251 state file with one "[UNIT]" section and one
        // key="value" line, so it already holds the 14-character value before the window connects.
        writeBytes(options.unitOptions.stateFile,
                   Cp1251::fromUnicode(QStringLiteral("[UNIT]\r\n") + key + QStringLiteral("=\"") +
                                       reported + QStringLiteral("\"\r\n")));
        s.start(options, QStringLiteral("line"));
        // After Button12 the port must be connected, which the next check confirms before anything
        // is read.
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());
        ServicePage *page = s.form->servicePage();
        widget<QTabWidget>(*s.form, "PageControl1")->setCurrentWidget(page);
        QLineEdit *field = serial ? page->Edit3 : page->Edit4;

        // Button3 reads the serial and Button5 the name; the field must show all 14 characters,
        // past the ten-character typing limit.
        QTest::mouseClick(serial ? page->Button3 : page->Button5, Qt::LeftButton);
        QCOMPARE(field->text(), reported);
        // Typing at its end makes it no longer.
        field->setFocus();
        field->end(false);
        // Two more keys at the end leave the text as it was: typing stops at the limit even when
        // the text is already longer.
        QTest::keyClicks(field, QStringLiteral("77"));
        QCOMPARE(field->text(), reported);

        // Button4 and Button6 write the field. Every "KEY=" line in the trace must carry the whole
        // value, and for the name there must be exactly one such line.
        QTest::mouseClick(serial ? page->Button4 : page->Button6, Qt::LeftButton);
        const QStringList assignments = tracedCommands(options.traceFile).filter(key + u'=');
        for (const QString &line : assignments)
            QCOMPARE(line, key + u'=' + reported);
        if (!serial)
            QCOMPARE(assignments.size(), 1);

        // Typed anew, the field takes ten characters again.
        field->setFocus();
        // Selecting everything and pressing Backspace empties the field, so the ten-character
        // limit applies again to the twelve digits typed next.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("123456789012"));
        QCOMPARE(field->text(), QStringLiteral("1234567890"));
    }

    void shouldWriteIdentityAndShowItInTitle()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        ServicePage *page = s.form->servicePage();
        widget<QTabWidget>(*s.form, "PageControl1")->setCurrentWidget(page);

        // The simulated unit reports serial 1047; the caption check below also shows it reports
        // version 2.07.
        QTest::mouseClick(page->Button3, Qt::LeftButton);
        QCOMPARE(page->Edit3->text(), QStringLiteral("1047"));
        // setText bypasses the keystroke limits; the values stay within them anyway.
        page->Edit3->setText(QStringLiteral("2048"));
        QTest::mouseClick(page->Button4, Qt::LeftButton);
        // The name has a leading and a trailing space. Both the caption and the read-back show
        // "Узел-7", so only the trimmed name reaches the unit.
        page->Edit4->setText(QStringLiteral(" Узел-7 "));
        QTest::mouseClick(page->Button6, Qt::LeftButton);
        // One box per write, in click order: serial first, then name.
        QCOMPARE(s.prompt.boxes.size(), 2);
        QCOMPARE(s.prompt.boxes[0].text, QStringLiteral("Серийный номер изменен!"));
        QCOMPARE(s.prompt.boxes[1].text, QStringLiteral("Наименование прибора изменено!"));
        // The caption is built as "<name> № <serial>, версия <version>" from the values just
        // written.
        QCOMPARE(widget<CaptionPanel>(*s.form, "Panel4")->caption(),
                 QStringLiteral("Узел-7 № 2048, версия 2.07"));

        // The field is cleared first, so text that reappears can only have come from the read.
        page->Edit4->clear();
        QTest::mouseClick(page->Button5, Qt::LeftButton);
        QCOMPARE(page->Edit4->text(), QStringLiteral("Узел-7"));
        // After the read, both the button and the tab widget must be enabled again.
        QVERIFY(page->Button5->isEnabled());
        QVERIFY(widget<QTabWidget>(*s.form, "PageControl1")->isEnabled());
    }

    void shouldEndQuietlyWhenWindowClosesDuringWaitForReply()
    {
        // On the computer's clock the reader waits on the port with the window's events
        // running: the window closes in the middle of that wait.
        Session s;
        // SteadyLinkClock makes the reader really wait on the port. The 400 ms unit latency is
        // longer than the 150 ms timer, so the close lands inside that wait.
        s.linkClock = std::make_shared<SteadyLinkClock>();
        SimOptions options = Session::quickOptions(false);
        options.unitOptions.latencyMs = 400;
        s.start(options, QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());
        // The timer's context is the form, and the close runs while Button3's read is still
        // waiting.
        QTimer::singleShot(150, s.form.get(), [&s] { s.form->close(); });
        QTest::mouseClick(s.form->servicePage()->Button3, Qt::LeftButton);
        // QTRY_VERIFY keeps polling until the port object is gone.
        QTRY_VERIFY(!s.form->comPort());
        QVERIFY(!s.form->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(s.prompt.boxes.isEmpty());
        // Exactly one disconnect line is logged, so the closing path runs once even though the
        // read was interrupted.
        QCOMPARE(s.log().count(QStringLiteral("Завершение соединения...")), 1);
    }

    void shouldClearSettingsAndShowPagesReadBack()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        ServicePage *page = s.form->servicePage();
        QVERIFY(page->Button19->isEnabled());
        // With quickOptions the unit reports this APN, so the later empty value can only come from
        // the clear.
        QCOMPARE(s.form->unitData().settings.value(SettingsRows::ApnAddress),
                 QStringLiteral("internet.example.net"));
        // Boxes from connecting are dropped so that only the clear's box is counted.
        s.prompt.boxes.clear();

        QTest::mouseClick(page->Button19, Qt::LeftButton);

        // The clear shows one box, and the log ends with the settings read-back line, so the page
        // was refreshed from the unit after the clear.
        QCOMPARE(s.prompt.boxes.size(), 1);
        QCOMPARE(s.prompt.boxes[0].caption, QStringLiteral("Настройки Тавикс-М"));
        QCOMPARE(s.log().last(), QStringLiteral("Считывание настроек завершено"));
        QCOMPARE(s.form->unitData().settings.value(SettingsRows::ApnAddress), QString());
        QCOMPARE(s.form->unitData().settings.value(SettingsRows::Phone1), QString());
        QVERIFY(page->Button19->isEnabled());
        QVERIFY(widget<QTabWidget>(*s.form, "PageControl1")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }
};

int main(int argc, char **argv)
{
    // TavixApplication must exist before QTest::qExec runs the slots.
    TavixApplication app(argc, argv);
    ServicePageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_servicepage.moc"
