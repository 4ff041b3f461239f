// Qt's own words in the window read Russian, as the program installs them at start: the
// question box's details button, the compare's file dialog, a text field's context menu, and
// the clock dialog's calendar with Russian month and day names.
#include "app/dialogs/tfdatetimeedit.h"
#include "app/pages/settingspage.h"
#include "app/russianlanguage.h"
#include "app/tavixapplication.h"
#include "app/userprompt.h"
#include "app/widgets/settingstable.h"
#include "protocol/settingsrows.h"
#include "support/formfixture.h"
#include "support/realboxes.h"
#include "support/session.h"
#include "support/widgetbyname.h"
#include "support/windowprobes.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace {

// Russian: some Cyrillic and no Latin letter, leaving out the accelerator's "&" and the
// shortcut a menu shows after a tab.
bool readsRussian(QString text)
{
    // Keeps the text before the first tab and drops every '&', e.g. "&Открыть\tCtrl+O" becomes
    // "Открыть" before the checks.
    text = text.section(u'\t', 0, 0).remove(u'&');
    // Static, so each pattern is compiled once and reused by every call.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    // Both conditions must hold: "3.5" fails for lack of Cyrillic, an empty string fails the same
    // way, and "Отмена OK" fails for its Latin letters.
    return !text.contains(latin) && text.contains(cyrillic);
}

// The texts that do not read Russian, for the failure message; empty when all do.
QStringList notRussian(const QStringList &texts)
{
    // Keeps the failing texts in their order, duplicates included, so the failure message shows
    // exactly what was seen.
    QStringList odd;
    for (const QString &text : texts) {
        if (!readsRussian(text))
            odd << text;
    }
    return odd;
}

} // namespace

class RussianWordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here stops the whole test run before any test function, since every later
        // check depends on the translation being loaded.
        QVERIFY2(!RussianLanguage::install(QCoreApplication::applicationDirPath()).isEmpty(),
                 "Qt's Russian translation qtbase_ru.qm is not installed");
        // After install the default locale must be Russian; the calendar and file-date checks
        // below rely on it.
        QCOMPARE(QLocale().language(), QLocale::Russian);
    }

    void cleanup()
    {
        QApplication::restoreOverrideCursor();
        QCOMPARE(TavixApplication::lastResortCount(), 0);
    }

    void shouldShowTextFieldsMenuInRussian()
    {
        FormFixture f;
        // Started with a phone number as its argument; the test then requires the phone field
        // Edit2 to be enabled before right-clicking it.
        const std::unique_ptr<TForm1> form = f.start({QStringLiteral("89161234567")});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto *phone = widget<QLineEdit>(*form, "Edit2");
        QVERIFY(phone->isEnabled());

        QStringList items;
        // Each menu that opens replaces the list, so only the latest menu counts; separators are
        // skipped and Escape closes the menu so the event loop is not left waiting on it.
        const auto watch = whenOpens<QMenu>([&items](QMenu &menu) {
            items.clear();
            for (const QAction *action : menu.actions()) {
                if (!action->isSeparator())
                    items << action->text();
            }
            QTest::keyClick(&menu, Qt::Key_Escape);
        });
        // The right button as the window system hands it over, which makes the menu's request.
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {},
                          phone->mapTo(form.get(), phone->rect().center()));

        // The menu pops up and the event loop goes on.
        QTRY_VERIFY(items.size() >= 6);
        // notRussian is called twice: once for the condition and once to list the offending items
        // in the failure message.
        QVERIFY2(notRussian(items).isEmpty(), qPrintable(notRussian(items).join(u'|')));
        // Both forms are accepted because the item may or may not carry its shortcut after a tab.
        QVERIFY2(items.contains(QStringLiteral("Выделить всё")) ||
                     items.contains(QStringLiteral("Выделить всё\tCtrl+A")),
                 qPrintable(items.join(u'|')));
    }

    void shouldShowBoxesButtonsInRussian_data()
    {
        QTest::addColumn<QString>("kind");
        // The kind selects which UserPrompt method the test calls; any kind other than "inform" or
        // "error" falls through to askYesNo.
        QTest::newRow("information") << "inform";
        QTest::newRow("error") << "error";
        QTest::newRow("question") << "ask";
    }

    void shouldShowBoxesButtonsInRussian()
    {
        QFETCH(QString, kind);
        const RealBoxes realBoxes;
        QStringList buttons;
        // Return answers each box so the prompt call returns; the list is cleared first so only
        // the last box's buttons are checked.
        const auto watch = whenOpens<QMessageBox>([&buttons](QMessageBox &box) {
            buttons.clear();
            for (const QAbstractButton *button : box.buttons())
                buttons << button->text();
            pressIn(box, Qt::Key_Return);
        });
        UserPrompt &prompt = UserPrompt::current();
        const QString caption = QStringLiteral("Тавикс-М");
        const QString text = QStringLiteral("Текст");
        if (kind == QStringLiteral("inform"))
            prompt.inform(nullptr, caption, text);
        else if (kind == QStringLiteral("error"))
            prompt.showError(nullptr, caption, text);
        else
            prompt.askYesNo(nullptr, caption, text);
        // Checked first so that an empty list cannot pass the notRussian check below vacuously.
        QVERIFY(!buttons.isEmpty());
        QVERIFY2(notRussian(buttons).isEmpty(), qPrintable(notRussian(buttons).join(u'|')));
    }

    // The question shows its details open: the button that closes them is Qt's.
    void shouldShowWriteQuestionsButtonsInRussian()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());
        // A changed APN gives Button2 something to write, which is what makes it ask its question.
        typeIntoRow(s.form->settingsPage()->VLESetting, SettingsRows::ApnAddress,
                    QStringLiteral("new.apn"));

        const RealBoxes realBoxes;
        QStringList buttons;
        bool detailsShown = false;
        // detailsShown is ORed over every QTextEdit in the box, so a single visible details text
        // is enough; Escape answers so the write is not carried out.
        const auto watch = whenOpens<QMessageBox>([&](QMessageBox &box) {
            buttons.clear();
            for (const QAbstractButton *button : box.buttons())
                buttons << button->text();
            for (const QTextEdit *text : box.findChildren<QTextEdit *>())
                detailsShown = detailsShown || text->isVisible();
            pressIn(box, Qt::Key_Escape);
        });
        QTest::mouseClick(s.form->settingsPage()->Button2, Qt::LeftButton);

        QVERIFY(detailsShown);
        QVERIFY2(buttons.contains(QStringLiteral("Скрыть подробности...")),
                 qPrintable(buttons.join(u'|')));
        QVERIFY2(notRussian(buttons).isEmpty(), qPrintable(notRussian(buttons).join(u'|')));
    }

    void shouldShowCompareFileDialogInRussian()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());

        const RealBoxes realBoxes;
        QStringList texts;
        // The size and the date of the backup Connect made, as the file list shows them.
        QString size;
        QString modified;
        // While the list's root has no rows the handler returns without pressing Escape, leaving
        // the dialog open to be inspected again once the folder has been read.
        const auto watch = whenOpens<QFileDialog>([&](QFileDialog &dialog) {
            const auto *list = dialog.findChild<QTreeView *>();
            const QAbstractItemModel *files = list->model();
            if (files->rowCount(list->rootIndex()) == 0)
                return; // the folder is still being read: look again
            texts.clear();
            for (const QLabel *label : dialog.findChildren<QLabel *>()) {
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
            }
            // Tool buttons in the dialog may show only a tooltip, so both their texts and their
            // tooltips are checked.
            for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
                if (!button->isVisible())
                    continue;
                if (!button->text().isEmpty())
                    texts << button->text();
                if (!button->toolTip().isEmpty())
                    texts << button->toolTip();
            }
            // Column headers of the file list, e.g. name, size and date, must read Russian too.
            for (int column = 0; column < files->columnCount(); ++column)
                texts << files->headerData(column, Qt::Horizontal).toString();
            // Row 0 under the root is taken as the backup; in the dialog's file model column 1
            // holds the size and column 3 the modification date.
            size = files->index(0, 1, list->rootIndex()).data().toString();
            modified = files->index(0, 3, list->rootIndex()).data().toString();
            pressIn(dialog, Qt::Key_Escape);
        });
        // The click returns once the watcher has pressed Escape in the dialog.
        QTest::mouseClick(widget<QToolButton>(*s.form, "ButtonCompare"), Qt::LeftButton);

        QVERIFY2(texts.contains(QStringLiteral("&Открыть")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Отмена")), qPrintable(texts.join(u'|')));
        QVERIFY2(notRussian(texts).isEmpty(), qPrintable(notRussian(texts).join(u'|')));
        // Sizes and dates as Russian writes them, whatever the system's own locale.
        QVERIFY2(readsRussian(size), qPrintable(size));
        // Parsed back with the default (Russian) short format, so a date written in another
        // locale's format would come out invalid.
        const QDateTime taken = QLocale().toDateTime(modified, QLocale::ShortFormat);
        QVERIFY2(taken.isValid(), qPrintable(modified));
        // Within 3600 seconds of now, i.e. the file was made during this test's connection and is
        // not an older file.
        QVERIFY(qAbs(taken.secsTo(QDateTime::currentDateTime())) < 3600);
    }

    void shouldShowClockCalendarInRussian()
    {
        FormFixture f;
        const std::unique_ptr<TForm1> form = f.start({QStringLiteral("-pelnax")});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        SettingsTable *view = form->settingsPage()->VLESetting;
        // Making the DeviceClock value cell current is what puts the ellipsis button into the
        // table's viewport, where the next line looks for it.
        view->setCurrentIndex(view->model()->index(SettingsRows::DeviceClock, 1));
        auto *ellipsis =
            view->viewport()->findChild<QToolButton *>(QStringLiteral("EllipsisButton"));
        QVERIFY(ellipsis);
        QTest::mouseClick(ellipsis, Qt::LeftButton);
        auto *dialog = form->findChild<TFDateTimeEdit *>();
        QVERIFY(dialog);
        auto *date = widget<QDateEdit>(*dialog, "dtpDate");

        // The arrow at the field's right end opens the calendar.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
        // QTRY_VERIFY polls because the calendar popup appears through the event loop after the
        // click.
        QCalendarWidget *calendar = date->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());

        // The reference locale the calendar's month name is compared with; both sides are
        // lowercased so only the wording, not the capitalisation, must match.
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        QCOMPARE(calendar->locale().language(), QLocale::Russian);
        // The object name Qt's calendar gives its month button; the test fails here rather than
        // crashing if it is absent.
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text().toLower(),
                 russian.standaloneMonthName(calendar->monthShown()).toLower());
        // The first day of the week is Monday, and the days are named in Russian.
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        const QAbstractItemModel *days =
            calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"))->model();
        QStringList heading;
        // Row 0 of the calendar view's model holds the weekday headings; empty cells are skipped,
        // leaving exactly seven names.
        for (int column = 0; column < days->columnCount(); ++column) {
            const QString day = days->data(days->index(0, column)).toString();
            if (!day.isEmpty())
                heading << day;
        }
        QCOMPARE(heading.size(), 7);
        QVERIFY2(notRussian(heading).isEmpty(), qPrintable(heading.join(u'|')));
        // The popup is closed before the dialog so neither stays open into the next test.
        QTest::keyClick(calendar, Qt::Key_Escape);
        dialog->close();
    }
};

int main(int argc, char **argv)
{
    TavixApplication app(argc, argv);
    RussianWordsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_russianwords.moc"
