/*
 * Checks how the configurator form comes up and what it shows once it is running.
 * FormFixture::start builds the form from command-line arguments, a list of serial-port names and
 * optional settings-file bytes. Widgets are then found by object name through widget<> or through
 * the page accessors. Each data-driven test has a _data method that fills QTest columns, and the
 * test method fetches them in the same order. In these rows, "-pelnax" as the first argument
 * brings up full mode, and any other argument is checked as a phone number.
 */
#include "app/pages/correctorspage.h"
#include "app/pages/sensorspage.h"
#include "app/pages/servicepage.h"
#include "app/pages/settingspage.h"
#include "app/widgets/portselector.h"
#include "app/widgets/radiogroup.h"
#include "app/widgets/settingstable.h"
#include "app/widgets/stringgrid.h"
#include "link/comport.h"
#include "support/formfixture.h"
#include "support/widgetbyname.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// The rows expect a stored NumbCom=COM3 to select index 2, which is COM3's position in this list.
const QStringList kPorts = {QStringLiteral("COM1"), QStringLiteral("COM10"),
                            QStringLiteral("COM3")};

// findChild searches the whole form, so a button is found on any page. It returns nullptr when no
// child has that object name.
QPushButton *button(const TForm1 &form, int number)
{
    return form.findChild<QPushButton *>(QStringLiteral("Button%1").arg(number));
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldRestoreConnectionPanel_data();
    void shouldRestoreConnectionPanel();
    void shouldKeepRefusedNumberOutOfPhoneField_data();
    void shouldKeepRefusedNumberOutOfPhoneField();
    void shouldLeaveOperationButtonsOff_data();
    void shouldLeaveOperationButtonsOff();
    void shouldLayOutPagesAndTables();
    void shouldFitGridRowsToSelectorsWhateverDesktopFont_data();
    void shouldFitGridRowsToSelectorsWhateverDesktopFont();
    void shouldKeepMaskedValuesInStoredForm_data();
    void shouldKeepMaskedValuesInStoredForm();
    void shouldOfferEllipsisOnClockRows();
    void shouldFollowOperatorsConnectionTypeChoice();
};

