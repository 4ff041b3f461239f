// Values typed on a page and not yet written: the page's tab says so while they wait, and an
// action that would overwrite them (closing the window, Disconnect, Connect's read, a page's
// read, loading a parameter set, clearing the unit, the correctors' detection) asks first,
// only when something would be lost. Yes does what the action always did; No leaves
// everything as it was. The window is connected to the simulated unit on a pseudo-terminal and
// driven with keys and clicks.
#include "app/pages/correctorspage.h"
#include "app/pages/sensorspage.h"
#include "app/pages/servicepage.h"
#include "app/pages/settingspage.h"
#include "app/tavixapplication.h"
#include "app/widgets/settingstable.h"
#include "app/widgets/stringgrid.h"
#include "devices/correctorsmodel.h"
#include "protocol/settingsrows.h"
#include "support/formfixture.h"
#include "support/session.h"
#include "support/widgetbyname.h"
#include "support/windowprobes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

enum class Page { None = -1, Settings = 0, Sensors = 1, Correctors = 2 };

const QStringList kTabs = {QStringLiteral("Параметры устройства"), QStringLiteral("Датчики"),
                           QStringLiteral("Корректоры"), QStringLiteral("Сервис")};

QString question(const QString &where)
{
    return QStringLiteral("Незаписанные изменения ") + where +
           QStringLiteral(" будут потеряны. Продолжить?");
}

// A window connected to the simulated unit's own values, active, so typing reaches it.
struct EditSession : Session
{
    void connect(bool modem = false)
    {
        start(Session::quickOptions(modem), modem ? QStringLiteral("gsm") : QStringLiteral("line"),
              QStringLiteral("1"));
        form->setKeepAliveIntervalForTests(600000);
        QTest::mouseClick(widget<QPushButton>(*form, "Button12"), Qt::LeftButton);
        if (!form->portConnected())
            qFatal("not connected");
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qFatal("the window never became active");
        prompt.boxes.clear();
    }

    QTabWidget &tabs() const { return *widget<QTabWidget>(*form, "PageControl1"); }
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < tabs().count(); ++i)
            texts << tabs().tabText(i);
        return texts;
    }
    // The tabs' texts with the given pages marked.
    static QStringList marked(std::initializer_list<Page> pages)
    {
        QStringList texts = kTabs;
        for (const Page page : pages)
            texts[int(page)] += QStringLiteral(" *");
        return texts;
    }

    // Types a value on the page as the operator would: the first APN's address, the sensors'
    // poll period, the serial number of the corrector on X15.
    void type(Page page)
    {
        tabs().setCurrentIndex(int(page));
        switch (page) {
        case Page::Settings: {
            typeIntoRow(form->settingsPage()->VLESetting, SettingsRows::ApnAddress,
                        QStringLiteral("new.apn"));
            break;
        }
        case Page::Sensors: {
            QLineEdit *period = form->sensorsPage()->Edit6;
            period->setFocus();
            period->selectAll();
            QTest::keyClicks(period, QStringLiteral("15"));
            break;
        }
        case Page::Correctors: {
            StringGrid *grid = form->correctorsPage()->StringGrid2;
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(2, CorrectorsModel::SerialColumn));
            QTest::keyClicks(grid, QStringLiteral("5"));
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(editor && grid->isAncestorOf(editor));
            QTest::keyClicks(editor, QStringLiteral("55"));
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        }
        case Page::None:
            break;
        }
        // Enter hands the value over on the next turn of the event loop.
        QCoreApplication::processEvents();
    }

    // What type() put there, as the page holds it now.
    QString typedValue(Page page) const
    {
        switch (page) {
        case Page::Settings:
            return form->unitData().settings.value(SettingsRows::ApnAddress);
        case Page::Sensors:
            return form->unitData().sensors.samplePeriod();
        case Page::Correctors:
            return form->unitData().correctors.cell(CorrectorsModel::SerialColumn, 2);
        case Page::None:
            break;
        }
        return {};
    }
    static QString typedText(Page page)
    {
        switch (page) {
        case Page::Settings:
            return QStringLiteral("new.apn");
        case Page::Sensors:
            return QStringLiteral("15");
        case Page::Correctors:
            return QStringLiteral("555");
        case Page::None:
            break;
        }
        return {};
    }

    // The questions asked, about values not written or the action's own.
    QStringList questions() const
    {
        QStringList texts;
        for (const RecordingPrompt::Box &box : prompt.boxes) {
            if (box.kind == QStringLiteral("ask"))
                texts << box.text;
        }
        return texts;
    }
    QStringList questionsAboutUnsent() const
    {
        return questions().filter(QRegularExpression(QStringLiteral("^Незаписанные")));
    }
};

