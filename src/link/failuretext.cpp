/*
 * Turns a caught exception into the lines shown to the operator. The exception's own what() text
 * always comes first; an EComPort or ProfileWriteError adds one Russian line built from the step
 * that failed, the port or file name, and the system error number. Each number is read through
 * helpers that first split on the error's Errors set, POSIX errno or Windows' numbers, since one
 * value means different things in each. deviceGone and lineBroken sort a read or write failure
 * into a device that is gone or a broken line, and reasonOf gives the clause appended otherwise;
 * lineLost reuses the same two sorts.
 */
#include "failuretext.h"

#include "config/profilefile.h"
#include "ecomport.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

using Errors = EComPort::Errors;

// The device is gone from the system: an adapter pulled out, a pseudo-terminal's other end
// closed.
bool deviceGone(int systemError, Errors errors)
{
    // The POSIX set also counts ENOENT, a device node that no longer exists, which meansLineLost
    // does not count; EIO is left to lineBroken.
    if (errors == Errors::Posix)
        return systemError == ENXIO || systemError == ENODEV || systemError == ENOENT;
    // No Windows number here is also in lineBroken, and none is on the POSIX side either, so the
    // order of the two checks in russianLineOf and lineLost never changes the outcome.
    switch (systemError) {
    case WindowsError::FileNotFound:
    case WindowsError::PathNotFound:
    case WindowsError::AccessDenied: // a handle whose device has been removed
    case WindowsError::BadCommand:
    case WindowsError::OperationAborted:
    case WindowsError::DeviceNotConnected:
    case WindowsError::DeviceRemoved:
        return true;
    default:
        return false;
    }
}

// Together with deviceGone this covers every number meansLineLost accepts in both sets, so
// lineLost never falls back to the bare number for an error that meansLineLost has reported as a
// lost line.
bool lineBroken(int systemError, Errors errors)
{
    if (errors == Errors::Posix)
        return systemError == EIO;
    return systemError == WindowsError::GenFailure || systemError == WindowsError::NotReady ||
           systemError == WindowsError::BrokenPipe;
}

// What Windows itself says of an error number, in the system's language; empty elsewhere.
QString windowsMessageOf(int systemError)
{
#ifdef _WIN32
    wchar_t *text = nullptr;
    // With ALLOCATE_BUFFER the call writes the address of a buffer it allocated into text, hence
    // the cast of &text. IGNORE_INSERTS keeps placeholders in the system's text from being
    // expanded with no arguments. Language 0 lets the system choose.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(systemError), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString message;
    // A length of 0 means the system has no text for this number; message stays empty and
    // windowsReasonOf falls back to the bare number. trimmed drops the trailing line break.
    if (length > 0 && text)
        message = QString::fromWCharArray(text, int(length)).trimmed();
    if (text)
        LocalFree(text);
    // A sentence of its own inside ours: without its closing full stop.
    while (message.endsWith(u'.'))
        message.chop(1);
    return message;
#else
    // No system text exists outside Windows.
    Q_UNUSED(systemError);
    return {};
#endif
}

// Every clause starts with ": " or " (" so that it attaches straight after the port, as in "Не
// удалось открыть порт /dev/ttyUSB0: порт занят другой программой."
QString posixReasonOf(int systemError)
{
    switch (systemError) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOENT:
        return QStringLiteral(": устройство отключено или недоступно (проверьте кабель и адаптер)");
    case EACCES:
    case EPERM:
        return QStringLiteral(": нет прав на доступ к порту");
    case EBUSY:
        return QStringLiteral(": порт занят другой программой");
    case EBADF:
        return QStringLiteral(": порт уже закрыт");
    default:
        break;
    }
    // -1 is the constructor's default for an unknown number. It gives no clause at all; any other
    // unlisted errno gives " (системная ошибка N)".
    if (systemError == -1)
        return {};
    return QStringLiteral(" (системная ошибка %1)").arg(systemError);
}