// In typeItem, portItem and speedItem, -1 means nothing is selected. For example, the stored bytes
// below give portItem 2 for COM3 and speedItem 3 for Speed=9600.
void StartupTest::shouldRestoreConnectionPanel_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<bool>("fullMode");
    QTest::addColumn<int>("typeItem");
    QTest::addColumn<ConnectionType>("connectionType");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("phoneEnabled");
    QTest::addColumn<int>("portItem");
    QTest::addColumn<int>("speedItem");

    // A CRLF-terminated [GSMSET] section. Some rows append a TypeConnect line to it.
    const QByteArray stored = "[GSMSET]\r\nNumbCom=COM3\r\nSpeed=9600\r\nPhone=89160000001\r\n";
    const QString storedPhone = QStringLiteral("89160000001");

    // With no argument the form is modem-only: the radio group is hidden, so no item is chosen,
    // and the phone field is enabled.
    QTest::newRow("no file, no argument: modem-only")
        << QStringList() << QByteArray() << kPorts << false << -1 << ConnectionType::GsmModem << ""
        << true << 0 << -1;
    // Full mode without a settings file defaults to a direct line, which disables the phone field.
    QTest::newRow("no file, full mode: direct line")
        << QStringList{"-pelnax"} << QByteArray() << kPorts << true << 0 << ConnectionType::Line
        << "" << false << 0 << -1;
    QTest::newRow("modem-only shows stored phone")
        << QStringList() << stored << kPorts << false << -1 << ConnectionType::GsmModem
        << storedPhone << true << 2 << 3;
    // In modem-only mode a stored TypeConnect has no effect on the type.
    QTest::newRow("modem-only ignores stored TypeConnect")
        << QStringList() << QByteArray("[GSMSET]\r\nTypeConnect=line\r\n") << kPorts << false << -1
        << ConnectionType::GsmModem << "" << true << 0 << -1;
    // The argument is trimmed and overrides the stored phone, while port and speed still come from
    // the file.
    QTest::newRow("phone argument trimmed")
        << QStringList{"  89161234567 "} << stored << kPorts << false << -1
        << ConnectionType::GsmModem << "89161234567" << true << 2 << 3;
    // An argument that trims to nothing counts as no number, so the stored one is shown.
    QTest::newRow("blank argument falls back to stored phone")
        << QStringList{"   "} << stored << kPorts << false << -1 << ConnectionType::GsmModem
        << storedPhone << true << 2 << 3;
    // Spaces, hyphens and parentheses are accepted and kept as written, unlike letters or ';'.
    QTest::newRow("stored number written with hyphens and parentheses")
        << QStringList() << QByteArray("[GSMSET]\r\nPhone=8 (900) 123-45-67\r\n") << kPorts << false
        << -1 << ConnectionType::GsmModem << "8 (900) 123-45-67" << true << 0 << -1;
    QTest::newRow("full mode, line")
        << QStringList{"-pelnax"} << QByteArray(stored + "TypeConnect=line\r\n") << kPorts << true
        << 0 << ConnectionType::Line << storedPhone << false << 2 << 3;
    // Only the first argument is looked at; the second one changes nothing.
    QTest::newRow("full mode, gsm")
        << QStringList{"-pelnax", "ignored"} << QByteArray(stored + "TypeConnect=gsm\r\n") << kPorts
        << true << 1 << ConnectionType::GsmModem << storedPhone << true << 2 << 3;
    // TypeConnect is matched case-sensitively, so "GSM" leaves no radio chosen, the type None and
    // the phone field enabled.
    QTest::newRow("full mode, GSM in capitals selects nothing")
        << QStringList{"-pelnax"} << QByteArray("[GSMSET]\r\nTypeConnect=GSM\r\n") << kPorts << true
        << -1 << ConnectionType::None << "" << true << 0 << -1;
    // The quotes and surrounding blanks are stripped, so COM3 is still found at index 2.
    QTest::newRow("NumbCom with blanks inside quotes")
        << QStringList{"-pelnax"} << QByteArray("[GSMSET]\r\nNumbCom=\"  COM3 \"\r\n") << kPorts
        << true << 0 << ConnectionType::Line << "" << false << 2 << -1;
    // Section and key names are matched case-sensitively, so the lower-case lines fall back to the
    // defaults.
    QTest::newRow("NumbCom in lower case matches nothing")
        << QStringList{"-pelnax"} << QByteArray("[gsmset]\r\nnumbcom=com3\r\n") << kPorts << true
        << 0 << ConnectionType::Line << "" << false << 0 << -1;
    // With an empty port list the selector has no items and no index, but the stored speed still
    // applies.
    QTest::newRow("no ports present")
        << QStringList{"-pelnax"} << stored << QStringList() << true << 0 << ConnectionType::Line
        << storedPhone << false << -1 << 3;
    // 0x2580 is 9600, so it selects the same item 3 as Speed=9600.
    QTest::newRow("Speed in hexadecimal")
        << QStringList{"-pelnax"} << QByteArray("[GSMSET]\r\nSpeed=0x2580\r\n") << kPorts << true
        << 0 << ConnectionType::Line << "" << false << 0 << 3;
    // 19200 is the item after 9600. ComboBox1 holds five items in all.
    QTest::newRow("Speed 19200") << QStringList{"-pelnax"}
                                 << QByteArray("[GSMSET]\r\nSpeed=19200\r\n") << kPorts << true << 0
                                 << ConnectionType::Line << "" << false << 0 << 4;
    // Only exact values from the list are selected; any other number leaves the speed unselected.
    QTest::newRow("Speed 9601 selects nothing")
        << QStringList{"-pelnax"} << QByteArray("[GSMSET]\r\nSpeed=9601\r\n") << kPorts << true << 0
        << ConnectionType::Line << "" << false << 0 << -1;
    QTest::newRow("Speed 115200 selects nothing")
        << QStringList{"-pelnax"} << QByteArray("[GSMSET]\r\nSpeed=115200\r\n") << kPorts << true
        << 0 << ConnectionType::Line << "" << false << 0 << -1;
}

