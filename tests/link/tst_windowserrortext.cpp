// What the operator reads of a port's failure on Windows: the program's own text, then the
// Russian line from Windows' error number. Windows' numbers are not errno's, so the same number
// says different things in each; the rules are plain code and run on every platform.
#include "link/ecomport.h"
#include "link/failuretext.h"

#include <QTest>

namespace {

// Checks how a port failure tagged with a Windows error number becomes what the operator reads.
// FailureText::linesOf gives the call's English line with the number, then a Russian line chosen
// by both the failed call and the number. EComPort::lineLost and FailureText::lineLost decide
// whether the error means a lost connection and say so. Every error is built here with the Windows
// set and port COM5, so each expected line names that port. Each table slot fills rows that its
// paired slot fetches and compares.
EComPort windowsError(EComPort::Code code, int systemError)
{
    EComPort error(code, systemError, EComPort::Errors::Windows);
    error.setPort("COM5");
    return error;
}

// A number with the application bit set: Windows has no text for it.
constexpr int kUnknownError = 0x20000001;

} // namespace

class WindowsErrorTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a failed call, a Windows number and both expected lines. The first line
    // always shows the number in decimal, e.g. AccessDenied as "(Error: 5)". Several numbers share
    // one reason: FileNotFound and PathNotFound both read as no such port.
    void shouldSayWindowsReason_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QStringList>("lines");
        const auto row = [](const char *name, EComPort::Code code, int systemError,
                            const QStringList &lines) {
            QTest::newRow(name) << int(code) << systemError << lines;
        };
        // AccessDenied on an open reads as held by another program, but the purge row below gives
        // the same number the removed-device text, so the reason rests on the call as well as the
        // number.
        row("open, held by another program", EComPort::OpenFailed, WindowsError::AccessDenied,
            {"Unable to open com port (Error: 5)",
             "Не удалось открыть порт COM5: порт занят другой программой."});
        row("open, no such port", EComPort::OpenFailed, WindowsError::FileNotFound,
            {"Unable to open com port (Error: 2)",
             "Не удалось открыть порт COM5: такого порта нет или адаптер отключён (проверьте "
             "кабель и адаптер)."});
        row("open, no such path", EComPort::OpenFailed, WindowsError::PathNotFound,
            {"Unable to open com port (Error: 3)",
             "Не удалось открыть порт COM5: такого порта нет или адаптер отключён (проверьте "
             "кабель и адаптер)."});
        row("speed refused", EComPort::SetStateFailed, WindowsError::InvalidParameter,
            {"SetCommState function failed (Error: 87)",
             "Не удалось настроить порт COM5: порт не принимает такие настройки (например, "
             "выбранную скорость). Подключитесь заново."});
        // GenFailure on SetupComm is told as a failing device during setup, while the same number
        // on WriteFile further down is told as a broken line.
        row("queues refused by a failing device", EComPort::SetupFailed, WindowsError::GenFailure,
            {"SetupComm function failed (Error: 31)",
             "Не удалось настроить порт COM5: устройство не работает (сбой адаптера или его "
             "драйвера). Подключитесь заново."});
        row("write timed out", EComPort::WriteFailed, WindowsError::SemTimeout,
            {"WriteFile function failed (Error: 121)",
             "Обмен с прибором через порт COM5 прерван: истекло время ожидания (адаптер или "
             "прибор не принимает данные). Подключитесь заново."});
        const QString gone = QStringLiteral("Порт COM5 исчез: адаптер отключён или кабель вынут. "
                                            "Проверьте подключение и подключитесь заново.");
        // The shared "gone" text is reached from five numbers across read, queue query, purge and
        // write.
        row("read, device removed", EComPort::ReadFailed, WindowsError::DeviceRemoved,
            {"ReadFile function failed (Error: 1617)", gone});
        row("read, adapter's driver gone", EComPort::ReadFailed, WindowsError::BadCommand,
            {"ReadFile function failed (Error: 22)", gone});
        row("queue query, device not connected", EComPort::ClearErrorFailed,
            WindowsError::DeviceNotConnected, {"ClearCommError function failed (Error: 1167)", gone});
        row("purge, handle of a removed device", EComPort::PurgeFailed, WindowsError::AccessDenied,
            {"PurgeComm function failed (Error: 5)", gone});
        row("write aborted under it", EComPort::WriteFailed, WindowsError::OperationAborted,
            {"WriteFile function failed (Error: 995)", gone});
        row("write, device stopped working", EComPort::WriteFailed, WindowsError::GenFailure,
            {"WriteFile function failed (Error: 31)",
             "Порт COM5 не отвечает: ошибка ввода-вывода, линия оборвана. Проверьте кабель и "
             "адаптер и подключитесь заново."});
        const QString broken = QStringLiteral("Порт COM5 не отвечает: ошибка ввода-вывода, линия "
                                              "оборвана. Проверьте кабель и адаптер и "
                                              "подключитесь заново.");
        // NotReady on a write is a broken line, but on SetCommState, two rows down, it is a setup
        // failure with its own wording.
        row("write, device not ready", EComPort::WriteFailed, WindowsError::NotReady,
            {"WriteFile function failed (Error: 21)", broken});
        row("read, other end closed", EComPort::ReadFailed, WindowsError::BrokenPipe,
            {"ReadFile function failed (Error: 109)", broken});
        row("line settings, device not ready", EComPort::SetStateFailed, WindowsError::NotReady,
            {"SetCommState function failed (Error: 21)",
             "Не удалось настроить порт COM5: устройство не готово (адаптер отключён или не "
             "отвечает). Подключитесь заново."});
        // 0x20000001 is 536870912 + 1, so the lines show 536870913; with no row for the number,
        // the second line falls back to the call's sentence with the raw number.
        row("a number Windows has no text for", EComPort::SetTimeoutsFailed, kUnknownError,
            {"SetCommTimeouts failed (Error: 536870913)",
             "Не удалось настроить порт COM5 (системная ошибка Windows 536870913). Подключитесь "
             "заново."});
    }

    // The code travels through the table as an int and is cast back to EComPort::Code before the
    // error is built.
    void shouldSayWindowsReason()
    {
        QFETCH(int, code);
        QFETCH(int, systemError);
        QFETCH(QStringList, lines);
        QCOMPARE(FailureText::linesOf(windowsError(EComPort::Code(code), systemError)), lines);
    }

    // The same number from errno is another failure altogether: 5 is EIO there.
    void shouldReadNumberInItsOwnSet()
    {
        EComPort posix(EComPort::OpenFailed, 5, EComPort::Errors::Posix);
        posix.setPort("/dev/ttyUSB0");
        QCOMPARE(FailureText::linesOf(posix).value(1),
                 QStringLiteral("Не удалось открыть порт /dev/ttyUSB0: устройство отключено или "
                                "недоступно (проверьте кабель и адаптер)."));
        // Only the set tag differs from the line above, yet the reason changes. value(1) is the
        // Russian line, and value returns an empty string if fewer lines came back, so the compare
        // fails rather than crashes.
        QCOMPARE(FailureText::linesOf(windowsError(EComPort::OpenFailed, 5)).value(1),
                 QStringLiteral("Не удалось открыть порт COM5: порт занят другой программой."));
    }

    // lost is what EComPort::lineLost says for the error; line is FailureText::lineLost's text,
    // which gets only port, number and set, never the call. Removed, not connected, bad command,
    // aborted and access denied read "устройство отключено"; GenFailure, NotReady and BrokenPipe
    // read "линия оборвана"; other numbers read "системная ошибка N".
    void shouldTellLostLine_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("line");
        const auto row = [](const char *name, EComPort::Code code, int systemError, bool lost,
                            const char *why) {
            QTest::newRow(name) << int(code) << systemError << lost
                                << QStringLiteral("Связь с прибором потеряна: порт COM5 "
                                                  "недоступен (%1)")
                                       .arg(QString::fromUtf8(why));
        };
        row("device removed", EComPort::ReadFailed, WindowsError::DeviceRemoved, true,
            "устройство отключено");
        row("device not connected", EComPort::WriteFailed, WindowsError::DeviceNotConnected,
            true, "устройство отключено");
        row("driver no longer knows the port", EComPort::ClearErrorFailed,
            WindowsError::BadCommand, true, "устройство отключено");
        row("pending call aborted", EComPort::ReadFailed, WindowsError::OperationAborted, true,
            "устройство отключено");
        row("handle of a removed device", EComPort::WriteFailed, WindowsError::AccessDenied, true,
            "устройство отключено");
        row("device stopped working", EComPort::PurgeFailed, WindowsError::GenFailure, true,
            "линия оборвана");
        row("device not ready", EComPort::WriteFailed, WindowsError::NotReady, true,
            "линия оборвана");
        row("other end closed", EComPort::ReadFailed, WindowsError::BrokenPipe, true,
            "линия оборвана");
        row("write timed out", EComPort::WriteFailed, WindowsError::SemTimeout, false,
            "системная ошибка 121");
        row("speed refused", EComPort::SetStateFailed, WindowsError::InvalidParameter, false,
            "системная ошибка 87");
        // Held by another program is no lost line: the open failed, the connection never was.
        row("open refused", EComPort::OpenFailed, WindowsError::AccessDenied, false,
            "устройство отключено");
    }

    void shouldTellLostLine()
    {
        QFETCH(int, code);
        QFETCH(int, systemError);
        QFETCH(bool, lost);
        QFETCH(QString, line);
        const EComPort error = windowsError(EComPort::Code(code), systemError);
        // The two checks differ in what they see: the error's lineLost knows the call, so
        // AccessDenied on a write counts as lost but on an open does not. The text from
        // FailureText::lineLost has no call and is the same for both.
        QCOMPARE(error.lineLost(), lost);
        QCOMPARE(FailureText::lineLost(QStringLiteral("COM5"), systemError,
                                       EComPort::Errors::Windows),
                 line);
    }

#ifdef Q_OS_WIN
    // A number of no row of ours still says what Windows calls it.
    void shouldGiveWindowsOwnTextForOtherNumbers()
    {
        // No row of the tables covers 23, so the second line carries Windows' own message for it
        // inside the read failure's sentence.
        const QString line =
            FailureText::linesOf(windowsError(EComPort::ReadFailed, 23 /* ERROR_CRC */))
                .value(1);
        QVERIFY2(line.startsWith(QStringLiteral("Обмен с прибором через порт COM5 прерван "
                                                "(системная ошибка Windows 23: ")),
                 qPrintable(line));
        // An empty system message would leave "23: )" just before the closing sentence; this
        // proves Windows' text was filled in.
        QVERIFY2(!line.endsWith(QStringLiteral("23: ). Подключитесь заново.")), qPrintable(line));
    }
#endif
};

QTEST_GUILESS_MAIN(WindowsErrorTextTest)

#include "tst_windowserrortext.moc"