enum class Action {
    Close,
    Disconnect,
    Connect, // after a Disconnect that was let go of what was typed
    ReadSettings,
    ReadSensors,
    LoadSet,
    ClearSettings,
    Detect,
};

} // namespace

class UnsentChangesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QApplication::restoreOverrideCursor();
        QCOMPARE(TavixApplication::lastResortCount(), 0);
    }

    // Before any read the pages hold nothing of the operator's, whatever they show empty; a
    // value typed then is marked, and is no longer once it is taken back.
    void shouldMarkOnlyWhatOperatorTypedBeforeAnyRead()
    {
        RecordingPrompt prompt;
        FormFixture fixture;
        auto form = fixture.start({QStringLiteral("-pelnax")});
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *tabs = widget<QTabWidget>(*form, "PageControl1");
        const auto texts = [tabs] {
            QStringList shown;
            for (int i = 0; i < tabs->count(); ++i)
                shown << tabs->tabText(i);
            return shown;
        };
        QCOMPARE(texts(), kTabs);

        tabs->setCurrentIndex(int(Page::Sensors));
        QLineEdit *period = form->sensorsPage()->Edit6;
        period->setFocus();
        QTest::keyClicks(period, QStringLiteral("20"));
        QCOMPARE(texts(), EditSession::marked({Page::Sensors}));
        QTest::keyClick(period, Qt::Key_Backspace);
        QTest::keyClick(period, Qt::Key_Backspace);
        QCOMPARE(texts(), kTabs);

        form->close();
        QVERIFY(!form->isVisible());
        QVERIFY(prompt.boxes.isEmpty());
    }

    void shouldMarkPageUntilWrittenOrReadAgain_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("byWriting");
        for (const Page page : {Page::Settings, Page::Sensors, Page::Correctors}) {
            const QString &name = kTabs[int(page)];
            QTest::addRow("%s, written", qPrintable(name)) << int(page) << true;
            QTest::addRow("%s, read again", qPrintable(name)) << int(page) << false;
        }
    }

    void shouldMarkPageUntilWrittenOrReadAgain()
    {
        QFETCH(int, page);
        QFETCH(bool, byWriting);
        EditSession s;
        s.connect();
        // What the unit holds, as read: nothing waits.
        QCOMPARE(s.tabTexts(), kTabs);

        s.type(Page(page));
        QCOMPARE(s.typedValue(Page(page)), EditSession::typedText(Page(page)));
        QCOMPARE(s.tabTexts(), EditSession::marked({Page(page)}));

        const QList<QPushButton *> write = {s.form->settingsPage()->Button2,
                                            s.form->sensorsPage()->Button10,
                                            s.form->correctorsPage()->Button11};
        const QList<QPushButton *> read = {s.form->settingsPage()->Button1,
                                           s.form->sensorsPage()->Button9,
                                           s.form->correctorsPage()->Button8};
        QTest::mouseClick((byWriting ? write : read)[page], Qt::LeftButton);

        QCOMPARE(s.tabTexts(), kTabs);
        if (byWriting) {
            // Confirmed by the unit: nothing was asked, the value stays and is the unit's now.
            QCOMPARE(s.questionsAboutUnsent(), QStringList());
            QCOMPARE(s.typedValue(Page(page)), EditSession::typedText(Page(page)));
        } else {
            QCOMPARE(s.questions(), QStringList{question(QStringLiteral("на странице «") +
                                                         kTabs[page] + QStringLiteral("»"))});
            QVERIFY(s.typedValue(Page(page)) != EditSession::typedText(Page(page)));
        }
    }

    void shouldAskOnlyWhenSomethingWouldBeLost_data()
    {
        QTest::addColumn<bool>("modem");
        QTest::addColumn<int>("typedOn");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");

        const auto both = [](const char *name, bool modem, Page typedOn, Action action) {
            QTest::addRow("%s, Yes", name) << modem << int(typedOn) << int(action) << true << true;
            QTest::addRow("%s, No", name) << modem << int(typedOn) << int(action) << false << true;
        };
        const auto never = [](const char *name, bool modem, Page typedOn, Action action) {
            QTest::addRow("%s", name) << modem << int(typedOn) << int(action) << false << false;
        };
        both("close, sensors typed", false, Page::Sensors, Action::Close);
        never("close, nothing typed", false, Page::None, Action::Close);
        both("Disconnect, settings typed", false, Page::Settings, Action::Disconnect);
        never("Disconnect, nothing typed", false, Page::None, Action::Disconnect);
        both("Connect over what was typed before", false, Page::Correctors, Action::Connect);
        both("the page's Считать", false, Page::Sensors, Action::ReadSensors);
        never("another page's Считать", false, Page::Sensors, Action::ReadSettings);
        both("loading the page's set over a typed value", false, Page::Settings, Action::LoadSet);
        never("loading a set over cells it does not fill", false, Page::Sensors, Action::LoadSet);
        both("clearing the unit's settings", false, Page::Correctors, Action::ClearSettings);
        both("detection over a typed serial number", true, Page::Correctors, Action::Detect);
        never("detection, another page typed", true, Page::Settings, Action::Detect);
    }

    void shouldAskOnlyWhenSomethingWouldBeLost()
    {
        QFETCH(bool, modem);
        QFETCH(int, typedOn);
        QFETCH(int, action);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        EditSession s;
        s.connect(modem);
        const Page typed = Page(typedOn);
        if (typed != Page::None)
            s.type(typed);
        if (Action(action) == Action::Connect) {
            // Let go of at the Disconnect, still shown: the next Connect reads over them.
            QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
            QVERIFY(!s.form->portConnected());
            s.prompt.boxes.clear();
        }
        const QStringList tabsBefore = s.tabTexts();
        const QStringList logBefore = s.log();
        s.prompt.answerYes = yes;

        switch (Action(action)) {
        case Action::Close:
            s.form->close();
            break;
        case Action::Disconnect:
            QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
            break;
        case Action::Connect:
            QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
            break;
        case Action::ReadSettings:
            QTest::mouseClick(s.form->settingsPage()->Button1, Qt::LeftButton);
            break;
        case Action::ReadSensors:
            QTest::mouseClick(s.form->sensorsPage()->Button9, Qt::LeftButton);
            break;
        case Action::LoadSet:
            QTest::mouseClick(widget<QToolButton>(*s.form, "ButtonDefVals"), Qt::LeftButton);
            break;
        case Action::ClearSettings:
            s.tabs().setCurrentIndex(3);
            QTest::mouseClick(s.form->servicePage()->Button19, Qt::LeftButton);
            break;
        case Action::Detect:
            QTest::mouseClick(s.form->correctorsPage()->Button16, Qt::LeftButton);
            break;
        }

        const QStringList questions = s.questions();
        if (!asked) {
            QVERIFY2(questions.isEmpty() ||
                         !questions.first().startsWith(QStringLiteral("Незаписанные")),
                     qPrintable(questions.join(u'\n')));
        } else {
            QVERIFY(!questions.isEmpty());
            const QString where =
                QStringLiteral("на странице «") + kTabs[typedOn] + QStringLiteral("»");
            QCOMPARE(questions.first(), question(where));
            // The action's own question, if it has one, comes only after a Yes.
            QCOMPARE(questions.size() > 1, yes && Action(action) == Action::ClearSettings);
        }

        if (asked && !yes) {
            // Nothing at all happened.
            QCOMPARE(s.log(), logBefore);
            QCOMPARE(s.tabTexts(), tabsBefore);
            QCOMPARE(s.typedValue(typed), EditSession::typedText(typed));
            QVERIFY(s.form->isVisible());
            QCOMPARE(s.form->portConnected(), Action(action) != Action::Connect);
            QVERIFY(widget<QPushButton>(*s.form, "Button12")->isEnabled() ==
                    (Action(action) == Action::Connect));
            return;
        }
        // What the action always did.
        switch (Action(action)) {
        case Action::Close:
            QVERIFY(!s.form->isVisible());
            QVERIFY(
                s.log().mid(logBefore.size()).contains(QStringLiteral("Завершение соединения...")));
            QVERIFY(!s.form->comPort());
            break;
        case Action::Disconnect:
            verifyNotConnected(*s.form);
            break;
        case Action::Connect:
            QVERIFY(s.form->portConnected());
            QCOMPARE(s.tabTexts(), kTabs);
            break;
        case Action::ReadSensors:
        case Action::ReadSettings:
        case Action::ClearSettings:
        case Action::Detect:
            QVERIFY(s.log().size() > logBefore.size());
            QVERIFY(s.form->portConnected());
            break;
        case Action::LoadSet:
            break;
        }
        // Closing and disconnecting leave the values shown; the others put the unit's or the
        // set's in their place.
        const bool overwrites =
            Action(action) != Action::Close && Action(action) != Action::Disconnect;
        if (asked && overwrites)
            QVERIFY(s.typedValue(typed) != EditSession::typedText(typed));
        else if (typed != Page::None)
            QCOMPARE(s.typedValue(typed), EditSession::typedText(typed));
    }

    void shouldNameEveryPageThatWouldLose()
    {
        EditSession s;
        s.connect();
        s.type(Page::Correctors);
        s.type(Page::Sensors);
        QCOMPARE(s.tabTexts(), EditSession::marked({Page::Sensors, Page::Correctors}));
        s.prompt.answerYes = false;

        s.form->close();

        QCOMPARE(s.questions(),
                 QStringList{question(QStringLiteral("на страницах «Датчики», «Корректоры»"))});
        QVERIFY(s.form->isVisible());
        QVERIFY(s.form->portConnected());
    }

    // The question lets the window's events run: the line may go while it is open. Yes then
    // does what is left to do of the action, and nothing that needs the connection.
    void shouldLookAgainAfterQuestionWhenLineWent_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("close") << int(Action::Close);
        QTest::newRow("Disconnect") << int(Action::Disconnect);
        QTest::newRow("the page's Считать") << int(Action::ReadSensors);
    }

    void shouldLookAgainAfterQuestionWhenLineWent()
    {
        QFETCH(int, action);
        EditSession s;
        s.connect();
        s.type(Page::Sensors);
        s.prompt.onAsk = [&s] {
            s.sim.reset();
            if (!QTest::qWaitFor([&s] { return s.form->carrierLost(); }, 5000))
                qWarning("the line's loss was not noticed while the question was open");
        };
        const qsizetype logged = s.log().size();

        switch (Action(action)) {
        case Action::Close:
            s.form->close();
            break;
        case Action::Disconnect:
            QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
            break;
        default:
            QTest::mouseClick(s.form->sensorsPage()->Button9, Qt::LeftButton);
            break;
        }

        QVERIFY(s.form->carrierLost() || !s.form->isVisible());
        QCOMPARE(s.questions().size(), 1);
        for (const RecordingPrompt::Box &box : std::as_const(s.prompt.boxes))
            QVERIFY2(box.kind != QStringLiteral("error"), qPrintable(box.text));
        const QStringList log = s.log().mid(logged);
        QVERIFY2(log.first().startsWith(QStringLiteral("Связь с прибором потеряна")),
                 qPrintable(log.join(u'\n')));
        if (Action(action) == Action::Close) {
            QVERIFY(!s.form->isVisible());
            return;
        }
        // Nothing more: no goodbye to a unit that is gone, no read through a closed port.
        QCOMPARE(log.size(), 1);
        verifyNotConnected(*s.form);
    }

    // A close while an operation waits for the unit asks too; Yes ends the session under the
    // operation, which ends quietly.
    void shouldAskOnCloseDuringOperation()
    {
        EditSession s;
        s.connect();
        s.type(Page::Sensors);
        bool closed = false;
        s.form->setEventPointHookForTests([&](const QString &where) {
            if (!closed && where.startsWith(QLatin1String("reader"))) {
                closed = true;
                s.form->close();
            }
        });

        QTest::mouseClick(s.form->settingsPage()->Button1, Qt::LeftButton);
        s.form->setEventPointHookForTests({});

        QVERIFY(closed);
        QCOMPARE(s.questions(), QStringList{question(QStringLiteral("на странице «Датчики»"))});
        QVERIFY(!s.form->isVisible());
        QVERIFY(!s.form->portConnected());
        for (const RecordingPrompt::Box &box : std::as_const(s.prompt.boxes))
            QVERIFY2(box.kind != QStringLiteral("error"), qPrintable(box.text));
    }

    // Ending on a signal or with the session, nobody may be there to answer: the window closes
    // without asking, also when the question is open already.
    void shouldCloseWithoutAskingWhenProgramMustEnd_data()
    {
        QTest::addColumn<bool>("questionOpen");
        QTest::newRow("nothing open") << false;
        QTest::newRow("while the close's question is open") << true;
    }

    void shouldCloseWithoutAskingWhenProgramMustEnd()
    {
        QFETCH(bool, questionOpen);
        EditSession s;
        s.connect();
        s.type(Page::Sensors);
        // As the box answers when the signal closes it.
        s.prompt.answerYes = false;
        s.prompt.onAsk = [&s] {
            s.form->closeWithoutQuestions();
        };

        if (questionOpen)
            s.form->close();
        else
            s.form->closeWithoutQuestions();

        QVERIFY(!s.form->isVisible());
        QCOMPARE(s.questions().size(), questionOpen ? 1 : 0);
        QCOMPARE(s.log().count(QStringLiteral("Завершение соединения...")), 1);
        QVERIFY(!s.form->comPort());
    }
};

QTEST_MAIN(UnsentChangesTest)
#include "tst_unsentchanges.moc"