// Fetches one row, starts the form, and checks visibility, selections and enabled states against
// it.
void StartupTest::shouldRestoreConnectionPanel()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, ports);
    QFETCH(bool, fullMode);
    QFETCH(int, typeItem);
    QFETCH(ConnectionType, connectionType);
    QFETCH(QString, phone);
    QFETCH(bool, phoneEnabled);
    QFETCH(int, portItem);
    QFETCH(int, speedItem);

    FormFixture fixture;
    auto form = fixture.start(arguments, ports, ini);
    // Showing the form is needed, because isVisible stays false until the window is shown.
    form->show();

    QCOMPARE(widget<RadioGroup>(*form, "RadioGroup1")->isVisible(), fullMode);
    QCOMPARE(widget<QTabWidget>(*form, "PageControl1")->isTabVisible(3), fullMode);
    QCOMPARE(widget<RadioGroup>(*form, "RadioGroup1")->itemIndex(), typeItem);
    QCOMPARE(form->connectionType(), connectionType);
    QCOMPARE(widget<QLineEdit>(*form, "Edit2")->text(), phone);
    QCOMPARE(widget<QLineEdit>(*form, "Edit2")->isEnabled(), phoneEnabled);
    QCOMPARE(widget<PortSelector>(*form, "CmbComNum")->count(), ports.size());
    QCOMPARE(widget<PortSelector>(*form, "CmbComNum")->currentIndex(), portItem);
    QCOMPARE(widget<QComboBox>(*form, "ComboBox1")->currentIndex(), speedItem);

    // The start-up reads only; it writes neither the settings file nor the log.
    QCOMPARE(QFile::exists(fixture.iniPath()), !ini.isNull());
    QVERIFY(!QFile::exists(fixture.logPath()));
}

// Only a number goes into the phone field: a text with characters no number holds, given on
// the command line or kept in the settings file, would reach the modem as a command of its own
// after "ATD". It stays out of the field, said in red; the start mode is as for any argument.
void StartupTest::shouldKeepRefusedNumberOutOfPhoneField_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("ini");
    // fullMode is the expected visibility of tab 3; the type is GsmModem in every row.
    QTest::addColumn<bool>("fullMode");

    const QByteArray stored = "[GSMSET]\r\nPhone=89160000001\r\n";
    QTest::newRow("argument with a second command")
        << QStringList{"8900;+CFUN=0"} << stored << false;
    // The switch is compared case-sensitively, so "-PELNAX" is taken as a phone number and
    // refused, and the mode stays modem-only.
    QTest::newRow("switch in other case is no phone number")
        << QStringList{"-PELNAX"} << stored << false;
    QTest::newRow("argument with letters") << QStringList{"  8916abc "} << stored << false;
    QTest::newRow("stored number with a second command, modem-only")
        << QStringList() << QByteArray("[GSMSET]\r\nPhone=8900;+CFUN=0\r\n") << false;
    // Full mode with TypeConnect=gsm still keeps the refused stored number out of the field.
    QTest::newRow("stored number with a second command, full mode")
        << QStringList{"-pelnax"} << QByteArray("[GSMSET]\r\nTypeConnect=gsm\r\nPhone=8900;ATH\r\n")
        << true;
}

// The form is not shown here, since only the text, the type and isTabVisible are checked.
void StartupTest::shouldKeepRefusedNumberOutOfPhoneField()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, ini);
    QFETCH(bool, fullMode);

    FormFixture fixture;
    auto form = fixture.start(arguments, kPorts, ini);

    QCOMPARE(widget<QLineEdit>(*form, "Edit2")->text(), QString());
    QCOMPARE(form->connectionType(), ConnectionType::GsmModem);
    QCOMPARE(widget<QTabWidget>(*form, "PageControl1")->isTabVisible(3), fullMode);
    const QString pane = widget<QTextEdit>(*form, "LogRichEdit")->toPlainText();
    // On failure, QVERIFY2 prints the whole log pane.
    QVERIFY2(pane.endsWith(QStringLiteral("Некорректный номер телефона!")), qPrintable(pane));
}

void StartupTest::shouldLeaveOperationButtonsOff_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("maintenanceOn"); // Button15, Button19: kept from construction
    QTest::addColumn<bool>("autodetectOn");  // Button16

    QTest::newRow("modem-only") << QStringList() << QByteArray() << false << false;
    QTest::newRow("full mode, line") << QStringList{"-pelnax"} << QByteArray() << false << false;
    QTest::newRow("full mode, gsm")
        << QStringList{"-pelnax"} << QByteArray("[GSMSET]\r\nTypeConnect=gsm\r\n") << false
        << false;
    // The unmatched type from the panel test leaves Button15, Button19 and Button16 enabled. With
    // a valid type, start-up turns them off.
    QTest::newRow("full mode, damaged type leaves three buttons alone")
        << QStringList{"-pelnax"} << QByteArray("[GSMSET]\r\nTypeConnect=GSM\r\n") << true << true;
}

