// What an operator can put into the window's fields — line breaks in pasted text, control
// characters, characters the code page cannot hold, Cyrillic, very long text, characters a
// field's mask or digits rule refuses — against a simulated unit on a line: each is refused
// where it is typed or pasted, or refused by the write with a clear red line or box, and
// nothing malformed ever reaches the unit or the modem (the simulator's record of every line
// it received shows it).
#include "app/pages/correctorspage.h"
#include "app/pages/sensorspage.h"
#include "app/pages/servicepage.h"
#include "app/pages/settingspage.h"
#include "app/tavixapplication.h"
#include "app/widgets/settingstable.h"
#include "config/profilefile.h"
#include "protocol/settingsrows.h"
#include "support/session.h"
#include "support/simtrace.h"
#include "support/widgetbyname.h"
#include "support/windowprobes.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace SettingsRows;

namespace {

// Where the input goes.
enum class Field {
    SettingsRow,     // a row of the device-parameters table, through its editor
    SettingsModel,   // a row's value set without an editor (a parameter set, a compare)
    DeviceName,      // Edit4 on the service page
    SerialNumber,    // Edit3 on the service page
    Threshold,       // Edit5 on the sensors page
    CorrectorSerial, // the serial number cell of X10, set without an editor
    Phone,           // Edit2, the number the modem dials
};

// How it gets there.
enum class Entry { Typed, Pasted, Set };

// Key by key, each key carrying its character, as a keyboard with any layout sends it.
void typeText(QWidget *widget, const QString &text)
{
    // Each character is sent as a press and a release with key code 0 and the character as the
    // event's text; sendEvent delivers them at once, so every key is handled before the next is
    // sent.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// Into a line edit as the operator does it: typed key by key, or pasted over its whole text.
void enter(QLineEdit *edit, Entry how, const QString &input)
{
    // Focus comes first so that the Delete key and the paste shortcut reach this edit; selecting
    // everything makes the typed or pasted text replace the old value instead of joining it.
    edit->setFocus();
    edit->selectAll();
    // Typed: Delete clears the selection, then the keys arrive one by one through the edit's own
    // key handling. Pasted: the clipboard is filled and the platform's Paste sequence is sent to
    // the edit. Set: setText skips the keyboard, like a value put there by code.
    if (how == Entry::Typed) {
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, input);
    } else if (how == Entry::Pasted) {
        QApplication::clipboard()->setText(input);
        QTest::keySequence(edit, QKeySequence::Paste);
    } else {
        edit->setText(input);
    }
}

// Decodes the given bytes as UTF-8, so the data rows can spell non-Latin text as byte escapes.
QString cyrillic(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Registering both enums lets QTest::addColumn and QFETCH carry them in the data rows.
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Entry)

class OperatorInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every data row: it pops one override cursor, so none carries over to the next
    // row, and the row fails if TavixApplication::lastResortCount is not zero.
    void cleanup()
    {
        QApplication::restoreOverrideCursor();
        QCOMPARE(TavixApplication::lastResortCount(), 0);
    }

    void shouldRefuseOrTakeSafelyWhatOperatorEnters_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<Entry>("how");
        QTest::addColumn<QString>("input");
        // What the field holds afterwards.
        QTest::addColumn<QString>("held");
        // The line the unit (or modem) receives for it; empty: nothing of it is sent.
        QTest::addColumn<QString>("sent");
        // The refusal shown in red or in a box; empty: none.
        QTest::addColumn<QString>("said");

        // The APN the simulated unit holds after connecting; a refused paste leaves this in the
        // field.
        const QString unitApn = QStringLiteral("internet.example.net");
        // 5000 characters, more than a set can keep; kept is the same text cut to
        // ProfileFile::kMaxValueLength, which is what the field holds and sends.
        const QString longText(5000, u'x');
        const QString kept(ProfileFile::kMaxValueLength, u'x');

