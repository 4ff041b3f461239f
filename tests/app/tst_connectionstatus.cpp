// The status bar always says where the connection stands: not connected, connecting, the
// dial's countdown, connected (port, speed, route, the number dialled, the unit that answers),
// disconnecting, a lost line and a Connect that failed. The window talks to the simulated unit
// on a pseudo-terminal, over a line and through the modem.
#include "app/tavixapplication.h"
#include "support/formfixture.h"
#include "support/session.h"
#include "support/widgetbyname.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

namespace {

QString status(const TForm1 &form)
{
    return widget<QLabel>(form, "StatusState")->text();
}

// The texts the status line showed at the window's event points, each change once; the
// dial's countdown, whatever its seconds, counts as one text.
struct StatusTrail
{
    QStringList texts;

    void note(const QString &text)
    {
        static const QRegularExpression countdown(
            QStringLiteral("^Набор номера\\.\\.\\.( \\d+ с)?$"));
        const QString seen =
            countdown.match(text).hasMatch() ? QStringLiteral("Набор номера... N с") : text;
        if (texts.isEmpty() || texts.last() != seen)
            texts << seen;
    }
};

} // namespace

class ConnectionStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QApplication::restoreOverrideCursor();
        QCOMPARE(TavixApplication::lastResortCount(), 0);
    }

    void shouldSayEveryStateFromConnectToDisconnect_data()
    {
        QTest::addColumn<bool>("modem");
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QStringList>("connecting");
        QTest::newRow("over a line")
            << false << QStringLiteral("Подключено: %1, 9600, прямое — TAVIX-M № 1047")
            << QStringList{QStringLiteral("Подключение...")};
        QTest::newRow("through the modem")
            << true
            << QStringLiteral("Подключено: %1, 9600, GSM модем, 89160000001 — TAVIX-M № 1047")
            << QStringList{QStringLiteral("Подключение..."), QStringLiteral("Набор номера... N с"),
                           QStringLiteral("Подключение...")};
    }

    void shouldSayEveryStateFromConnectToDisconnect()
    {
        QFETCH(bool, modem);
        QFETCH(QString, connected);
        QFETCH(QStringList, connecting);
        Session s;
        SimOptions options = Session::quickOptions(modem);
        // A dial of several of the countdown's seconds.
        options.modemOptions.dialDelayMs = 500;
        s.start(options, modem ? QStringLiteral("gsm") : QStringLiteral("line"),
                QStringLiteral("89160000001"));
        s.form->setKeepAliveIntervalForTests(600000);
        QCOMPARE(status(*s.form), QStringLiteral("Нет связи"));

        StatusTrail trail;
        int countdowns = 0;
        s.form->setEventPointHookForTests([&](const QString &where) {
            const QString text = status(*s.form);
            trail.note(text);
            if (where != QLatin1String("dial"))
                return;
            // The seconds the log's countdown line says at the same moment.
            static const QRegularExpression logged(QStringLiteral("\\((\\d+) сек\\.\\)$"));
            const QRegularExpressionMatch seconds = logged.match(s.log().last());
            QVERIFY2(seconds.hasMatch(), qPrintable(s.log().last()));
            QCOMPARE(text, QStringLiteral("Набор номера... %1 с").arg(seconds.captured(1)));
            ++countdowns;
        });
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());
        QCOMPARE(trail.texts, connecting);
        QCOMPARE(countdowns > 0, modem);
        QCOMPARE(status(*s.form), connected.arg(s.link()));

        trail.texts.clear();
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        s.form->setEventPointHookForTests({});
        QCOMPARE(trail.texts, QStringList{QStringLiteral("Отключение...")});
        QCOMPARE(status(*s.form), QStringLiteral("Нет связи"));
    }

    // Said until the next Connect: a lost line, and then a Connect that could not open the port
    // the line was on.
    void shouldSayLineWentThenConnectFailed_data()
    {
        QTest::addColumn<bool>("modem");
        QTest::newRow("over a line") << false;
        QTest::newRow("through the modem") << true;
    }

    void shouldSayLineWentThenConnectFailed()
    {
        QFETCH(bool, modem);
        Session s;
        s.start(Session::quickOptions(modem),
                modem ? QStringLiteral("gsm") : QStringLiteral("line"), QStringLiteral("1"));
        s.form->setKeepAliveIntervalForTests(600000);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());

        s.sim.reset();
        QTRY_VERIFY_WITH_TIMEOUT(s.form->carrierLost(), 5000);
        QCOMPARE(status(*s.form), QStringLiteral("Нет связи — связь потеряна"));

        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(!s.form->portConnected());
        QCOMPARE(status(*s.form), QStringLiteral("Нет связи — подключиться не удалось"));
    }

    // Disconnect pressed while the modem dials: the status ends as plain "Нет связи", since the
    // operator asked for it (no failed Connect, no lost line).
    void shouldSayDisconnectingThenNoLinkWhenDialCancelled()
    {
        Session s;
        SimOptions options = Session::quickOptions(true);
        options.modemOptions.dialDelayMs = 3000;
        s.start(options, QStringLiteral("gsm"), QStringLiteral("89160000001"));
        s.form->setKeepAliveIntervalForTests(600000);

        StatusTrail trail;
        bool pressed = false;
        s.form->setEventPointHookForTests([&](const QString &where) {
            trail.note(status(*s.form));
            if (pressed || where != QLatin1String("dial"))
                return;
            pressed = true;
            QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
            trail.note(status(*s.form));
        });
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        s.form->setEventPointHookForTests({});

        QVERIFY(pressed);
        QVERIFY(!s.form->portConnected());
        QVERIFY2(trail.texts.contains(QStringLiteral("Набор номера... N с")),
                 qPrintable(trail.texts.join(u'|')));
        QCOMPARE(status(*s.form), QStringLiteral("Нет связи"));
    }

    // A call that stands although the unit never answered its first read: no name and number
    // to show, and none of an earlier unit's.
    void shouldLeaveOutUnitNotKnown()
    {
        Session s;
        SimOptions options = Session::quickOptions(true);
        options.unitOptions.silentAfter = 0;
        s.start(options, QStringLiteral("gsm"), QStringLiteral("89160000001"));
        s.form->setKeepAliveIntervalForTests(600000);
        s.form->unitData().identity.DeviceName = QStringLiteral("OTHER");
        s.form->unitData().identity.DeviceNumber = QStringLiteral("9");

        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);

        QVERIFY(s.form->portConnected());
        QVERIFY(!s.form->settingsReadOk());
        QCOMPARE(status(*s.form),
                 QStringLiteral("Подключено: %1, 9600, GSM модем, 89160000001").arg(s.link()));
    }

    // The bar comes below the log pane, which keeps its height at the window's default size.
    void shouldKeepRegionsHeightsAtDefaultSize()
    {
        FormFixture fixture;
        auto form = fixture.start({QStringLiteral("-pelnax")});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        QCOMPARE(status(*form), QStringLiteral("Нет связи"));
        QVERIFY(form->statusBar()->isVisible());
        QCOMPARE(form->width(), 546);
        QCOMPARE(widget<QWidget>(*form, "LogRichEdit")->height(), 663 - 105 - 32 - 352);
        QCOMPARE(form->centralWidget()->height(), 663);
    }
};

QTEST_MAIN(ConnectionStatusTest)
#include "tst_connectionstatus.moc"