// Apart from the three mode-dependent buttons, the expected states are the same in every row.
void StartupTest::shouldLeaveOperationButtonsOff()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, ini);
    QFETCH(bool, maintenanceOn);
    QFETCH(bool, autodetectOn);

    FormFixture fixture;
    auto form = fixture.start(arguments, kPorts, ini);

    // The failure message names the button number that was still enabled.
    for (const int number : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        QVERIFY2(!button(*form, number)->isEnabled(), qPrintable(QString::number(number)));
    QCOMPARE(form->servicePage()->Button15->isEnabled(), maintenanceOn);
    QCOMPARE(form->servicePage()->Button19->isEnabled(), maintenanceOn);
    QCOMPARE(form->correctorsPage()->Button16->isEnabled(), autodetectOn);
    // Button12 and the two tool buttons stay usable and Button14 stays off, whatever the mode.
    QVERIFY(widget<QPushButton>(*form, "Button12")->isEnabled());
    QVERIFY(!widget<QPushButton>(*form, "Button14")->isEnabled());
    QVERIFY(widget<QToolButton>(*form, "ButtonDefVals")->isEnabled());
    QVERIFY(widget<QToolButton>(*form, "ButtonSaveParams")->isEnabled());
    QVERIFY(widget<QTabWidget>(*form, "PageControl1")->isEnabled());
    QCOMPARE(widget<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    // Timer1 is set to 10000 ms but is not started, and no port is opened at start-up.
    QVERIFY(!widget<QTimer>(*form, "Timer1")->isActive());
    QCOMPARE(widget<QTimer>(*form, "Timer1")->interval(), 10000);
    QVERIFY(!form->comPort()->Connected());
}

void StartupTest::shouldFitGridRowsToSelectorsWhateverDesktopFont_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("9 pt") << 9;
    QTest::newRow("12 pt") << 12;
    QTest::newRow("16 pt") << 16;
}

// Raises the application font before the form is built, so the grids are sized with that font.
void StartupTest::shouldFitGridRowsToSelectorsWhateverDesktopFont()
{
    QFETCH(int, points);
    const QFont desktop = QApplication::font();
    // The scope guard puts the desktop font back on every exit, including a failed QCOMPARE, so
    // later tests run with the original font.
    const auto restore = qScopeGuard([desktop] { QApplication::setFont(desktop); });
    QFont font = desktop;
    font.setPointSize(points);
    QApplication::setFont(font);

    FormFixture fixture;
    auto form = fixture.start({QStringLiteral("-pelnax")});
    const StringGrid &sensors = *form->sensorsPage()->StringGrid1;
    const StringGrid &correctors = *form->correctorsPage()->StringGrid2;
    // Every grid row must be exactly as tall as the size hint of that page's selector combo box.
    for (int r = 0; r < sensors.rowCount(); ++r)
        QCOMPARE(sensors.rowHeight(r), form->sensorsPage()->ComboBox3->sizeHint().height());
    for (int r = 0; r < correctors.rowCount(); ++r)
        QCOMPARE(correctors.rowHeight(r), form->correctorsPage()->ComboBox5->sizeHint().height());
}