        // Only the first pasted line is kept; the second line, GSMlen=0, is also one of the strays
        // that no received line may contain.
        QTest::newRow("APN: pasted lines keep the first")
            << Field::SettingsRow << int(ApnAddress) << Entry::Pasted
            << "apn.example.net\r\nGSMlen=0"
            << "apn.example.net"
            << "GPRSapn=apn.example.net"
            << "";
        // In a refused paste the field keeps unitApn and nothing of the input is expected on the
        // line; the refusal is silent, so no text is expected either.
        QTest::newRow("APN: pasted TAB refused") << Field::SettingsRow << int(ApnAddress)
                                                 << Entry::Pasted << "apn\texample" << unitApn << ""
                                                 << "";
        QTest::newRow("APN: pasted ESC refused")
            << Field::SettingsRow << int(ApnAddress) << Entry::Pasted << "apn\x1b" << unitApn << ""
            << "";
        // fromLatin1 with an explicit length of 5 keeps the NUL and the x after it; without the
        // length the string would end at the NUL.
        QTest::newRow("APN: pasted NUL refused")
            << Field::SettingsRow << int(ApnAddress) << Entry::Pasted
            << QString::fromLatin1("apn\0x", 5) << unitApn << ""
            << "";
        QTest::newRow("APN: DEL refused")
            << Field::SettingsRow << int(ApnAddress) << Entry::Pasted << "apn\x7f" << unitApn << ""
            << "";
        QTest::newRow("APN: outside the code page refused")
            << Field::SettingsRow << int(ApnAddress) << Entry::Pasted << cyrillic("apn\xe4\xb8\xad")
            << unitApn << ""
            << "";
        // Typed key by key; the field keeps the characters as they are, and the line sent carries
        // the same characters after GPRSapn=.
        QTest::newRow("APN: Cyrillic goes as Windows-1251")
            << Field::SettingsRow << int(ApnAddress) << Entry::Typed
            << cyrillic("\xd0\xb8\xd0\xbd\xd1\x82\xd0\xb5\xd1\x80\xd0\xbd\xd0\xb5\xd1\x82."
                        "\xd1\x80\xd1\x84")
            << cyrillic("\xd0\xb8\xd0\xbd\xd1\x82\xd0\xb5\xd1\x80\xd0\xbd\xd0\xb5\xd1\x82."
                        "\xd1\x80\xd1\x84")
            << cyrillic("GPRSapn=\xd0\xb8\xd0\xbd\xd1\x82\xd0\xb5\xd1\x80\xd0\xbd\xd0\xb5\xd1\x82."
                        "\xd1\x80\xd1\x84")
            << "";
        // The paste is cut to kMaxValueLength characters, and the line sent is FTPpass= followed
        // by exactly that many x.
        QTest::newRow("FTP password: very long text cut to what a set can keep")
            << Field::SettingsRow << int(FtpPassword) << Entry::Pasted << longText << kept
            << "FTPpass=" + kept << "";
        // A paste holding a letter is refused whole: the field keeps 30, not the digits 45.
        QTest::newRow("GSM length: letters refused")
            << Field::SettingsRow << int(GsmLength) << Entry::Pasted << "4a5"
            << "30"
            << ""
            << "";
        // The editor has a mask, so typing starts at its first position; the letters are refused
        // and the time stays 08:00:00.
        QTest::newRow("GSM start: the mask refuses letters")
            << Field::SettingsRow << int(GsmStart) << Entry::Typed << "ab"
            << "08:00:00"
            << ""
            << "";
        // The paste 916, a line break, 765a4321 keeps only its digits, 9167654321; the field shows
        // them as 8-9167654321 and the unit receives mobile2=89167654321.
        QTest::newRow("phone: pasted text keeps its digits")
            << Field::SettingsRow << int(Phone2) << Entry::Pasted << "916\n765a4321"
            << "8-9167654321"
            << "mobile2=89167654321"
            << "";
        // SettingsModel rows skip the editor, so the model holds the line break as given; the
        // write refuses it, sends nothing and names the row in its message.
        QTest::newRow("login set with a line break: refused by the write")
            << Field::SettingsModel << int(ApnLogin) << Entry::Set << "gdata\r\nexit"
            << "gdata\r\nexit"
            << ""
            << "Введено некорректное значение [APN логин]!";
        QTest::newRow("password set with a control character: refused by the write")
            << Field::SettingsModel << int(ApnPassword) << Entry::Set << "pa\x01ss"
            << "pa\x01ss"
            << ""
            << "Введено некорректное значение [APN пароль]!";
        // Pasting keeps the first line, TAVIX; the write sends DEVNAME=TAVIX and reports the
        // change.
        QTest::newRow("device name: pasted lines keep the first")
            << Field::DeviceName << 0 << Entry::Pasted << "TAVIX\r\nexit"
            << "TAVIX"
            << "DEVNAME=TAVIX"
            << "Наименование прибора изменено!";
        // The typed characters are all refused, so the field stays empty and the write reports a
        // bad name.
        QTest::newRow("device name: outside the code page refused")
            << Field::DeviceName << 0 << Entry::Typed << cyrillic("\xe4\xb8\xad") << ""
            << ""
            << "Введено некорректное наименование прибора!";
        // Even setText keeps only the first line here, so the edit itself cuts what comes after
        // the line break.
        QTest::newRow("device name: set from elsewhere keeps the first line")
            << Field::DeviceName << 0 << Entry::Set << "AB\r\nexit"
            << "AB"
            << "DEVNAME=AB"
            << "Наименование прибора изменено!";
        // Fourteen letters are typed; the field stops at ten, ABCDEFGHIJ, and that is what is
        // sent.
        QTest::newRow("device name: longer than 10 cut")
            << Field::DeviceName << 0 << Entry::Typed << "ABCDEFGHIJKLMN"
            << "ABCDEFGHIJ"
            << "DEVNAME=ABCDEFGHIJ"
            << "Наименование прибора изменено!";
        // The letters are refused key by key, so 12ab34 becomes 1234.
        QTest::newRow("serial number: letters refused")
            << Field::SerialNumber << 0 << Entry::Typed << "12ab34"
            << "1234"
            << "DEVSERIAL=1234"
            << "Серийный номер изменен!";
        // The threshold field keeps both pasted lines; only the write refuses them, and sample=1
        // must never reach the unit.
        QTest::newRow("threshold: pasted lines refused by the write")
            << Field::Threshold << 0 << Entry::Pasted << "3.4\r\nsample=1"
            << "3.4\r\nsample=1"
            << ""
            << "Введено некорректное значение порогового напряжения!";
        // Set straight into the serial number cell of corrector row 1; the write refuses it and
        // names X10 in the message.
        QTest::newRow("corrector serial with a line break refused by the write")
            << Field::CorrectorSerial << 1 << Entry::Set << "123\r\nexit"
            << "123\r\nexit"
            << ""
            << "Введен некорректный серийный номер [X10]!";
        // The dial command carries only the first line, ATD89160000001; ATH never goes to the
        // modem.
        QTest::newRow("dialled number: pasted lines keep the first")
            << Field::Phone << 0 << Entry::Pasted << "89160000001\r\nATH"
            << "89160000001"
            << "ATD89160000001"
            << "";
        // The ESC in the paste makes the whole paste refused, so the number field is left empty.
        QTest::newRow("dialled number: control character refused")
            << Field::Phone << 0 << Entry::Pasted << "8916\x1b"
            << ""
            << ""
            << "";
        // Typed key by key: the semicolon, the letters and the equals sign are refused, which
        // leaves 8900+0, dialled as ATD8900+0.
        QTest::newRow("dialled number: typed characters of a command refused")
            << Field::Phone << 0 << Entry::Typed << "8900;+CFUN=0"
            << "8900+0"
            << "ATD8900+0"
            << "";
        // Pasted whole, the same text is refused entirely; the empty field then gets the message
        // that asks for a number.
        QTest::newRow("dialled number: pasted command refused")
            << Field::Phone << 0 << Entry::Pasted << "8900;+CFUN=0"
            << ""
            << ""
            << "Введите номер телефона!";
        // Put in by setText, the text stays in the field as it is, and it is refused only when
        // dialling.
        QTest::newRow("dialled number from elsewhere with a command refused at dialling")
            << Field::Phone << 0 << Entry::Set << "8900;+CFUN=0"
            << "8900;+CFUN=0"
            << ""
            << "Некорректный номер телефона!";
        // Plus, space, comma, W, star, hash, P, exclamation mark, at sign and T are kept, so the
        // number is dialled just as it was pasted.
        QTest::newRow("dialled number: dial modifiers kept")
            << Field::Phone << 0 << Entry::Pasted << "+7 916,W*21#P!@T"
            << "+7 916,W*21#P!@T"
            << "ATD+7 916,W*21#P!@T"
            << "";
        QTest::newRow("dialled number from elsewhere keeps the first line")
            << Field::Phone << 0 << Entry::Set << "89160000001\r\nATH"
            << "89160000001"
            << "ATD89160000001"
            << "";
    }

    // Each row enters its input, checks what the field holds, presses the write, and then checks
    // the simulator's trace, the log and the boxes.
    void shouldRefuseOrTakeSafelyWhatOperatorEnters()
    {
        QFETCH(Field, field);
        QFETCH(int, row);
        QFETCH(Entry, how);
        QFETCH(QString, input);
        QFETCH(QString, held);
        QFETCH(QString, sent);
        QFETCH(QString, said);

        Session s;
        // Only the dialled number goes over the modem: its session starts as gsm with dialling
        // trace options, and every other field uses a session on a line.
        const bool dialling = field == Field::Phone;
        SimOptions options = s.tracedOptions(dialling);
        s.start(options, dialling ? QStringLiteral("gsm") : QStringLiteral("line"));
        // The window must be shown and active so that focus, key events and the paste shortcut
        // reach its widgets; the row fails if it never becomes active.
        s.form->show();
        QApplication::setActiveWindow(s.form.get());
        QVERIFY(QTest::qWaitForWindowActive(s.form.get()));

        UnitData &data = s.form->unitData();
        QPushButton *write = nullptr;
        QString shown;
        // On a gsm session Button12 dials, so the number is entered first and the click further
        // down sends it; on a line the same button connects.
        if (dialling) {
            enter(widget<QLineEdit>(*s.form, "Edit2"), how, input);
            shown = widget<QLineEdit>(*s.form, "Edit2")->text();
            write = widget<QPushButton>(*s.form, "Button12");
        } else {
            // Connecting first means the pages already hold what the unit reported, such as
            // unitApn, before any input.
            QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
            QVERIFY(s.form->portConnected());
            switch (field) {
            case Field::SettingsRow: {
                // F2 opens the editor on column 1, the value column of the given row; openEditor
                // finds that editor.
                SettingsTable *view = s.form->settingsPage()->VLESetting;
                view->setFocus();
                view->setCurrentIndex(view->model()->index(row, 1));
                QTest::keyClick(view, Qt::Key_F2);
                QLineEdit *editor = openEditor(view);
                QVERIFY(editor);
                if (how == Entry::Typed) {
                    // Typed over the whole value; into a masked one from its start.
                    if (editor->inputMask().isEmpty())
                        editor->selectAll();
                    else
                        editor->setCursorPosition(0);
                    typeText(editor, input);
                } else {
                    enter(editor, how, input);
                }
                // Return commits the editor to the model; processEvents lets any queued commit or
                // close finish before the model is read.
                QTest::keyClick(editor, Qt::Key_Return);
                QCoreApplication::processEvents();
                // What is held is read from the model, because the editor is closed after the
                // commit.
                shown = data.settings.value(row);
                write = s.form->settingsPage()->Button2;
                break;
            }
            case Field::SettingsModel:
                // Set straight into the model with no editor, so no input rule applies before the
                // write.
                data.settings.setValue(row, input);
                shown = data.settings.value(row);
                write = s.form->settingsPage()->Button2;
                break;
            case Field::DeviceName:
                // The service page is made current so that its edits can take focus and receive
                // keys.
                widget<QTabWidget>(*s.form, "PageControl1")
                    ->setCurrentWidget(s.form->servicePage());
                enter(s.form->servicePage()->Edit4, how, input);
                shown = s.form->servicePage()->Edit4->text();
                write = s.form->servicePage()->Button6;
                break;
            case Field::SerialNumber:
                widget<QTabWidget>(*s.form, "PageControl1")
                    ->setCurrentWidget(s.form->servicePage());
                enter(s.form->servicePage()->Edit3, how, input);
                shown = s.form->servicePage()->Edit3->text();
                write = s.form->servicePage()->Button4;
                break;
            case Field::Threshold:
                widget<QTabWidget>(*s.form, "PageControl1")
                    ->setCurrentWidget(s.form->sensorsPage());
                enter(s.form->sensorsPage()->Edit5, how, input);
                // The threshold is read from the sensors model, so this checks that the edit's
                // text reached the model unchanged.
                shown = data.sensors.threshold();
                write = s.form->sensorsPage()->Button10;
                break;
            case Field::CorrectorSerial:
                data.correctors.setCell(CorrectorsModel::SerialColumn, row, input);
                shown = data.correctors.cell(CorrectorsModel::SerialColumn, row);
                write = s.form->correctorsPage()->Button11;
                break;
            default:
                // QFAIL ends the test function here, so write never stays null past this point.
                QFAIL("no such field");
            }
        }
        // The field is checked before the write, so a row tells apart a refusal on entry from a
        // refusal by the write.
        QCOMPARE(shown, held);

        // The trace and log lengths taken before the click mark where the write's own lines begin;
        // the boxes are cleared so that boxes from connecting are not counted.
        const int before = int(tracedCommands(options.traceFile).size());
        const int logged = int(s.log().size());
        s.prompt.boxes.clear();
        QTest::mouseClick(write, Qt::LeftButton);
        // Only the lines the simulator received after the click.
        const QStringList received = tracedCommands(options.traceFile).mid(before);

        // Nothing the unit received carries a control character or a stray part of the input.
        for (const QString &line : received) {
            // Every character must be at least 0x20 and not DEL, so no line break, tab, ESC or NUL
            // gets through.
            for (const QChar ch : line)
                QVERIFY2(ch.unicode() >= 0x20 && ch != u'\x7f', qPrintable(line));
            // These strays are the tails of the inputs above. A question mark may appear only in a
            // line that starts with AT+CREG?; any other line that holds one fails the row.
            for (const QString &stray :
                 {QStringLiteral("exit"), QStringLiteral("GSMlen=0"), QStringLiteral("sample=1"),
                  QStringLiteral("ATH"), QStringLiteral("CFUN"), QStringLiteral("?")}) {
                QVERIFY2(!line.contains(stray) || (stray == u"?" && line.startsWith(u"AT+CREG?")),
                         qPrintable(line));
            }
        }
        // QStringList::contains matches a whole line, so the expected command must arrive as one
        // complete line; the failure message is cut to 300 characters.
        if (!sent.isEmpty())
            QVERIFY2(received.contains(sent), qPrintable(received.join(u'|').left(300)));
        // The expected message may be in the log lines added since the click or in the text of any
        // box shown then.
        if (!said.isEmpty()) {
            QStringList told = s.log().mid(logged);
            for (const RecordingPrompt::Box &box : std::as_const(s.prompt.boxes))
                told << box.text;
            QVERIFY2(told.contains(said), qPrintable(told.join(u'|')));
        }
        // Whatever field the row uses, the APN value held for the unit never ends up with a line
        // break.
        QVERIFY(!s.form->unitData().settings.value(ApnAddress).contains(u'\n'));
    }
};

QTEST_MAIN(OperatorInputTest)
#include "tst_operatorinput.moc"