// AccessDenied reads here as another program holding the port. For an open port's read or write,
// deviceGone takes the same number as a removed device, and that text wins when the port is named.
QString windowsReasonOf(int systemError)
{
    switch (systemError) {
    case WindowsError::FileNotFound:
    case WindowsError::PathNotFound:
        return QStringLiteral(": такого порта нет или адаптер отключён (проверьте кабель и "
                              "адаптер)");
    case WindowsError::AccessDenied:
        return QStringLiteral(": порт занят другой программой");
    case WindowsError::InvalidHandle:
        return QStringLiteral(": порт уже закрыт");
    case WindowsError::NotReady:
        return QStringLiteral(": устройство не готово (адаптер отключён или не отвечает)");
    case WindowsError::BrokenPipe:
        return QStringLiteral(": линия закрыта на другом конце");
    case WindowsError::BadCommand:
        return QStringLiteral(": адаптер не принимает команды порта (он отключён или его драйвер "
                              "не отвечает)");
    case WindowsError::GenFailure:
        return QStringLiteral(": устройство не работает (сбой адаптера или его драйвера)");
    case WindowsError::InvalidParameter:
        return QStringLiteral(": порт не принимает такие настройки (например, выбранную "
                              "скорость)");
    case WindowsError::SemTimeout:
        return QStringLiteral(": истекло время ожидания (адаптер или прибор не принимает "
                              "данные)");
    case WindowsError::OperationAborted:
        return QStringLiteral(": операция прервана (адаптер отключён или порт закрыт)");
    case WindowsError::DeviceNotConnected:
    case WindowsError::DeviceRemoved:
        return QStringLiteral(": устройство отключено (адаптер вынут)");
    default:
        break;
    }
    if (systemError == -1)
        return {};
    // For an unlisted number the system's own sentence is added, giving " (системная ошибка
    // Windows N: <text>)"; when the system has none, only the number is shown.
    const QString message = windowsMessageOf(systemError);
    if (message.isEmpty())
        return QStringLiteral(" (системная ошибка Windows %1)").arg(systemError);
    return QStringLiteral(" (системная ошибка Windows %1: %2)").arg(systemError).arg(message);
}

// Why, from the system's error number.
QString reasonOf(int systemError, Errors errors)
{
    // The error's own Errors value picks the table, not the platform the program runs on.
    return errors == Errors::Posix ? posixReasonOf(systemError) : windowsReasonOf(systemError);
}

QString russianLineOf(const EComPort &error)
{
    // port is "порт <name>" for the middle of a sentence, or "COM-порт" when no name was set on
    // the error.
    const QString name = QString::fromStdString(error.port());
    // "порт /dev/ttyUSB0", or the general word when the port is not known.
    const QString port =
        name.isEmpty() ? QStringLiteral("COM-порт") : QStringLiteral("порт ") + name;
    const QString reason = reasonOf(error.winCode(), error.errors());
    switch (error.code()) {
    // NotOpen starts its sentence, hence the capitalised "Порт"; the reason clause is not used
    // here.
    case EComPort::NotOpen:
        return (name.isEmpty() ? QStringLiteral("COM-порт") : QStringLiteral("Порт ") + name) +
               QStringLiteral(
                   " закрыт: связь с прибором завершена или потеряна. Подключитесь заново.");
    case EComPort::OpenFailed:
        return QStringLiteral("Не удалось открыть ") + port + reason + u'.';
    case EComPort::WriteFailed:
    case EComPort::ReadFailed:
    case EComPort::PurgeFailed:
    case EComPort::ClearErrorFailed: // the query after each read
        // The wording for a vanished device or a broken line is used only when the port is named,
        // because both sentences start with the name. Otherwise the general "прерван" sentence
        // carries the reason clause.
        if (!name.isEmpty() && deviceGone(error.winCode(), error.errors()))
            return QStringLiteral("Порт ") + name +
                   QStringLiteral(" исчез: адаптер отключён или кабель вынут. Проверьте "
                                  "подключение и подключитесь заново.");
        if (!name.isEmpty() && lineBroken(error.winCode(), error.errors()))
            return QStringLiteral("Порт ") + name +
                   QStringLiteral(" не отвечает: ошибка ввода-вывода, линия оборвана. Проверьте "
                                  "кабель и адаптер и подключитесь заново.");
        return QStringLiteral("Обмен с прибором через ") + port + QStringLiteral(" прерван") +
               reason + QStringLiteral(". Подключитесь заново.");
    // The configuration steps fall through to the general "Не удалось настроить" line below, as
    // does any Code the switch does not list.
    case EComPort::SetStateFailed:
    case EComPort::SetTimeoutsFailed:
    case EComPort::SetupFailed:
    case EComPort::ModemStatusFailed:
        break;
    }
    return QStringLiteral("Не удалось настроить ") + port + reason +
           QStringLiteral(". Подключитесь заново.");
}