// Checks the fixed texts, sizes, masks and defaults of a full-mode form.
void StartupTest::shouldLayOutPagesAndTables()
{
    FormFixture fixture;
    auto form = fixture.start({QStringLiteral("-pelnax")});

    QCOMPARE(form->windowTitle(), QStringLiteral("Конфигуратор Тавикс-М (1.1)"));
    const QStringList pages = {"Параметры устройства", "Датчики", "Корректоры", "Сервис"};
    QCOMPARE(widget<QTabWidget>(*form, "PageControl1")->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(widget<QTabWidget>(*form, "PageControl1")->tabText(i), pages[i]);

    // The settings table has 15 rows, and rowOfKey finds "Номер телефона 2" at row 11.
    QCOMPARE(form->settingsPage()->VLESetting->rowCount(), 15);
    QCOMPARE(form->settingsPage()->VLESetting->key(0), QStringLiteral("APN адрес"));
    QCOMPARE(form->settingsPage()->VLESetting->key(14),
             QStringLiteral("Нач. дата считывания архива Тавикс-М"));
    QCOMPARE(form->settingsPage()->VLESetting->rowOfKey(QStringLiteral("Номер телефона 2")), 11);
    // Rows 6 and 8 take a time mask and rows 10 to 12 a phone mask with a fixed "8-". Rows 13 and
    // 14 are read-only and get the ellipsis button.
    for (int row = 0; row < 15; ++row) {
        const bool timeRow = row == 6 || row == 8;
        const bool phoneRow = row >= 10 && row <= 12;
        const bool clockRow = row >= 13;
        QCOMPARE(form->settingsPage()->VLESetting->editMask(row).qtMask(),
                 timeRow    ? QStringLiteral("99:99:99;_")
                 : phoneRow ? QStringLiteral("8-9999999999;_")
                            : QString());
        QCOMPARE(form->settingsPage()->VLESetting->isReadOnly(row), clockRow);
        QCOMPARE(form->settingsPage()->VLESetting->hasEllipsisButton(row), clockRow);
    }

    // The sensor grid has a header row and a header column, with sensors 1 to 6 in rows 1 to 6.
    const StringGrid &sensors = *form->sensorsPage()->StringGrid1;
    QCOMPARE(sensors.columnCount(), 4);
    QCOMPARE(sensors.rowCount(), 7);
    QCOMPARE(sensors.cell(0, 0), QString());
    QCOMPARE(sensors.cell(1, 0), QStringLiteral("Состояние датчика"));
    QCOMPARE(sensors.cell(3, 0), QStringLiteral("Реакция на срабатывание"));
    QCOMPARE(sensors.cell(0, 1), QStringLiteral("Датчик1"));
    QCOMPARE(sensors.cell(0, 6), QStringLiteral("Датчик6"));
    // Laid out 192 px wide; wider only where the system's font needs more to show the column's
    // widest text whole.
    QCOMPARE(sensors.columnWidth(3), std::max(192, sensors.neededColumnWidth(3)));
    // The row height follows ComboBox3's size hint, as the font test checks for every row.
    QCOMPARE(sensors.rowHeight(4), form->sensorsPage()->ComboBox3->sizeHint().height());

    // The corrector grid has three rows, X10, X15 and X11, in that order.
    const StringGrid &correctors = *form->correctorsPage()->StringGrid2;
    QCOMPARE(correctors.columnCount(), 6);
    QCOMPARE(correctors.rowCount(), 4);
    QCOMPARE(correctors.cell(5, 0), QStringLiteral("Нач. дата считывания"));
    QCOMPARE(correctors.cell(0, 1), QStringLiteral("X10"));
    QCOMPARE(correctors.cell(0, 2), QStringLiteral("X15"));
    QCOMPARE(correctors.cell(0, 3), QStringLiteral("X11"));
    // Like the sensors column, this one is 147 px unless the font needs more room.
    QCOMPARE(correctors.columnWidth(5), std::max(147, correctors.neededColumnWidth(5)));

    // Even after the form is shown, the selector combo boxes stay hidden.
    form->show();
    QVERIFY(!form->sensorsPage()->ComboBox2->isVisible());
    QVERIFY(!form->sensorsPage()->ComboBox3->isVisible());
    QVERIFY(!form->correctorsPage()->ComboBox5->isVisible());
    QCOMPARE(form->sensorsPage()->ComboBox6->currentText(), QStringLiteral("Нет реакции"));
    QCOMPARE(form->sensorsPage()->ComboBox6->count(), 4);
    // The reaction selector defaults to its "Нет реакции" item, and the speed list holds five
    // items.
    QCOMPARE(widget<QComboBox>(*form, "ComboBox1")->count(), 5);
}

// Each row gives a table row, the keys typed into its editor, and the value expected back.
void StartupTest::shouldKeepMaskedValuesInStoredForm_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Nothing typed, nothing written back.
    QTest::newRow("untouched time") << 6 << ""
                                    << "";
    // Unfilled mask positions come back as spaces, while the ':' separators are kept.
    QTest::newRow("partly typed time") << 8 << "1234"
                                       << "12:34:  ";
    QTest::newRow("full time") << 6 << "235959"
                               << "23:59:59";
    QTest::newRow("untouched phone") << 10 << ""
                                     << "";
    // Ten digits typed after the fixed "8-" fill the phone mask.
    QTest::newRow("full phone") << 12 << "9161234567"
                                << "8-9161234567";
    // The mask drops 'a', so '6' goes in right after '1'. That gives "8-916" followed by seven
    // spaces, twelve characters in all.
    QTest::newRow("letters refused by the mask") << 11 << "91a6"
                                                 << "8-916       ";
    // Row 0 has no mask, so the text is stored as typed.
    QTest::newRow("free text row") << 0 << "internet.apn"
                                   << "internet.apn";
}

