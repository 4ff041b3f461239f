// The questions the window asks before it changes the unit, as the operator sees them: the
// button Enter presses, and what Enter then does to the unit. A question whose Yes destroys
// what the unit holds (its settings, its archive) answers No to Enter.
#include "app/pages/servicepage.h"
#include "app/pages/settingspage.h"
#include "app/tavixapplication.h"
#include "app/widgets/settingstable.h"
#include "protocol/settingsrows.h"
#include "support/realboxes.h"
#include "support/session.h"
#include "support/simtrace.h"
#include "support/widgetbyname.h"
#include "support/windowprobes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

class QuestionBoxesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QApplication::restoreOverrideCursor();
        QCOMPARE(TavixApplication::lastResortCount(), 0);
    }

    void shouldAnswerWhatDefaultButtonSaysOnEnter_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("byDefault");
        // What Enter sends to the unit; empty: nothing at all.
        QTest::addColumn<QString>("sentOnEnter");
        // Each row gives the tab index for PageControl1, the object name of the button that asks,
        // the expected box title, the default button's text and the command Enter must send; the
        // two rows on tab 3 expect "Нет" and nothing sent.
        QTest::newRow("clearing the settings") << 3 << "Button19"
                                               << "Настройки Тавикс-М"
                                               << "Нет"
                                               << "";
        QTest::newRow("erasing the archive") << 3 << "Button7"
                                             << "Удаление архива прибора Тавикс-М"
                                             << "Нет"
                                             << "";
        // Only this row has a non-empty sentOnEnter, so only it reaches the contains check at the
        // end; its tab 0 is also the one case where the test types a new APN first.
        QTest::newRow("writing changed settings") << 0 << "Button2"
                                                  << "Изменение!"
                                                  << "Да"
                                                  << "GPRSapn=new.apn";
    }

    void shouldAnswerWhatDefaultButtonSaysOnEnter()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, byDefault);
        QFETCH(QString, sentOnEnter);
        Session s;
        // Traced options are used so that the commands the unit receives can be read back through
        // s.tracePath() before and after the click.
        s.start(s.tracedOptions(false), QStringLiteral("line"));
        // Button12 connects; every row depends on a connected port, and the same check at the end
        // shows the question did not drop it.
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());
        auto *pages = widget<QTabWidget>(*s.form, "PageControl1");
        pages->setCurrentIndex(page);
        // The settings-page row needs a changed APN value, otherwise the row's expected
        // "GPRSapn=new.apn" would have nothing to come from.
        if (page == 0)
            typeIntoRow(s.form->settingsPage()->VLESetting, SettingsRows::ApnAddress,
                        QStringLiteral("new.apn"));
        // A baseline taken after connecting, so that mid(sentBefore) below compares only what the
        // click and the Enter caused, not the connection's own traffic.
        const int sentBefore = int(tracedCommands(s.tracePath()).size());
        const QStringList logBefore = s.log();

        const RealBoxes realBoxes;
        QString shownCaption;
        QString defaultText;
        QString focusText;
        // Boxes after the question: what Yes would have led to.
        QStringList later;
        // The first box that opens records its title, default button and focused button, then gets
        // Return; any box after it is a consequence of that answer, so its text is kept in later
        // and it is closed with done(0) so the click can return.
        const auto watch = whenOpens<QMessageBox>([&](QMessageBox &box) {
            if (!shownCaption.isEmpty()) {
                later << box.text();
                box.done(0);
                return;
            }
            shownCaption = box.windowTitle();
            if (box.defaultButton())
                defaultText = box.defaultButton()->text();
            if (auto *focused = qobject_cast<QPushButton *>(box.focusWidget()))
                focusText = focused->text();
            pressIn(box, Qt::Key_Return);
        });
        // Searches the whole widget tree of the form, because the asking button sits on one of the
        // tab pages.
        QTest::mouseClick(s.form->findChild<QPushButton *>(button, Qt::FindChildrenRecursively),
                          Qt::LeftButton);

        QCOMPARE(shownCaption, caption);
        // Empty later means Enter's answer opened nothing further, e.g. no confirmation that
        // clearing or erasing had run.
        QCOMPARE(later, QStringList());
        QCOMPARE(defaultText, byDefault);
        // The key goes where the focus is: on the default button.
        QCOMPARE(focusText, byDefault);
        const QStringList sent = tracedCommands(s.tracePath()).mid(sentBefore);
        if (sentOnEnter.isEmpty()) {
            // For the destructive rows both the trace and the window's log must be unchanged, so
            // Enter neither reached the unit nor started an operation.
            QCOMPARE(sent, QStringList());
            QCOMPARE(s.log(), logBefore);
        } else {
            // On failure the message lists every command sent after the baseline, joined by '|'.
            QVERIFY2(sent.contains(sentOnEnter), qPrintable(sent.join(u'|')));
        }
        // Whatever the answer, the tabs must be enabled again afterwards.
        QVERIFY(pages->isEnabled());
        QVERIFY(s.form->portConnected());
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before qExec, and cleanup reads its static lastResortCount
    // after every row.
    TavixApplication app(argc, argv);
    QuestionBoxesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_questionboxes.moc"