QString russianLineOf(const ProfileWriteError &error)
{
    const QString start = QStringLiteral("Не удалось сохранить файл настроек: ");
    // The folder is named rather than the file in most cases: the absolute path of the folder
    // holding the file, with native separators.
    const QString folder = QDir::toNativeSeparators(QFileInfo(error.path()).absolutePath());
    // 0 means no system number was recorded. The errno cases are compiled only outside Windows; on
    // Windows every nonzero number gets the general line with its number.
    switch (error.systemError()) {
    case 0:
        // Nothing is known beyond the refusal itself.
        return start + QStringLiteral("нет места на диске, нет прав на запись в его папку или "
                                      "значение нельзя сохранить в файле.");
#ifndef _WIN32
    case EACCES:
    case EPERM:
        return start + QStringLiteral("нет прав на запись в ") + folder +
               QStringLiteral(" или в сам файл. Проверьте права доступа.");
    case EROFS:
        return start + QStringLiteral("папка ") + folder +
               QStringLiteral(" только для чтения (диск подключён без записи).");
    case ENOSPC:
    case EDQUOT:
        return start + QStringLiteral("нет места на диске в ") + folder +
               QStringLiteral(". Освободите место и повторите.");
    case EISDIR:
        // Here the file's own path is named, since the folder exists and it is the file's path
        // that is a directory.
        return start + QStringLiteral("на месте файла ") + error.path() +
               QStringLiteral(" папка. Переименуйте или удалите её.");
    case ENOENT:
    case ENOTDIR:
        return start + QStringLiteral("папки ") + folder + QStringLiteral(" нет.");
    case EIO:
        return start + QStringLiteral("ошибка ввода-вывода при записи в ") + folder +
               QStringLiteral(". Проверьте диск.");
#endif
    default:
        break;
    }
    return start + QStringLiteral("запись в ") + folder +
           QStringLiteral(" не удалась (системная ошибка %1).").arg(error.systemError());
}

} // namespace

namespace FailureText {

QStringList linesOf(const std::exception &error)
{
    QStringList lines{QString::fromUtf8(error.what())};
    // A ProfileWriteError that carries its own reason text shows that instead of the built line.
    // Any other exception yields its what() line alone.
    if (const auto *port = dynamic_cast<const EComPort *>(&error))
        lines << russianLineOf(*port);
    else if (const auto *file = dynamic_cast<const ProfileWriteError *>(&error))
        lines << (!file->reason().isEmpty() ? file->reason() : russianLineOf(*file));
    return lines;
}

QString of(const std::exception &error)
{
    // For example "WriteFile function failed (Error: 5)" followed by its Russian line on the next
    // line.
    return linesOf(error).join(u'\n');
}

QStringList unknownLines()
{
    // The same shape linesOf returns, a heading and then advice, for a catch that has no
    // std::exception to read.
    return {QStringLiteral("Неизвестная ошибка"),
            QStringLiteral("Операция прервана непредвиденной ошибкой. Проверьте соединение с "
                           "прибором и повторите операцию.")};
}

QString lineLost(const QString &port, int systemError, EComPort::Errors errors)
{
    QString why;
    // For example "/dev/ttyUSB0" with ENODEV under Posix ends in "(устройство отключено)", EIO
    // ends in "(линия оборвана)", and a number neither set knows ends in "(системная ошибка N)".
    if (deviceGone(systemError, errors))
        why = QStringLiteral("устройство отключено");
    else if (lineBroken(systemError, errors))
        why = QStringLiteral("линия оборвана");
    else
        why = QStringLiteral("системная ошибка %1").arg(systemError);
    return QStringLiteral("Связь с прибором потеряна: порт ") + port +
           QStringLiteral(" недоступен (") + why + u')';
}

} // namespace FailureText
