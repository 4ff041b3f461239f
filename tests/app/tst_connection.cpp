/*
 * Drives the main window through whole Connect, read and Disconnect cycles against a simulated
 * unit and modem, over a direct line and over a GSM dial-up, and checks the on-screen log, the log
 * file, button states, the keep-alive timer Timer1 and whether the port is still held. Each test
 * builds its own Session, adjusts SimOptions (unit silence, carrier drop, dial result, latency,
 * whether the unit keeps the call) and starts it with a connection type and phone number. It then
 * clicks Button12 to connect and Button14 or a page button to act, reading the log right after
 * each click. Data-driven tests feed their rows into one body through QFETCH, and the two helpers
 * in the anonymous namespace are shared across tests.
 */
#include "app/pages/correctorspage.h"
#include "app/pages/sensorspage.h"
#include "app/pages/servicepage.h"
#include "app/pages/settingspage.h"
#include "app/tavixapplication.h"
#include "app/widgets/captionpanel.h"
#include "app/widgets/radiogroup.h"
#include "app/widgets/settingstable.h"
#include "app/widgets/stringgrid.h"
#include "config/cp1251.h"
#include "link/comport.h"
#include "support/session.h"
#include "support/simtrace.h"
#include "support/widgetbyname.h"
#include "support/windowprobes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Returns true when every button's enabled state equals the requested one, so it serves both the
// all-on and the all-off check; an empty list yields true.
bool allEnabled(const QList<QPushButton *> &buttons, bool enabled)
{
    // std::all_of stops at the first button whose state differs.
    return std::all_of(buttons.begin(), buttons.end(),
                       [enabled](QPushButton *b) { return b->isEnabled() == enabled; });
}

// A dial-up connection whose keep-alive comes every 100 ms and waits 150 ms for the unit's
// clock, so a test can act while a tick is exchanging.
void connectWithSlowTicks(Session &s)
{
    // The 150 ms clock wait is longer than the 100 ms tick interval, so a tick is still exchanging
    // when the test acts, and duringNextTick has a window to press a button or close the window.
    SimOptions options = Session::quickOptions(true);
    options.unitOptions.latencyMs = 150;
    s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
    // Set before Connect is clicked so the interval already applies to the first tick after the
    // call comes up.
    s.form->setKeepAliveIntervalForTests(100);
    QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
}

} // namespace

