#include "config/terminationpipe.h"

#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

// A request to end (a signal, on Windows a console event) reaches the program in its event loop,
// where the goodbye to the unit can be said, never inside the handler.
class TerminationPipeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldHandRequestToEventLoop()
    {
        int handed = 0;
        const TerminationPipe pipe([&handed](int number) { handed = number; });
#ifdef Q_OS_WIN
        // Ctrl+Break goes to every process of the console: a console of its own, so this one
        // is all there is.
        ::FreeConsole();
        QVERIFY(::AllocConsole());
        if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
            QSKIP("no console event can be sent here (Wine does not send them)");
        const int expected = TerminationPipe::kConsoleEventBase + CTRL_BREAK_EVENT;
        const QString name = QStringLiteral("CTRL_BREAK_EVENT");
#else
        QCOMPARE(std::raise(SIGHUP), 0);
        const int expected = SIGHUP;
        const QString name = QStringLiteral("SIGHUP");
        // Known at once, before the event loop has read it.
        QCOMPARE(pipe.received(), expected);
#endif
        QCOMPARE(handed, 0);
        QTRY_COMPARE(handed, expected);
        QCOMPARE(pipe.received(), expected);
        QCOMPARE(TerminationPipe::signalName(expected), name);
    }
};

QTEST_GUILESS_MAIN(TerminationPipeTest)
#include "tst_terminationpipe.moc"
