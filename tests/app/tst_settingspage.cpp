// The device-parameters page in the window: editing the table as any table (typing, Enter,
// Escape, the key filters and masks, tidying, blue for a changed row), "Записать" through the
// operation runner, and the clock dialog with and without a connection.
#include "app/dialogs/tfdatetimeedit.h"
#include "app/pages/settingspage.h"
#include "app/tavixapplication.h"
#include "app/widgets/settingstable.h"
#include "protocol/settingsrows.h"
#include "support/formfixture.h"
#include "support/localzone.h"
#include "support/recordingprompt.h"
#include "support/session.h"
#include "support/widgetbyname.h"
#include "support/windowprobes.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

using namespace SettingsRows;

namespace {

// The settings page's table, which every helper and test below edits.
SettingsTable *table(TForm1 &form)
{
    return form.settingsPage()->VLESetting;
}

// The window must be shown and active before key clicks can reach the focused widget.
void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Selects the row's value and types: the first key starts editing, as in any table ("\b"
// first: F2, then Backspace on the whole value).
void typeInto(SettingsTable *view, int row, const QString &keys, Qt::Key last = Qt::Key_Return)
{
    // Making column 1 current on the row gives typing a value cell to land on.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 1));
    QString rest = keys;
    // With a leading "\b", F2 opens the editor and Backspace empties it; the "\b" itself is never
    // sent as a key.
    if (rest.startsWith(u'\b')) {
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit *editor = openEditor(view);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Backspace);
        rest.remove(0, 1);
    } else if (!rest.isEmpty()) {
        // Otherwise the first character goes to the table itself, which starts editing as any
        // table does; the rest goes to the editor it opened.
        QTest::keyClicks(view, rest.left(1));
        rest.remove(0, 1);
    }
    // If no editor opened (as on a row that takes no typing), the remaining keys and the final key
    // are not sent. An empty string sends nothing before this check.
    if (QLineEdit *editor = openEditor(view)) {
        QTest::keyClicks(editor, rest);
        QTest::keyClick(editor, last);
    }
    // Enter hands the value over on the next turn of the event loop.
    QCoreApplication::processEvents();
}

// The lines the unit received since the trace was last looked at.
struct Trace
{
    // The trace file the simulated unit writes, one received command per line.
    QString path;
    // The number of lines already returned by news(); only lines past it are new.
    int seen = 0;

    QStringList news()
    {
        QStringList lines;
        for (const QByteArray &line : readBytes(path).split('\n')) {
            if (!line.isEmpty())
                lines << QString::fromLatin1(line.mid(line.indexOf("  ") + 2));
        }
        const QStringList fresh = lines.mid(seen);
        seen = int(lines.size());
        return fresh;
    }
};

// Looks for any TFDateTimeEdit among the form's children, so this returns null when no clock
// dialog is open.
TFDateTimeEdit *clockDialog(TForm1 &form)
{
    return form.findChild<TFDateTimeEdit *>();
}

// The row's button, as the operator presses it.
TFDateTimeEdit *openClockDialog(TForm1 &form, int row)
{
    SettingsTable *view = table(form);
    // The ellipsis button is searched for only after the row's value cell is current; if none is
    // found, this returns null without clicking.
    view->setCurrentIndex(view->model()->index(row, 1));
    auto *ellipsis = view->viewport()->findChild<QToolButton *>(QStringLiteral("EllipsisButton"));
    if (!ellipsis)
        return nullptr;
    QTest::mouseClick(ellipsis, Qt::LeftButton);
    return clockDialog(form);
}

// A fixed "now" given to Session.now, so the expected clock strings such as "10.12.2026 14:03:09"
// can be compared.
const QDateTime kNow(QDate(2026, 12, 10), QTime(14, 3, 9));

} // namespace

class SettingsPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test: it undoes a leftover override cursor and requires lastResortCount to
    // be 0.
    void cleanup()
    {
        QApplication::restoreOverrideCursor();
        QCOMPARE(TavixApplication::lastResortCount(), 0);
    }

    // Each row names a table row, the keys typed, the final key as an int (Return, Escape or Tab)
    // and the value the model must hold afterwards; the starting values are set in the test body.
    void shouldEditAsAnyTable_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("value");
        const int enter = Qt::Key_Return;
        QTest::newRow("typing replaces, Enter keeps")
            << int(ApnAddress) << "apn.example.net" << enter << "apn.example.net";
        QTest::newRow("Escape gives the value back")
            << int(ApnAddress) << "apn.example.net" << int(Qt::Key_Escape) << "internet";
        QTest::newRow("leaving the cell keeps")
            << int(FtpLogin) << "user" << int(Qt::Key_Tab) << "user";
        // Keys outside the filter are dropped: "1a2b" becomes "12".
        QTest::newRow("letters never reach a length") << int(GprsLength) << "1a2b" << enter << "12";
        QTest::newRow("nor does a sign") << int(GsmLength) << "-5" << enter << "5";
        // "\b" empties the length; the stored value is "0", not an empty string.
        QTest::newRow("an emptied length is 0") << int(GsmLength) << "\b" << enter << "0";
        QTest::newRow("a phone takes digits after its 8-")
            << int(Phone1) << "9161234567" << enter << "8-9161234567";
        QTest::newRow("plus passes the filter, the mask takes digits only")
            << int(Phone2) << "+79161234567" << enter << "8-7916123456";
        QTest::newRow("a cleared phone is no number") << int(Phone3) << "\b" << enter << "";
        QTest::newRow("a cleared time is midnight") << int(GsmStart) << "\b" << enter << "00:00:00";
        // Only four digits are typed, so the seconds stay unfilled and show as two spaces.
        QTest::newRow("a time fills its digits") << int(GprsStart) << "0730" << enter << "07:30:  ";
        QTest::newRow("the clock row takes no typing")
            << int(DeviceClock) << "99" << enter << "01.12.2026 10:00:00";
    }

    void shouldEditAsAnyTable()
    {
        QFETCH(int, row);
        QFETCH(QString, keys);
        QFETCH(int, last);
        QFETCH(QString, value);
        RecordingPrompt prompt;
        FormFixture fixture;
        // No unit is connected; the values are set straight into the model below.
        auto form = fixture.start({QStringLiteral("-pelnax")});
        activate(form.get());
        SettingsModel &settings = form->unitData().settings;
        // Starting values that the rows above are measured against; Escape, for example, brings
        // back "internet".
        settings.setValue(ApnAddress, QStringLiteral("internet"));
        settings.setValue(Phone1, QStringLiteral("8-9031112233"));
        settings.setValue(Phone3, QStringLiteral("8-9031112233"));
        settings.setValue(GsmStart, QStringLiteral("08:00:00"));
        settings.setValue(GprsStart, QStringLiteral("09:00:00"));
        settings.setValue(GsmLength, QStringLiteral("30"));
        settings.setValue(DeviceClock, QStringLiteral("01.12.2026 10:00:00"));

        typeInto(table(*form), row, keys, Qt::Key(last));
        // Closed so an open dialog does not stay behind the checks and the next test.
        if (clockDialog(*form)) // Enter on the clock row presses its button
            clockDialog(*form)->close();

        QCOMPARE(settings.value(row), value);
        // After the final key no editor remains open. Only the clock row is exempt, because it
        // never had one.
        QVERIFY(!openEditor(table(*form)) || row == DeviceClock);
    }

    void shouldTakeOneLineOfPastedText_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("value");
        // A line break would end the command line on the wire: the unit would take the first
        // part and answer the rest as another command.
        QTest::newRow("a copied line with its line break")
            << int(ApnAddress) << "internet.example.net\r\n"
            << "internet.example.net";
        QTest::newRow("several lines: the first") << int(FtpLogin) << "user\npassword"
                                                  << "user";
        // "45\n" leaves the length at its earlier 30, so this paste changes nothing. The value 30
        // is set in the test body.
        QTest::newRow("a length keeps only digits") << int(GsmLength) << "45\n"
                                                    << "30";
        // Here the digits on both sides of the break are kept and the letter is dropped: 916 and
        // 1234567 give "8-9161234567".
        QTest::newRow("a phone keeps only digits") << int(Phone1) << "916\n123a4567"
                                                   << "8-9161234567";
    }

    void shouldTakeOneLineOfPastedText()
    {
        QFETCH(int, row);
        QFETCH(QString, pasted);
        QFETCH(QString, value);
        RecordingPrompt prompt;
        FormFixture fixture;
        auto form = fixture.start({QStringLiteral("-pelnax")});
        activate(form.get());
        // The starting value the "length" row expects to remain.
        form->unitData().settings.setValue(GsmLength, QStringLiteral("30"));
        SettingsTable *view = table(*form);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 1));
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit *editor = openEditor(view);
        QVERIFY(editor);
        // With everything selected, the paste replaces the whole value instead of being inserted
        // into it.
        editor->selectAll();
        QApplication::clipboard()->setText(pasted);
        QTest::keySequence(editor, QKeySequence::Paste);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(form->unitData().settings.value(row), value);
    }

    void shouldMarkRowsThatDifferFromUnit()
    {
        RecordingPrompt prompt;
        FormFixture fixture;
        auto form = fixture.start({QStringLiteral("-pelnax")});
        // A fixed 700×700 window keeps all the inspected rows visible for the screenshot.
        form->resize(700, 700);
        activate(form.get());
        SettingsModel &settings = form->unitData().settings;
        SettingsTable *view = table(*form);
        // The baseline and the value are both "0", so all three rows start as unchanged.
        for (const int row : {ApnAddress, ApnLogin, GsmLength}) {
            settings.setBaseline(row, QStringLiteral("0"));
            settings.setValue(row, QStringLiteral("0"));
        }
        typeInto(view, ApnAddress, QStringLiteral("changed"));
        // Typed back to what the unit holds: black again.
        typeInto(view, ApnLogin, QStringLiteral("x"));
        typeInto(view, ApnLogin, QStringLiteral("0"));
        // Emptied, shown as 0, as the unit holds it.
        typeInto(view, GsmLength, QStringLiteral("\b"));
        // The current cell moves to Phone3, so the current-cell highlight does not fall on the
        // rows whose pixels are counted.
        view->setCurrentIndex(view->model()->index(Phone3, 1));
        QVERIFY(settings.isChanged(ApnAddress));
        QVERIFY(!settings.isChanged(ApnLogin));
        QVERIFY(!settings.isChanged(GsmLength));

        // Blue text for the changed row only, 4 px from the left and 2 px from the top.
        const QImage shot = view->viewport()->grab().toImage();
        const auto bluePixels = [&](int row) {
            const QRect cell = view->visualRect(view->model()->index(row, 1));
            QPoint first(-1, -1);
            int count = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    // The grab is in device pixels, so logical cell coordinates are scaled by
                    // devicePixelRatio before reading a pixel.
                    const QColor c =
                        shot.pixelColor(x * shot.devicePixelRatio(), y * shot.devicePixelRatio());
                    // "Blue" here means blue above 150 with red and green below 90.
                    if (c.blue() > 150 && c.red() < 90 && c.green() < 90) {
                        // The first blue pixel sets x, and any later blue pixel further left moves
                        // it. Because rows are scanned top-down, y is the top of the first blue
                        // found.
                        if (count++ == 0 || x < first.x())
                            first.setX(x);
                        if (first.y() < 0)
                            first.setY(y);
                    }
                }
            }
            // With no blue pixel, the count is 0 and the offset is (-1,-1) minus the cell's
            // corner; callers only use the count in that case.
            return std::make_pair(count, first - cell.topLeft());
        };
        const auto [changed, offset] = bluePixels(ApnAddress);
        QVERIFY(changed > 0);
        // The failure message prints the measured offset as "x,y".
        QVERIFY2(offset.x() >= 4 && offset.y() >= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        QCOMPARE(bluePixels(ApnLogin).first, 0);
        QCOMPARE(bluePixels(GsmLength).first, 0);
    }

    void shouldKeepValueMaskCannotShowUntilTyped()
    {
        // A number in a form the phone mask cannot hold is not rewritten by passing through.
        RecordingPrompt prompt;
        FormFixture fixture;
        auto form = fixture.start({QStringLiteral("-pelnax")});
        form->show();
        SettingsModel &settings = form->unitData().settings;
        // The value and baseline are a "+7" number that the phone mask cannot display as written.
        settings.setValue(Phone1, QStringLiteral("+79161234567"));
        settings.setBaseline(Phone1, QStringLiteral("+79161234567"));
        activate(form.get());
        SettingsTable *view = table(*form);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(Phone1, 1));
        QTest::keyClick(view, Qt::Key_F2);
        QVERIFY(openEditor(view));
        // Opening and closing the editor without typing must not store a masked version of the
        // number or mark the row as changed.
        QTest::keyClick(openEditor(view), Qt::Key_Return);
        QCOMPARE(settings.value(Phone1), QStringLiteral("+79161234567"));
        QVERIFY(!settings.isChanged(Phone1));
    }

    // The clock rows take no typed key at all: neither the table's jump to a row starting
    // with the letter typed (which then took the next key as its new value) nor an edit; only
    // Enter and the ellipsis button open the clock dialog. Keys go to the table, as a test
    // tool or a quick hand sends them, and to the value the row shows.
    void shouldTakeNoTypedKeysOnClockRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("toValue");
        // toValue false sends the keys to the table; true sends them to whichever widget has focus
        // once the row is current.
        QTest::newRow("letters on the clock row") << int(DeviceClock) << "aX" << false;
        QTest::newRow("letters on the clock row's value") << int(DeviceClock) << "aX" << true;
        QTest::newRow("a digit on the archive row") << int(ArchiveStart) << "0" << false;
        QTest::newRow("a digit on the archive row's value") << int(ArchiveStart) << "0" << true;
        // "f" begins FtpLogin's value "field" and "a" begins the APN "apn.example.net" from the
        // state file, so a jump by first letter would have a row to go to.
        QTest::newRow("a value's first letter on the archive row")
            << int(ArchiveStart) << "fZ" << false;
        QTest::newRow("a value's first letter on the archive row's value")
            << int(ArchiveStart) << "aZ" << true;
        QTest::newRow("a space on the clock row") << int(DeviceClock) << " 1" << false;
    }

    void shouldTakeNoTypedKeysOnClockRows()
    {
        QFETCH(int, row);
        QFETCH(QString, keys);
        QFETCH(bool, toValue);
        Session s;
        SimOptions options = s.tracedOptions(false);
        // Values that start with the letters typed: the table's jump would find them.
        options.unitOptions.stateFile = s.dir.filePath(QStringLiteral("unit.ini"));
        // These state-file values make rows start with the letters typed above.
        writeBytes(options.unitOptions.stateFile,
                   "[UNIT]\r\nGPRSapn=\"apn.example.net\"\r\nFTPlogin=\"field\"\r\n");
        s.start(options, QStringLiteral("line"));
        // The trace is read once before connecting ends; news() below then marks everything so far
        // as seen.
        Trace trace{options.traceFile};
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());
        activate(s.form.get());
        SettingsModel &settings = s.form->unitData().settings;
        // A snapshot of every value, compared after the keys to prove nothing changed.
        QStringList before;
        for (int r = 0; r < settings.rowCount(); ++r)
            before << settings.value(r);
        trace.news();

        SettingsTable *view = table(*s.form);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 1));
        QCoreApplication::processEvents();
        // Events are processed first so that focus has settled on whatever shows the row's value.
        QWidget *target = toValue ? QApplication::focusWidget() : view;
        QVERIFY(target);
        QTest::keyClicks(target, keys);
        QCoreApplication::processEvents();
        QVERIFY2(!clockDialog(*s.form), "a typed key opened the clock dialog");
        // The current row must not move, which would happen if a key had jumped to a row starting
        // with that letter.
        QCOMPARE(view->currentIndex().row(), row);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view,
                        Qt::Key_Return);
        QCoreApplication::processEvents();
        // Return may open the dialog; it is closed without picking anything.
        if (TFDateTimeEdit *dialog = clockDialog(*s.form)) // Enter may open it, and no more
            dialog->close();
        QCoreApplication::processEvents();

        for (int r = 0; r < settings.rowCount(); ++r) {
            QCOMPARE(settings.value(r), before[r]);
            QVERIFY(!settings.isChanged(r));
        }
        s.prompt.boxes.clear();
        // Button2 writes the page. No sent line may contain "=", so nothing was sent as a change.
        // On failure, the sent lines are shown joined by "|".
        QTest::mouseClick(s.form->settingsPage()->Button2, Qt::LeftButton);
        const QStringList sent = trace.news();
        QVERIFY2(sent.filter(QStringLiteral("=")).isEmpty(), qPrintable(sent.join(u'|')));
    }

    void shouldWriteChangedRowsFromPage()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        Trace trace{s.dir.filePath(QStringLiteral("trace.txt"))};
        Q_UNUSED(trace);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());
        activate(s.form.get());
        SettingsTable *view = table(*s.form);
        typeInto(view, ApnAddress, QStringLiteral("new.example.net"));
        typeInto(view, GsmLength, QStringLiteral("45"));
        s.prompt.boxes.clear();
        // The log's size is recorded so that mid(logged) holds only the write's lines.
        const int logged = int(s.log().size());

        QTest::mouseClick(s.form->settingsPage()->Button2, Qt::LeftButton);

        QCOMPARE(s.prompt.boxes.size(), 1);
        QCOMPARE(s.prompt.boxes[0].caption, QStringLiteral("Изменение!"));
        QCOMPARE(s.prompt.boxes[0].text, QStringLiteral("Записать измененные параметры?"));
        // The box details list each changed row as "label: "old" → "new"", one per line. The log
        // lines use "-->" instead.
        QCOMPARE(s.prompt.boxes[0].details,
                 QStringLiteral("APN адрес: \"internet.example.net\" → \"new.example.net\"\n"
                                "Длина GSM окна (минуты): \"30\" → \"45\""));
        QCOMPARE(s.log().mid(logged),
                 (QStringList{"Запись настроек...",
                              "Перезапись [APN адрес]: internet.example.net --> new.example.net",
                              "Перезапись [Длина GSM окна (минуты)]: 30 --> 45",
                              "Запись настроек завершена"}));
        // A successful write makes the written values the new baseline, so neither row stays
        // marked.
        QVERIFY(!s.form->unitData().settings.isChanged(ApnAddress));
        QVERIFY(!s.form->unitData().settings.isChanged(GsmLength));
        QVERIFY(s.form->settingsPage()->Button2->isEnabled());
        QVERIFY(widget<QTabWidget>(*s.form, "PageControl1")->isEnabled());
        // Timer1 is the timer the next test ties to the call; on a line connection it stays off
        // after the write.
        QVERIFY(!widget<QTimer>(*s.form, "Timer1")->isActive());
    }

    void shouldBringKeepAliveBackOnlyWhileCallIsUp_data()
    {
        QTest::addColumn<int>("dropCarrierAfter");
        QTest::addColumn<bool>("callUp");
        // A dropCarrierAfter of 0 leaves the call up throughout.
        QTest::newRow("call stays up") << 0 << true;
        // group_info, then the first row's write gets NO CARRIER
        QTest::newRow("carrier lost mid-write") << 2 << false;
    }

    void shouldBringKeepAliveBackOnlyWhileCallIsUp()
    {
        QFETCH(int, dropCarrierAfter);
        QFETCH(bool, callUp);
        Session s;
        SimOptions options = Session::quickOptions(true);
        options.modemOptions.dropCarrierAfter = dropCarrierAfter;
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        // The GSM call must be up before the rows are changed.
        QVERIFY(s.form->modemSessionActive());
        SettingsModel &settings = s.form->unitData().settings;
        // Two rows are changed. When the carrier drops on the first row's write, the second is
        // never sent and stays marked, which is why isChanged(ApnLogin) equals !callUp.
        settings.setValue(ApnAddress, QStringLiteral("a.example.net"));
        settings.setValue(ApnLogin, QStringLiteral("user"));

        QTest::mouseClick(s.form->settingsPage()->Button2, Qt::LeftButton);

        // Timer1 and the call session are up again only when the call survived the write.
        QCOMPARE(widget<QTimer>(*s.form, "Timer1")->isActive(), callUp);
        QCOMPARE(s.form->modemSessionActive(), callUp);
        QCOMPARE(s.log().contains(QStringLiteral("Запись настроек завершена")), callUp);
        QCOMPARE(settings.isChanged(ApnLogin), !callUp);
        // The tab widget is usable again in both cases.
        QVERIFY(widget<QTabWidget>(*s.form, "PageControl1")->isEnabled());
    }

    void shouldOpenClockDialogOverDisabledWindow()
    {
        RecordingPrompt prompt;
        FormFixture fixture;
        auto form = fixture.start({QStringLiteral("-pelnax")});
        form->show();
        form->unitData().settings.setValue(DeviceClock, QStringLiteral("05.11.2026 07:08:09"));

        TFDateTimeEdit *dialog = openClockDialog(*form, DeviceClock);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Дата/время"));
        QCOMPARE(dialog->size(), QSize(264, 88));
        // The dialog's center lies within 2 px (Manhattan distance) of the window's center.
        QVERIFY((dialog->geometry().center() - form->geometry().center()).manhattanLength() <= 2);
        // The window stays disabled and the dialog enabled while the dialog is open.
        QVERIFY(!form->isEnabled());
        QVERIFY(dialog->isEnabled());
        // "05.11.2026 07:08:09" is read day first: 5 November 2026, 07:08:09.
        QCOMPARE(dialog->dtpDate->date(), QDate(2026, 11, 5));
        QCOMPARE(dialog->dtpTime->time(), QTime(7, 8, 9));
        QCOMPARE(dialog->dtpDate->displayFormat(), QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(dialog->ButtonCTNow->toolTip(), QStringLiteral("Установить текущее время"));
        QVERIFY(prompt.boxes.isEmpty());

        // Closed with Escape: nothing written, the window usable again.
        const QPointer<TFDateTimeEdit> watch(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        // The dialog is deleted after Escape, not just hidden; QTRY_VERIFY waits because the
        // deletion may come on a later turn of the event loop.
        QTRY_VERIFY(!watch);
        QVERIFY(form->isEnabled());
        QCOMPARE(form->unitData().settings.value(DeviceClock),
                 QStringLiteral("05.11.2026 07:08:09"));
    }

    void shouldFillPickersFromRow_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDateTime>("shown");
        QTest::addColumn<QString>("error");
        // An empty row opens at kNow with no box.
        QTest::newRow("empty row: now") << "" << kNow << "";
        QTest::newRow("date and time")
            << "31.01.2027 23:59:58" << QDateTime(QDate(2027, 1, 31), QTime(23, 59, 58)) << "";
        // A time part that does not parse also falls back to kNow, with one error box quoting the
        // part. The same holds for an impossible date such as 31 February.
        QTest::newRow("no time of day")
            << "31.01.2027 25:00:00" << kNow << "Неправильное время: '25:00:00'";
        QTest::newRow("no date") << "31.02.2027 10:00:00" << kNow
                                 << "Неправильная дата: '31.02.2027'";
    }

    void shouldFillPickersFromRow()
    {
        QFETCH(QString, value);
        QFETCH(QDateTime, shown);
        QFETCH(QString, error);
        Session s;
        // Set before start, so the session's "now" is kNow from the first moment.
        s.now = kNow;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        // No connection is made; the dialog reads only the row's text.
        s.form->unitData().settings.setValue(ArchiveStart, value);
        TFDateTimeEdit *dialog = openClockDialog(*s.form, ArchiveStart);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(QDateTime(dialog->dtpDate->date(), dialog->dtpTime->time()), shown);
        if (error.isEmpty()) {
            QVERIFY(s.prompt.boxes.isEmpty());
        } else {
            QCOMPARE(s.prompt.boxes.size(), 1);
            QCOMPARE(s.prompt.boxes[0].kind, QStringLiteral("error"));
            QCOMPARE(s.prompt.boxes[0].text, error);
        }
        dialog->close();
    }

    void shouldFillRowWithoutConnection()
    {
        // Before any successful read and with no call, the value waits in the row.
        Session s;
        s.now = kNow;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        const int logged = int(s.log().size());
        TFDateTimeEdit *dialog = openClockDialog(*s.form, DeviceClock);
        QVERIFY(dialog);
        dialog->dtpDate->setDate(QDate(2027, 3, 4));
        dialog->dtpTime->setTime(QTime(5, 6, 7));
        const QPointer<TFDateTimeEdit> watch(dialog);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        QTRY_VERIFY(!watch);
        // The value is stored in the row as "dd.MM.yyyy HH:mm:ss" and marked changed. Since
        // nothing is logged, nothing was sent.
        QVERIFY(s.form->isEnabled());
        QCOMPARE(s.form->unitData().settings.value(DeviceClock),
                 QStringLiteral("04.03.2027 05:06:07"));
        QVERIFY(s.form->unitData().settings.isChanged(DeviceClock));
        QCOMPARE(s.log().size(), logged);
    }

    void shouldKeepTimeTheComputerClockSkips()
    {
        // Moscow put its clocks from 02:00 to 03:00 on 27 March 2011; the unit has no zone and
        // that half past two is a time like any other, shown and written as picked.
        const LocalZone zone("Europe/Moscow");
        Session s;
        s.now = kNow;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        s.form->unitData().settings.setValue(ArchiveStart, QStringLiteral("27.03.2011 02:30:00"));
        TFDateTimeEdit *dialog = openClockDialog(*s.form, ArchiveStart);
        QVERIFY(dialog);
        QCOMPARE(dialog->dtpDate->date(), QDate(2011, 3, 27));
        QCOMPARE(dialog->dtpTime->time(), QTime(2, 30));
        dialog->dtpTime->setTime(QTime(2, 45));
        // pickedText gives the picked date and time as written, even though the local clock skips
        // that half hour.
        QCOMPARE(dialog->pickedText(), QStringLiteral("27.03.2011 02:45:00"));
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        QCOMPARE(s.form->unitData().settings.value(ArchiveStart),
                 QStringLiteral("27.03.2011 02:45:00"));
    }

    void shouldSendFilledClockRowWithPageWrite()
    {
        // Connected over a line whose last full read failed: the dialog fills the row and
        // the page's write sends it.
        Session s;
        s.now = kNow;
        SimOptions options = s.tracedOptions(false);
        s.start(options, QStringLiteral("line"));
        Trace trace{options.traceFile};
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        // The flag is cleared after connecting, as if the last full read had failed.
        s.form->unitData().settingsReadOk = false;
        trace.news();
        TFDateTimeEdit *dialog = openClockDialog(*s.form, DeviceClock);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->ButtonCTNow, Qt::LeftButton);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        // The dialog's Записать sends nothing here; the value waits in the row.
        QCOMPARE(trace.news(), QStringList());
        QTest::mouseClick(s.form->settingsPage()->Button2, Qt::LeftButton);
        // The page write then sends the row as "date=..." and clears its changed mark.
        QCOMPARE(trace.news(), QStringList{QStringLiteral("date=10.12.2026 14:03:09")});
        QVERIFY(!s.form->unitData().settings.isChanged(DeviceClock));
    }

    void shouldWriteClockNowAtMomentOfWrite()
    {
        Session s;
        s.now = kNow;
        SimOptions options = s.tracedOptions(false);
        s.start(options, QStringLiteral("line"));
        Trace trace{options.traceFile};
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        // Here the full read succeeded, so the dialog writes at once.
        QVERIFY(s.form->settingsReadOk());
        trace.news();
        const int logged = int(s.log().size());

        TFDateTimeEdit *dialog = openClockDialog(*s.form, DeviceClock);
        QVERIFY(dialog);
        dialog->dtpDate->setDate(QDate(2020, 1, 1));
        QTest::mouseClick(dialog->ButtonCTNow, Qt::LeftButton);
        QCOMPARE(dialog->dtpDate->date(), kNow.date());
        // ButtonCTNow sets both pickers to now and starts Timer2, which keeps the time picker
        // following the clock.
        QVERIFY(dialog->Timer2->isActive());
        // Time goes on; the time picker follows it, the date picker does not.
        s.now = kNow.addSecs(5 * 3600);
        // Five hours later, 14:03:09 becomes 19:03:09. The date picker stays on 10.12.2026 because
        // only the time follows.
        QTRY_COMPARE(dialog->dtpTime->time(), QTime(19, 3, 9));
        QCOMPARE(dialog->dtpDate->date(), kNow.date());
        const QPointer<TFDateTimeEdit> watch(dialog);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);

        // The write sends what the pickers show at the moment of the click, and logs exactly one
        // line.
        QCOMPARE(trace.news(), QStringList{QStringLiteral("date=10.12.2026 19:03:09")});
        QCOMPARE(s.log().mid(logged),
                 QStringList{QStringLiteral("Дата/время устройства перезаписана!")});
        QTRY_VERIFY(!watch);
        QVERIFY(s.form->isEnabled());
        QCOMPARE(s.form->unitData().settings.value(DeviceClock),
                 QStringLiteral("10.12.2026 19:03:09"));
        // After the write, the row holds the sent value as its new baseline, so it is not marked.
        QVERIFY(!s.form->unitData().settings.isChanged(DeviceClock));
    }

    void shouldWriteClockDuringCallEvenWhenLastReadFailed()
    {
        // A GSM call is up: the dialog writes at once, whatever the last full read said.
        Session s;
        s.now = kNow;
        SimOptions options = s.tracedOptions(true);
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        // A ten-minute interval keeps any keep-alive tick from running during the test.
        s.form->setKeepAliveIntervalForTests(600000);
        Trace trace{options.traceFile};
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->modemSessionActive());
        s.form->unitData().settingsReadOk = false;
        trace.news();
        TFDateTimeEdit *dialog = openClockDialog(*s.form, DeviceClock);
        QVERIFY(dialog);
        // Timer2 is idle until ButtonCTNow is pressed, and then runs every 200 ms.
        QVERIFY(!dialog->Timer2->isActive());
        QTest::mouseClick(dialog->ButtonCTNow, Qt::LeftButton);
        QCOMPARE(dialog->Timer2->interval(), 200);
        QVERIFY(dialog->Timer2->isActive());
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        QCOMPARE(trace.news(), QStringList{QStringLiteral("date=10.12.2026 14:03:09")});
        QCOMPARE(s.log().last(), QStringLiteral("Дата/время устройства перезаписана!"));
        QVERIFY(!s.form->unitData().settings.isChanged(DeviceClock));
        QVERIFY(s.form->isEnabled());
        // The keep-alive timer runs again once the write is done.
        QVERIFY(widget<QTimer>(*s.form, "Timer1")->isActive());
    }

    void shouldShowBoxWhenClockWriteFails()
    {
        Session s;
        s.now = kNow;
        SimOptions options = Session::quickOptions(false);
        // The unit answers only the first command, so the clock write gets no reply.
        options.unitOptions.silentAfter = 1; // group_info only
        s.start(options, QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        const QString before = s.form->unitData().settings.value(ArchiveStart);
        s.prompt.boxes.clear();
        TFDateTimeEdit *dialog = openClockDialog(*s.form, ArchiveStart);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        QCOMPARE(s.prompt.boxes.size(), 1);
        QCOMPARE(s.prompt.boxes[0].kind, QStringLiteral("inform"));
        QCOMPARE(s.prompt.boxes[0].caption, QStringLiteral("Запись даты/времени"));
        QCOMPARE(s.prompt.boxes[0].text, QStringLiteral("Не удалось записать дату/время !"));
        // After the failed write, the row keeps its old value and the window is usable again.
        QCOMPARE(s.form->unitData().settings.value(ArchiveStart), before);
        QVERIFY(s.form->isEnabled());
    }

    void shouldKeepClockValueWhenPortClosedMeanwhile()
    {
        // The last full read succeeded, but the line has been left since: the value stays in
        // the row instead of being lost.
        Session s;
        s.now = kNow;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        // Button14 leaves the line; the flag for the last full read stays true.
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        QVERIFY(!s.form->portConnected());
        QVERIFY(s.form->settingsReadOk());
        TFDateTimeEdit *dialog = openClockDialog(*s.form, ArchiveStart);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->ButtonCTNow, Qt::LeftButton);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        // The write finds the port closed and logs it. The value is kept in the row and marked
        // changed, so a later write can send it.
        QCOMPARE(s.log().last(), QStringLiteral("\u0421\u041E\u041C-порт закрыт!"));
        QCOMPARE(s.form->unitData().settings.value(ArchiveStart),
                 QStringLiteral("10.12.2026 14:03:09"));
        QVERIFY(s.form->unitData().settings.isChanged(ArchiveStart));
        QVERIFY(s.form->isEnabled());
    }

    void shouldKeepParkedClockValueWhenItNeverRuns_data()
    {
        QTest::addColumn<QString>("then");
        // group_info, then the tick's query gets NO CARRIER
        QTest::newRow("the tick finds the call gone") << QString();
        QTest::newRow("Disconnect in the same tick") << QStringLiteral("disconnect");
        QTest::newRow("the window closed in the same tick") << QStringLiteral("close");
    }

    void shouldKeepParkedClockValueWhenItNeverRuns()
    {
        // "Записать" during a keep-alive exchange that finds the call gone, or that a disconnect
        // or a close asked for in the same exchange takes the place of: the write never runs,
        // and the value waits in the row instead of being lost.
        QFETCH(QString, then);
        Session s;
        s.now = kNow;
        SimOptions options = Session::quickOptions(true);
        // The 150 ms latency against the 100 ms keep-alive interval keeps an exchange running when
        // duringNextTick's clicks arrive.
        options.unitOptions.latencyMs = 150;
        if (then.isEmpty())
            options.modemOptions.dropCarrierAfter = 2; // group_info, then the tick's query
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        s.form->setKeepAliveIntervalForTests(100);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->modemSessionActive());
        TFDateTimeEdit *dialog = openClockDialog(*s.form, DeviceClock);
        QVERIFY(dialog);
        dialog->dtpDate->setDate(QDate(2027, 2, 3));
        dialog->dtpTime->setTime(QTime(4, 5, 6));
        bool clicked = false;
        duringNextTick(*s.form, [&] {
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            if (then == QLatin1String("disconnect"))
                QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
            else if (then == QLatin1String("close"))
                s.form->close();
            clicked = true;
        });
        QTRY_VERIFY(clicked);
        // Only the carrier-drop row waits for carrierLost; all rows then wait for the tick to end
        // and the port to close.
        if (then.isEmpty())
            QTRY_VERIFY(s.form->carrierLost());
        QTRY_VERIFY(!s.form->tickInProgress() && !s.form->portConnected());
        // Although the write never ran, the picked value is in the row and marked changed.
        QTRY_COMPARE(s.form->unitData().settings.value(DeviceClock),
                     QStringLiteral("03.02.2027 04:05:06"));
        QVERIFY(s.form->unitData().settings.isChanged(DeviceClock));
        QVERIFY(s.form->isEnabled());
    }

    void shouldSwitchPageButtonsNotDialogsWhenCallDrops()
    {
        // The dialog has a "Button1" of its own; the lost call switches off the page's.
        Session s;
        SimOptions options = Session::quickOptions(true);
        options.modemOptions.dropCarrierAfter = 2; // group_info, then the tick's query
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        s.form->setKeepAliveIntervalForTests(50);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        TFDateTimeEdit *dialog = openClockDialog(*s.form, DeviceClock);
        QVERIFY(dialog);
        QTRY_VERIFY(s.form->carrierLost());
        // Lookups by name must reach the page's Button1 and Button2, not the dialog's own Button1,
        // which stays enabled.
        QVERIFY(!s.form->settingsPage()->Button1->isEnabled());
        QVERIFY(!s.form->settingsPage()->Button2->isEnabled());
        QVERIFY(dialog->Button1->isEnabled());
        dialog->close();
    }

    void shouldWriteParkedClockValueAfterDialogIsGone()
    {
        // "Записать" during a keep-alive exchange: the write waits for it, after the dialog
        // (and the button the runner holds) is gone, and sends the values of the moment.
        Session s;
        s.now = kNow;
        SimOptions options = s.tracedOptions(true);
        options.unitOptions.latencyMs = 150;
        s.start(options, QStringLiteral("gsm"), QStringLiteral("1"));
        Trace trace{options.traceFile};
        s.form->setKeepAliveIntervalForTests(100);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->modemSessionActive());
        TFDateTimeEdit *dialog = openClockDialog(*s.form, DeviceClock);
        QVERIFY(dialog);
        dialog->dtpDate->setDate(QDate(2027, 2, 3));
        dialog->dtpTime->setTime(QTime(4, 5, 6));
        const QPointer<TFDateTimeEdit> watch(dialog);
        bool clicked = false;
        duringNextTick(*s.form, [&] {
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            clicked = true;
            // Inside the tick the dialog is already gone or hidden, yet the write still runs
            // afterwards.
            QVERIFY(!watch || !watch->isVisible());
        });
        QTRY_VERIFY(clicked);
        QTRY_COMPARE(s.form->unitData().settings.value(DeviceClock),
                     QStringLiteral("03.02.2027 04:05:06"));
        QVERIFY(!watch);
        // The trace shows the picked values, not the ones the row held when the click came.
        QVERIFY(trace.news().contains(QStringLiteral("date=03.02.2027 04:05:06")));
        QVERIFY(s.form->isEnabled());
        // Once the deferred write is done, the keep-alive timer runs again.
        QTRY_VERIFY(widget<QTimer>(*s.form, "Timer1")->isActive());
    }
};

int main(int argc, char **argv)
{
    // TavixApplication must exist before QTest::qExec runs the slots.
    TavixApplication app(argc, argv);
    SettingsPageTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingspage.moc"