// QTest runs the private slots in declaration order. Each test owns a fresh Session, so nothing
// carries over from one test to the next except the application-wide override cursor.
class ConnectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and pops one override-cursor level, so an hourglass left by a failed
    // test cannot satisfy or break the cursor checks of the next one.
    void cleanup() { QApplication::restoreOverrideCursor(); }

    // The direct-line case: after Connect, every page is filled from the unit, the operation
    // buttons are on, and Button19 is on while Button16 is off, the reverse of the modem case.
    void shouldConnectReadAllAndDisconnectOverLine()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);

        QCOMPARE(s.log(), (QStringList{"Соединение по СОМ - порту установлено",
                                       "Считывание настроек...", "Считывание настроек завершено"}));
        QVERIFY(!widget<QPushButton>(*s.form, "Button12")->isEnabled());
        QVERIFY(widget<QPushButton>(*s.form, "Button14")->isEnabled());
        QVERIFY(allEnabled(operationButtons(*s.form), true));
        QVERIFY(s.form->servicePage()->Button19->isEnabled());
        QVERIFY(!s.form->correctorsPage()->Button16->isEnabled());
        // The existing note is borne out by the modem test, where Timer1 is active after Connect.
        QVERIFY(!widget<QTimer>(*s.form, "Timer1")->isActive()); // no keep-alive over a cable
        QVERIFY(s.form->settingsReadOk());
        // The port name goes into the file header as Latin-1 bytes, next to the fixed speed and
        // the DTR and RTS levels.
        QVERIFY(s.logFile().contains(" --- Connect to Com: " + s.link().toLatin1() +
                                     "; Speed: 9600; DTR: 0; RTS: 0\r\n"));

        // Every page is filled from the unit.
        QCOMPARE(s.form->settingsPage()->VLESetting->value(0),
                 QStringLiteral("internet.example.net"));
        // Entry 12 reads back empty; the read yields an empty string there rather than failing.
        QCOMPARE(s.form->settingsPage()->VLESetting->value(10), QStringLiteral("8-9161234567"));
        QCOMPARE(s.form->settingsPage()->VLESetting->value(12), QString());
        QCOMPARE(s.form->settingsPage()->VLESetting->value(14),
                 QStringLiteral("01.11.2026 00:00:00"));
        // The read stores each value twice, once in the editor and once as a baseline kept in
        // unitData, which later edits are compared against.
        QCOMPARE(s.form->unitData().settings.baseline(10), QStringLiteral("8-9161234567"));
        QCOMPARE(widget<CaptionPanel>(*s.form, "Panel4")->caption(),
                 QStringLiteral("TAVIX-M № 1047, версия 2.07"));
        const StringGrid &sensors = *s.form->sensorsPage()->StringGrid1;
        QCOMPARE(sensors.cell(1, 1), QStringLiteral("Тревога")); // register 5: sensors 1 and 3
        QCOMPARE(sensors.cell(1, 2), QStringLiteral("Норма"));
        QCOMPARE(sensors.cell(1, 3), QStringLiteral("Тревога"));
        QCOMPARE(sensors.cell(2, 2), QStringLiteral("Размыкание")); // ESTATSENS 3: sensors 1, 2
        QCOMPARE(sensors.cell(2, 3), QStringLiteral("Замыкание"));
        QCOMPARE(sensors.cell(3, 4), QStringLiteral("Передать СМС и архив по GPRS"));
        // The same split holds for the sensor reactions: the grid cell and the stored baseline
        // carry the same text.
        QCOMPARE(s.form->unitData().sensors.reactionBaseline(4),
                 QStringLiteral("Передать СМС и архив по GPRS"));
        QCOMPARE(s.form->sensorsPage()->Label5->text(), QStringLiteral("3.61"));
        QCOMPARE(s.form->sensorsPage()->Edit5->text(), QStringLiteral("3.30"));
        QCOMPARE(s.form->sensorsPage()->ComboBox6->currentText(), QStringLiteral("Передать СМС"));
        QCOMPARE(s.form->sensorsPage()->Edit6->text(), QStringLiteral("20"));
        QCOMPARE(s.form->unitData().sensors.samplePeriodBaseline(), 20);
        const StringGrid &correctors = *s.form->correctorsPage()->StringGrid2;
        QCOMPARE(correctors.cell(1, 1), QStringLiteral("GasCor-100"));
        QCOMPARE(correctors.cell(1, 2), QStringLiteral("-----"));
        QCOMPARE(correctors.cell(3, 3), QStringLiteral("-----"));
        QCOMPARE(correctors.cell(2, 1), QStringLiteral("100234"));
        QCOMPARE(correctors.cell(4, 2), QStringLiteral("19200"));
        QCOMPARE(correctors.cell(5, 1), QStringLiteral("01.10.2026, 00:00:00"));
        // The corrector dates keep their own baseline. Row 2 here differs from the row-1 date
        // shown in the grid, so the two must not be confused.
        QCOMPARE(s.form->unitData().correctors.dateBaseline(2),
                 QStringLiteral("15.10.2026, 06:00:00"));

        QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        // Connect left three lines on screen, so mid(3) keeps only the lines that Disconnect
        // added.
        QCOMPARE(s.log().mid(3), (QStringList{"Завершение соединения...",
                                              "Выход из командного режима выполнен успешно."}));
        verifyNotConnected(*s.form);
        QVERIFY(!widget<QLineEdit>(*s.form, "Edit2")->isEnabled());
        // Over a line, Disconnect keeps the port object; a failed read over a line releases it
        // instead.
        QVERIFY(s.form->comPort()); // held until the next Connect
    }

    // The modem path with a 150 ms keep-alive, so that at least one clock tick lands inside the
    // 3000 ms wait below.
    void shouldConnectThroughModemAndHangUp()
    {
        Session s;
        s.start(Session::quickOptions(true), QStringLiteral("gsm"), QStringLiteral("89160000001"));
        s.form->setKeepAliveIntervalForTests(150);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);

        const QStringList log = s.log();
        // Connect leaves six screen lines; the line at index 4 is not checked here.
        QCOMPARE(log.size(), 6);
        QCOMPARE(log[0], QStringLiteral("Соединение по СОМ - порту установлено"));
        QCOMPARE(log[1], QStringLiteral("Модем зарегистрирован в сети!"));
        // The countdown replaced "Набор номера..." and then itself.
        QVERIFY2(log[2].startsWith(QStringLiteral("Набор номера 89160000001. Ожидание ответа (")),
                 qPrintable(log[2]));
        QCOMPARE(log[3], QStringLiteral("Соединение по номеру 89160000001 установлено!"));
        QCOMPARE(log[5], QStringLiteral("Считывание настроек завершено"));
        const QByteArray file = s.logFile();
        QVERIFY(file.contains(Cp1251::fromUnicode(u"\tНабор номера...\r\n")));
        QVERIFY(file.contains(
            Cp1251::fromUnicode(u"\tНабор номера 89160000001. Ожидание ответа...\r\n")));
        QVERIFY(file.contains(Cp1251::fromUnicode(u"\tОтвет на набор номера: CONNECT 9600\r\n")));
        // The countdown, with its seconds suffix, only ever shows on screen; the file gets the
        // plain dial lines and the modem's CONNECT answer.
        QVERIFY(!file.contains(Cp1251::fromUnicode(u"сек.)")));

        QVERIFY(s.form->modemSessionActive());
        QVERIFY(widget<QPushButton>(*s.form, "Button14")->isEnabled());
        QVERIFY(!widget<RadioGroup>(*s.form, "RadioGroup1")->isEnabled());
        QVERIFY(s.form->correctorsPage()->Button16->isEnabled());
        QVERIFY(!s.form->servicePage()->Button19->isEnabled());
        QVERIFY(widget<QTimer>(*s.form, "Timer1")->isActive());

        // The keep-alive asks for the unit's clock and logs the answer to the file only.
        QTRY_VERIFY_WITH_TIMEOUT(
            s.logFile().contains(Cp1251::fromUnicode(u"Получен ответ от таймера. Дата прибора:  ")),
            3000);
        // Still six lines after a tick has answered, which proves that the keep-alive wrote
        // nothing to the screen log.
        QCOMPARE(s.log().size(), 6);

        QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        // When the unit hangs up by itself, Disconnect ends with the line that names the modem's
        // hang-up.
        QCOMPARE(s.log().mid(6), (QStringList{"Завершение соединения...",
                                              "Cоединение завершено. Модем повесил трубку."}));
        verifyNotConnected(*s.form);
        QVERIFY(widget<RadioGroup>(*s.form, "RadioGroup1")->isEnabled());
        QVERIFY(widget<QLineEdit>(*s.form, "Edit2")->isEnabled());
    }

    // The unit answers the first request and then falls silent, so on Disconnect the unit never
    // hangs up and the shorter ending line is logged instead.
    void shouldHangUpModemItselfWhenUnitStaysQuiet()
    {
        Session s;
        SimOptions options = Session::quickOptions(true);
        options.unitOptions.silentAfter = 1; // answers group_info, then nothing
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->modemSessionActive());

        QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        // Skips the six lines from Connect; group_info was answered, so the settings read ran and
        // wrote its lines.
        QCOMPARE(s.log().mid(6),
                 (QStringList{"Завершение соединения...", "Cоединение завершено!"}));
        verifyNotConnected(*s.form);
    }

    // Two ways a GSM call ends. If the unit drops the call after "exit", nothing more is sent. If
    // it keeps the call, the escape "+++" and then ATH follow, and the log ends with the shorter
    // line.
    void shouldEndGsmCallWhoeverHangsUp_data()
    {
        QTest::addColumn<bool>("unitKeepsCall");
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<QStringList>("lastCommands");
        QTest::newRow("the unit hangs up")
            << false << "Cоединение завершено. Модем повесил трубку." << QStringList{"exit"};
        QTest::newRow("the unit keeps the call: we escape and hang up")
            << true << "Cоединение завершено!" << QStringList{"exit", "+++", "ATH"};
    }

    void shouldEndGsmCallWhoeverHangsUp()
    {
        QFETCH(bool, unitKeepsCall);
        QFETCH(QString, lastLine);
        QFETCH(QStringList, lastCommands);
        Session s;
        SimOptions options = s.tracedOptions(true);
        options.unitOptions.keepCall = unitKeepsCall;
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        // A ten-minute interval keeps any tick from running between Connect and Disconnect, so the
        // log positions and the traced commands depend only on the two clicks.
        s.form->setKeepAliveIntervalForTests(600000);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->modemSessionActive());
        QCOMPARE(s.log().last(), QStringLiteral("Считывание настроек завершено"));

        QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        QCOMPARE(s.log().mid(6), (QStringList{"Завершение соединения...", lastLine}));
        // Beyond the widgets, the connection object itself must be back in Idle.
        QCOMPARE(s.form->connection().state(), ConnectionState::Idle);
        verifyNotConnected(*s.form);
        // What the unit and its modem were told from the exit on: the escape, then the hang-up.
        const auto fromExit = [&options] {
            const QStringList received = tracedCommands(options.traceFile);
            // Takes the traced commands from the last "exit" onward, so commands sent during
            // dialling and the settings read are left out of the comparison.
            return received.mid(received.lastIndexOf(QStringLiteral("exit")));
        };
        // Retried, because the simulator's trace file can trail behind the window's state after
        // the click returns.
        QTRY_COMPARE(fromExit(), lastCommands);
    }

    void shouldReportFailedDialling_data()
    {
        // The creg values are +CREG registration codes: 1 is registered on the home network, 3 is
        // registration denied and 5 is registered while roaming. Each row then fails at its own
        // step.
        QTest::addColumn<int>("creg");
        QTest::addColumn<int>("dial");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("roaming") << 5 << int(DialResult::Connect) << "1"
                                 << "Модем не зарегистрирован в сети. Роуминг";
        QTest::newRow("registration denied") << 3 << int(DialResult::Connect) << "1"
                                             << "Регистрация модема отклонена";
        QTest::newRow("busy") << 1 << int(DialResult::Busy) << "8916"
                              << "Номер 8916 занят!";
        QTest::newRow("no answer") << 1 << int(DialResult::NoAnswer) << "8916"
                                   << "Ответ от абонента с номером 8916 не пришел в течение "
                                      "времени ожидания!";
        QTest::newRow("silent modem: the wait runs out") << 1 << int(DialResult::Silent) << "8916"
                                                         << "Не удалось дозвониться по номеру 8916";
        // An empty phone number is refused before dialling, with a prompt in the log.
        QTest::newRow("no phone number") << 1 << int(DialResult::Connect) << ""
                                         << "Введите номер телефона!";
    }

    void shouldReportFailedDialling()
    {
        QFETCH(int, creg);
        QFETCH(int, dial);
        QFETCH(QString, phone);
        QFETCH(QString, lastLine);
        Session s;
        SimOptions options = Session::quickOptions(true);
        options.modemOptions.creg = creg;
        options.modemOptions.dial = DialResult(dial);
        s.start(options, QStringLiteral("gsm"), phone);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);

        QCOMPARE(s.log().last(), lastLine);
        verifyNotConnected(*s.form);
        // Every dial failure is reported through the log only; no message box is raised.
        QVERIFY(s.prompt.boxes.isEmpty());
    }

    // Over a line, a unit that never answers makes Connect give up: it logs the failed read, then
    // closes the port connection.
    void shouldGiveUpOnSilentUnitOverLine()
    {
        Session s;
        SimOptions options = Session::quickOptions(false);
        options.unitOptions.silentAfter = 0;
        s.start(options, QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);

        QCOMPARE(s.log(), (QStringList{"Соединение по СОМ - порту установлено",
                                       "Считывание настроек...", "Не удалось считать настройки",
                                       "Соединение по СОМ - порту завершено!"}));
        verifyNotConnected(*s.form);
        QVERIFY(!widget<QLineEdit>(*s.form, "Edit2")
                     ->isEnabled()); // "Прямое" is chosen: there is nothing to dial
        // Unlike a normal Disconnect over a line, this failure drops the port object.
        QVERIFY(!s.form->comPort()); // released
        QVERIFY(!s.form->settingsReadOk());
    }

    // Over a modem the same silence does not end the call: the call stays up with Disconnect, the
    // operations and the keep-alive all on.
    void shouldStayConnectedOverModemWhenUnitIsSilent()
    {
        Session s;
        SimOptions options = Session::quickOptions(true);
        options.unitOptions.silentAfter = 0;
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QCOMPARE(s.log().last(), QStringLiteral("Не удалось считать настройки"));
        QVERIFY(s.form->modemSessionActive());
        QVERIFY(widget<QPushButton>(*s.form, "Button14")->isEnabled());
        QVERIFY(allEnabled(operationButtons(*s.form), true));
        QVERIFY(widget<QTimer>(*s.form, "Timer1")->isActive());
    }

    // dropAfter picks the exchange in which the simulated modem loses carrier: 1 drops it during
    // the settings read, 2 drops it at the first keep-alive.
    void shouldDropConnectionOnNoCarrier_data()
    {
        QTest::addColumn<int>("dropAfter");
        QTest::newRow("in the first settings read") << 1;
        QTest::newRow("in the keep-alive") << 2;
    }

    void shouldDropConnectionOnNoCarrier()
    {
        QFETCH(int, dropAfter);
        Session s;
        SimOptions options = Session::quickOptions(true);
        options.modemOptions.dropCarrierAfter = dropAfter;
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        s.form->setKeepAliveIntervalForTests(150);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);

        // Up to 3000 ms, because in the second row the drop only comes with a 150 ms tick after
        // Connect has returned.
        QTRY_COMPARE_WITH_TIMEOUT(
            s.log().last(), QStringLiteral("Соединение прервано! Модем положил трубку!"), 3000);
        // 300 ms spans two tick intervals, which shows that nothing restarts the connection once
        // the carrier is lost.
        QTest::qWait(300);
        verifyNotConnected(*s.form);
        QVERIFY(s.form->carrierLost());
        QVERIFY(widget<RadioGroup>(*s.form, "RadioGroup1")->isEnabled());
        QVERIFY(widget<QLineEdit>(*s.form, "Edit2")->isEnabled());
        QVERIFY(!s.form->comPort());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A page operation pressed mid-tick is held back: its button goes off and the hourglass shows,
    // but it writes no log line until the tick is done, and only then does it run.
    void shouldParkOperationPressedDuringTick()
    {
        Session s;
        connectWithSlowTicks(s);
        const qsizetype linesBefore = s.log().size();

        bool parkedWithHourglass = false;
        duringNextTick(*s.form, [&] {
            QTest::mouseClick(s.form->settingsPage()->Button1, Qt::LeftButton);
            parkedWithHourglass = !s.form->settingsPage()->Button1->isEnabled() &&
                                  QApplication::overrideCursor() && s.log().size() == linesBefore;
        });
        // The settings-read line is already there from Connect; the size check is what proves the
        // held read ran and added at least two lines.
        QTRY_VERIFY_WITH_TIMEOUT(
            s.log().contains(QStringLiteral("Считывание настроек завершено")) &&
                s.log().size() > linesBefore + 1,
            5000);
        QVERIFY(parkedWithHourglass);
        QTRY_VERIFY(s.form->settingsPage()->Button1->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(s.form->modemSessionActive());
        QTRY_VERIFY(widget<QTimer>(*s.form, "Timer1")->isActive());
    }

    // Disconnect pressed mid-tick also waits for the tick, then hangs up as usual.
    void shouldParkDisconnectPressedDuringTick()
    {
        Session s;
        connectWithSlowTicks(s);

        duringNextTick(*s.form, [&] {
            QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            s.log().contains(QStringLiteral("Cоединение завершено. Модем повесил трубку.")), 5000);
        verifyNotConnected(*s.form);
        // Three 100 ms intervals pass with no tick restarting Timer1 after the hang-up.
        QTest::qWait(300);
        QVERIFY(!widget<QTimer>(*s.form, "Timer1")->isActive());
        QVERIFY(!QApplication::overrideCursor());
    }

    void shouldEndOperationQuietlyWhenWindowClosesDuringIt()
    {
        Session s;
        SimOptions options = Session::quickOptions(false);
        options.unitOptions.silentAfter = 1; // group_info answered, the page read is not
        s.start(options, QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(widget<QPushButton>(*s.form, "Button14")->isEnabled());

        // Queued before the click, so the close fires while Button1's read is waiting on the
        // silent unit.
        QTimer::singleShot(100, s.form.get(), [&] { s.form->close(); });
        QTest::mouseClick(s.form->settingsPage()->Button1, Qt::LeftButton);

        QVERIFY(!s.form->isVisible());
        QVERIFY(s.log().contains(QStringLiteral("Завершение соединения...")));
        // The existing note means the window releases its port even though the interrupted read
        // held its own reference to it.
        QVERIFY(!s.form->comPort()); // released, while the interrupted read held its own
        QVERIFY(widget<QTabWidget>(*s.form, "PageControl1")->isEnabled());
        QCOMPARE(s.prompt.boxes.size(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A close during a tick lets the tick finish, since its clock answer reaches the file, and
    // only then hangs up and releases the port.
    void shouldCloseAfterTickWhenWindowClosesDuringIt()
    {
        Session s;
        connectWithSlowTicks(s);

        duringNextTick(*s.form, [&] { s.form->close(); });
        // The port is released only once the tick and the hang-up are done, so this waits up to 5
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(!s.form->comPort(), 5000);
        QVERIFY(s.log().contains(QStringLiteral("Cоединение завершено. Модем повесил трубку.")));
        QVERIFY(s.logFile().contains(Cp1251::fromUnicode(u"Получен ответ от таймера")));
        QVERIFY(!widget<QTimer>(*s.form, "Timer1")->isActive());
        QCOMPARE(s.prompt.boxes.size(), 0);
    }

    // Disconnect cutting off a running read raises exactly one error box, naming the port, and
    // leaves the window ready for a new Connect.
    void shouldShowPortErrorWhenDisconnectInterruptsOperation()
    {
        Session s;
        SimOptions options = Session::quickOptions(false);
        options.unitOptions.silentAfter = 1;
        s.start(options, QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);

        // Disconnect pressed while the operation waits for the unit's answer (the unit is
        // silent): at the first poll of its reader, not after a time that a loaded machine
        // may spend before the operation gets that far.
        bool pressed = false;
        // The hook only presses once: the pressed flag stops later reader points from clicking
        // again.
        s.form->setEventPointHookForTests([&](const QString &where) {
            if (pressed || !where.startsWith(QLatin1String("reader")))
                return;
            pressed = true;
            QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        });
        QTest::mouseClick(s.form->settingsPage()->Button1, Qt::LeftButton);
        QVERIFY(pressed);

        QCOMPARE(s.prompt.boxes.size(), 1);
        QCOMPARE(s.prompt.boxes[0].kind, QStringLiteral("error"));
        QCOMPARE(s.prompt.boxes[0].text,
                 QStringLiteral("Port Not Open\nПорт ") + s.link() +
                     QStringLiteral(" закрыт: связь с прибором завершена или потеряна. "
                                    "Подключитесь заново."));
        QVERIFY(widget<QPushButton>(*s.form, "Button12")->isEnabled());
        QVERIFY(widget<QTabWidget>(*s.form, "PageControl1")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void shouldDisconnectInModemOnlyMode()
    {
        Session s;
        // The fourth start argument is the program's argument list; the phone number comes from it
        // rather than from Edit2.
        s.start(Session::quickOptions(true), QStringLiteral("line"), QString(),
                {QStringLiteral("89160000001")});
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->modemSessionActive());
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        verifyNotConnected(*s.form);
        QVERIFY(widget<QLineEdit>(*s.form, "Edit2")
                    ->isEnabled()); // kept: no type is chosen in this mode
        QVERIFY(!s.form->correctorsPage()->Button16->isEnabled());
    }

    // Over a line the type selector stays enabled while connected. Choosing its second button
    // before Disconnect sends Disconnect down the modem path, which ends with the faulty-ending
    // line.
    void shouldTakeModemPathWhenTypeChangedWhileConnectedOverLine()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(widget<RadioGroup>(*s.form, "RadioGroup1")->isEnabled());
        QTest::mouseClick(
            widget<RadioGroup>(*s.form, "RadioGroup1")->findChildren<QAbstractButton *>()[1],
            Qt::LeftButton);

        QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        QCOMPARE(s.log().last(), QStringLiteral("Cоединение завершено некорректно!"));
        verifyNotConnected(*s.form);
    }

    void shouldConnectAfreshAfterLostCarrier()
    {
        Session s;
        SimOptions options = Session::quickOptions(true);
        // The carrier drops at the second exchange, the first keep-alive, after Connect has
        // already finished.
        options.modemOptions.dropCarrierAfter = 2;
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        s.form->setKeepAliveIntervalForTests(150);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(s.form->carrierLost(), 3000);
        QVERIFY(!s.form->comPort());

        // A long interval keeps ticks out of the second Connect, so its checks see only the fresh
        // connection.
        s.form->setKeepAliveIntervalForTests(60000);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(!s.form->carrierLost());
        QVERIFY(s.form->portConnected());
        QVERIFY(s.form->modemSessionActive());
        QVERIFY(widget<QPushButton>(*s.form, "Button14")->isEnabled());
        QCOMPARE(s.log().last(), QStringLiteral("Считывание настроек завершено"));
    }

    // The carrier is lost during a page read. The page button stays off afterwards, since there is
    // no connection left to use it on.
    void shouldLeaveButtonOffWhenOperationLosesCarrier()
    {
        Session s;
        SimOptions options = Session::quickOptions(true);
        options.modemOptions.dropCarrierAfter = 2; // group_info passes, the header does not
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        s.form->setKeepAliveIntervalForTests(60000);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);

        QTest::mouseClick(s.form->settingsPage()->Button1, Qt::LeftButton);
        QCOMPARE(s.log().last(), QStringLiteral("Соединение прервано! Модем положил трубку!"));
        verifyNotConnected(*s.form);
        QVERIFY(!s.form->settingsPage()->Button1->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    // Only the lowercase "gsm" and "line" are matched by the tests; "GSM" leaves the selector at
    // -1. Connect opens the port, asks for a type and lets the port go again.
    void shouldLetGoOfPortWhenConnectionTypeIsDamaged()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("GSM"));
        QCOMPARE(widget<RadioGroup>(*s.form, "RadioGroup1")->itemIndex(), -1);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QCOMPARE(s.log(), (QStringList{"Соединение по СОМ - порту установлено",
                                       "Выберите тип соединения!"}));
        QVERIFY(widget<QPushButton>(*s.form, "Button12")->isEnabled());
        QVERIFY(!s.form->portConnected());
    }

    void shouldLogClosedPortWhenClosingUnconnected()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        s.form->close();
        // Closing without a connection still logs the closing step, then a closed-port line.
        QCOMPARE(s.log(), (QStringList{"Завершение соединения...", "СОМ-порт закрыт!"}));
    }

    // Builds the window directly, without a Session: the port lister returns no ports and the ini
    // file gives only a GSMSET speed.
    void shouldReportConnectWithoutPort()
    {
        RecordingPrompt prompt;
        QTemporaryDir dir;
        StartOptions start;
        start.programDir = dir.path();
        start.arguments = {QStringLiteral("-pelnax")};
        start.listPorts = [] {
            return QStringList();
        };
        writeBytes(dir.filePath(QStringLiteral("TavixConfig.ini")), "[GSMSET]\r\nSpeed=9600\r\n");
        TForm1 form(start);
        form.show();
        QTest::mouseClick(widget<QPushButton>(form, "Button12"), Qt::LeftButton);
        QCOMPARE(prompt.boxes.size(), 1);
        QCOMPARE(prompt.boxes[0].caption, QStringLiteral("Конфигуратор Тавикс-М"));
        QCOMPARE(prompt.boxes[0].text, QStringLiteral("Выберите COM-порт!"));
        // The box text must also be the second-to-last log line; the last line is read back with
        // section(-1) and appended, so the check pins down the order of the two lines.
        QVERIFY(widget<QTextEdit>(form, "LogRichEdit")
                    ->toPlainText()
                    .endsWith(
                        QStringLiteral("  Выберите COM-порт!\n") +
                        widget<QTextEdit>(form, "LogRichEdit")->toPlainText().section(u'\n', -1)));
        QVERIFY(widget<QTextEdit>(form, "LogRichEdit")
                    ->toPlainText()
                    .endsWith(QStringLiteral("  Соединение по СОМ - порту не установлено!")));
        QVERIFY(widget<QPushButton>(form, "Button12")->isEnabled());
    }
};

int main(int argc, char **argv)
{
    // The application object is created before the test object so the widgets built in each test
    // have an application; qExec then runs the slots, honouring the command-line filters.
    TavixApplication app(argc, argv);
    ConnectionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_connection.moc"