// Opens the editor on column 1 of the row, types into it and writes the editor back through the
// delegate, then reads the stored value.
void StartupTest::shouldKeepMaskedValuesInStoredForm()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    FormFixture fixture;
    auto form = fixture.start({QStringLiteral("-pelnax")});
    form->show();
    SettingsTable *table = form->settingsPage()->VLESetting;

    const QModelIndex index = table->model()->index(row, 1);
    table->setCurrentIndex(index);
    table->edit(index);
    // The line edit is looked up under the viewport, where the open cell editor lives.
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setCursorPosition(0);
    // Phone rows start after the fixed "8-", at position 2. Other rows start at 0.
    if (row >= 10)
        editor->setCursorPosition(2);
    QTest::keyClicks(editor, typed);
    // Calling setModelData directly commits the editor's text without relying on a focus change.
    table->itemDelegateForColumn(1)->setModelData(editor, table->model(), index);

    QCOMPARE(table->value(row), stored);
}

// Row 13 is read-only: typing must not change it, and the ellipsis must report its row through
// editButtonClicked.
void StartupTest::shouldOfferEllipsisOnClockRows()
{
    FormFixture fixture;
    auto form = fixture.start({QStringLiteral("-pelnax")});
    form->show();
    SettingsTable *table = form->settingsPage()->VLESetting;
    // The row gets a known value first, so any change made by the typing or the commit would show
    // up in the final compare.
    table->setValue(13, QStringLiteral("01.02.2026 10:00:00"));
    // The spy is connected before the click, so the single emission is recorded.
    QSignalSpy pressed(table, &SettingsTable::editButtonClicked);

    const QModelIndex index = table->model()->index(13, 1);
    table->setCurrentIndex(index);
    table->edit(index);
    auto *ellipsis = table->viewport()->findChild<QToolButton *>(QStringLiteral("EllipsisButton"));
    QVERIFY(ellipsis);
    auto *text = table->viewport()->findChild<QLineEdit *>();
    QVERIFY(text->isReadOnly());
    QTest::keyClicks(text, QStringLiteral("99"));
    QTest::mouseClick(ellipsis, Qt::LeftButton);

    QCOMPARE(pressed.count(), 1);
    // The signal's first argument is the row, here 13.
    QCOMPARE(pressed.first().first().toInt(), 13);
    table->itemDelegateForColumn(1)->setModelData(table->viewport()->findChild<QWidget *>(),
                                                  table->model(), index);
    QCOMPARE(table->value(13), QStringLiteral("01.02.2026 10:00:00"));
}

// Clicking the radio buttons switches the connection type and the phone field, but writes nothing.
void StartupTest::shouldFollowOperatorsConnectionTypeChoice()
{
    FormFixture fixture;
    auto form = fixture.start({QStringLiteral("-pelnax")});
    form->show();
    const auto radios = widget<RadioGroup>(*form, "RadioGroup1")->findChildren<QAbstractButton *>();
    // Two buttons are expected: index 0 chooses the line and index 1 the GSM modem.
    QCOMPARE(radios.size(), 2);

    QTest::mouseClick(radios[1], Qt::LeftButton);
    QCOMPARE(form->connectionType(), ConnectionType::GsmModem);
    QVERIFY(widget<QLineEdit>(*form, "Edit2")->isEnabled());
    QTest::mouseClick(radios[0], Qt::LeftButton);
    QCOMPARE(form->connectionType(), ConnectionType::Line);
    QVERIFY(!widget<QLineEdit>(*form, "Edit2")->isEnabled());

    // The choice changes neither the buttons nor the settings file.
    QVERIFY(!form->servicePage()->Button15->isEnabled());
    // No settings bytes were passed to start here, so the file appears only if the choice writes
    // one.
    QVERIFY(!QFile::exists(fixture.iniPath()));
}

// QTEST_MAIN creates the application and runs every private slot in turn. The moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
