#include "app/terminationsignals.h"
#include "config/cp1251.h"
#include "support/formfixture.h"
#include "support/session.h"
#include "support/simtrace.h"
#include "support/widgetbyname.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

// A shutdown, a closed terminal or Ctrl+C closes the window as the operator would, so the
// unit is told goodbye and does not stay in service mode.
class TerminationSignalsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldSayGoodbyeToUnitOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("goodbye");

        QTest::newRow("SIGTERM, direct line") << SIGTERM << "line"
                                              << "Выход из командного режима выполнен успешно.";
        QTest::newRow("SIGINT, direct line") << SIGINT << "line"
                                             << "Выход из командного режима выполнен успешно.";
        QTest::newRow("SIGHUP, GSM modem") << SIGHUP << "gsm"
                                           << "Cоединение завершено. Модем повесил трубку.";
    }

    void shouldSayGoodbyeToUnitOnSignal()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, type);
        QFETCH(QString, goodbye);
        Session s;
        s.start(Session::quickOptions(type == QStringLiteral("gsm")), type, QStringLiteral("1"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());
        const TerminationSignals closeOnSignal(*s.form);

        QCOMPARE(::kill(::getpid(), signalNumber), 0);

        QTRY_VERIFY_WITH_TIMEOUT(!s.form->isVisible(), 10000);
        QVERIFY(s.log().contains(QStringLiteral("Завершение соединения...")));
        QVERIFY(s.log().contains(goodbye));
        QVERIFY(!s.form->comPort());
        const QString signalLine =
            QStringLiteral("\tПолучен сигнал %1: программа закрывается\r\n")
                .arg(QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0));
        QVERIFY(s.logFile().contains(Cp1251::fromUnicode(signalLine)));
        QVERIFY(s.logFile().contains(Cp1251::fromUnicode(goodbye)));
    }

    // A signal while the modem dials, before any call is up: the Connect ends as a Disconnect
    // pressed then ends it, the dial given up and the port let go of; there is no call to
    // escape from and no unit to say goodbye to.
    void shouldGiveUpDialOnSignal()
    {
        Session s;
        SimOptions options = s.tracedOptions(true);
        options.modemOptions.dial = DialResult::Silent;
        s.start(options, QStringLiteral("gsm"), QStringLiteral("89160000001"));
        const TerminationSignals closeOnSignal(*s.form);
        bool signalled = false;
        s.form->setEventPointHookForTests([&signalled](const QString &where) {
            if (!signalled && where == QLatin1String("dial")) {
                signalled = true;
                ::kill(::getpid(), SIGTERM);
            }
        });
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        s.form->setEventPointHookForTests({});

        QVERIFY(signalled);
        QTRY_VERIFY_WITH_TIMEOUT(!s.form->isVisible(), 10000);
        QVERIFY(!s.form->comPort());
        QTRY_VERIFY(tracedCommands(options.traceFile).contains(QStringLiteral("ATH")));
        const QStringList received = tracedCommands(options.traceFile);
        QVERIFY2(received.indexOf(QStringLiteral("ATD89160000001")) <
                         received.indexOf(QStringLiteral("ATH")) &&
                     !received.contains(QStringLiteral("exit")) &&
                     !received.contains(QStringLiteral("+++")),
                 qPrintable(received.join(u'|')));
        QCOMPARE(s.log().count(QStringLiteral("Завершение соединения...")), 1);
        QVERIFY(s.logFile().contains(
            Cp1251::fromUnicode(u"\tНабор номера прерван, модему отправлена команда ATH\r\n")));
    }

    void shouldCloseOpenDialogsWithWindow()
    {
        FormFixture fixture;
        auto form = fixture.start({});
        form->show();
        // A dialog with an answer outstanding would keep the program alive past the close.
        QDialog dialog(form.get());
        dialog.setModal(true);
        dialog.show();
        const TerminationSignals closeOnSignal(*form);

        QCOMPARE(::kill(::getpid(), SIGTERM), 0);

        QTRY_VERIFY(!form->isVisible());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(readBytes(fixture.logPath()).contains(Cp1251::fromUnicode(u"СОМ-порт закрыт!")));
    }

    // Values typed and not written: a signal asks nothing, and one that comes while the close's
    // own question is open (a real box, waiting for the operator) closes the box and the window.
    void shouldCloseOnSignalWithoutWaitingForAnswer()
    {
        Session s;
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());
        s.form->unitData().sensors.setSamplePeriod(QStringLiteral("15"));
        const TerminationSignals closeOnSignal(*s.form);
        UserPrompt::install(nullptr); // the real boxes
        QTimer::singleShot(0, s.form.get(), [] {
            // The question is open by now: the close waits in it.
            QVERIFY(QApplication::activeModalWidget());
            ::kill(::getpid(), SIGTERM);
        });

        s.form->close();
        UserPrompt::install(&s.prompt);

        QTRY_VERIFY_WITH_TIMEOUT(!s.form->isVisible(), 10000);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(s.log().count(QStringLiteral("Завершение соединения...")), 1);
        QVERIFY(s.log().contains(QStringLiteral("Выход из командного режима выполнен успешно.")));
        QVERIFY(!s.form->comPort());
    }

    void shouldGiveSignalsBackWhenGone()
    {
        FormFixture fixture;
        auto form = fixture.start({});
        struct sigaction earlier = {};
        earlier.sa_handler = SIG_IGN;
        struct sigaction saved = {};
        QCOMPARE(::sigaction(SIGHUP, &earlier, &saved), 0);
        const auto handlerNow = [] {
            struct sigaction now = {};
            ::sigaction(SIGHUP, nullptr, &now);
            return now.sa_handler;
        };
        {
            const TerminationSignals closeOnSignal(*form);
            QVERIFY(handlerNow() != SIG_IGN);
        }
        const auto restored = handlerNow();
        ::sigaction(SIGHUP, &saved, nullptr);
        QVERIFY(restored == SIG_IGN);
    }
};

QTEST_MAIN(TerminationSignalsTest)
#include "tst_terminationsignals.moc"
