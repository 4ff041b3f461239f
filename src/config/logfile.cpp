#include "logfile.h"

#include "config/cp1251.h"

#include <QFile>

#include <optional>

#ifdef Q_OS_WIN

#include <QDir>

#include <windows.h>

namespace {

// One WriteFile of the whole line at the file's end (the handle appends only). 0, or the
// system's error number.
int appendWhole(void *handle, const QByteArray &line)
{
    if (line.isEmpty())
        return 0;
    DWORD written = 0;
    if (!::WriteFile(handle, line.constData(), DWORD(line.size()), &written, nullptr))
        return int(::GetLastError());
    return written == DWORD(line.size()) ? 0 : int(ERROR_DISK_FULL);
}

struct FileIdentity
{
    quint32 volume = 0;
    quint64 index = 0;
};

std::optional<FileIdentity> identityOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

// The identity of the file at the path now; nothing when none is there or it cannot be looked
// at. Opened for its attributes alone, every kind of sharing allowed: the look disturbs nobody.
std::optional<FileIdentity> identityAt(const std::wstring &path)
{
    const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileIdentity> identity = identityOf(handle);
    ::CloseHandle(handle);
    return identity;
}

} // namespace

LogFile::LogFile(QString path)
    : m_path(std::move(path)), m_nativePath(QDir::toNativeSeparators(m_path).toStdWString())
{
}

LogFile::~LogFile()
{
    close();
}

void LogFile::close() noexcept
{
    if (m_handle)
        ::CloseHandle(m_handle);
    m_handle = nullptr;
}

int LogFile::reopenIfGone()
{
    // A moved or removed file would go on taking lines nobody looks for: the path is what the
    // operator opens, so the path's file is the one written.
    if (m_handle) {
        const std::optional<FileIdentity> atPath = identityAt(m_nativePath);
        if (!atPath || atPath->volume != m_volume || atPath->index != m_fileIndex)
            close();
    }
    if (m_handle)
        return 0;
    const DWORD attributes = ::GetFileAttributesW(m_nativePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return int(ERROR_DIRECTORY);
    // Appending only: every write goes to the end as it is then, so lines of another writer
    // are never overwritten. Shared for reading (Notepad), writing (another instance) and
    // deletion (the file may be moved away while we hold it).
    const HANDLE handle = ::CreateFileW(m_nativePath.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return int(::GetLastError());
    // A device name or a pipe at the path opens as well; only a file on a disk is a log.
    const std::optional<FileIdentity> opened = identityOf(handle);
    if (::GetFileType(handle) != FILE_TYPE_DISK || !opened) {
        ::CloseHandle(handle);
        return kNotRegularFile;
    }
    m_handle = handle;
    m_volume = opened->volume;
    m_fileIndex = opened->index;
    return 0;
}

// Why a line could not be written, in the operator's words.
QString LogFile::reasonOf(int error)
{
    switch (error) {
    case kNotRegularFile:
        return QStringLiteral("это не обычный файл (канал или устройство)");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return QStringLiteral("нет места на диске");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("нет прав на запись в файл или его папку");
    case ERROR_WRITE_PROTECT:
        return QStringLiteral("диск только для чтения");
    case ERROR_DIRECTORY:
        return QStringLiteral("на месте файла папка");
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return QStringLiteral("папки файла нет");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("файл занят другой программой");
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return QStringLiteral("ошибка ввода-вывода, проверьте диск");
    default:
        return QStringLiteral("системная ошибка %1").arg(error);
    }
}

#else

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes the line at the file's end whole or not at all: a full disk must not leave half a
// line that the next one would run on from. 0, or the error number.
int appendWhole(int fd, const QByteArray &line)
{
    qsizetype written = 0;
    int error = 0;
    while (written < line.size()) {
        const ssize_t n =
            ::write(fd, line.constData() + written, static_cast<size_t>(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        written += n;
    }
    if (error != 0 && written > 0) {
        // Appending left the offset at the end of what was written, the line's start `written`
        // bytes before it; a line another writer appended since stays.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        struct stat status
        {
        };
        if (end >= written && ::fstat(fd, &status) == 0 && status.st_size == end &&
            ::ftruncate(fd, end - written) != 0)
            error = errno;
    }
    return error;
}

} // namespace

LogFile::LogFile(QString path) : m_path(std::move(path)), m_encodedPath(QFile::encodeName(m_path))
{
}

LogFile::~LogFile()
{
    close();
}

void LogFile::close() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int LogFile::reopenIfGone()
{
    // A moved or removed file would go on taking lines nobody looks for: the path is what the
    // operator opens, so the path's file is the one written.
    struct stat atPath
    {
    };
    if (m_fd >= 0 && (::stat(m_encodedPath.constData(), &atPath) != 0 ||
                      atPath.st_dev != m_device || atPath.st_ino != m_inode))
        close();
    if (m_fd >= 0)
        return 0;
    // The change lines hold what was typed, passwords included: a log we create is the
    // owner's alone, from its first byte; one that is there keeps its mode. O_APPEND puts
    // every write at the end as it is then, so lines of another writer are never overwritten.
    // Without waiting: a FIFO put at the path would hold the open until a reader came (and
    // the retry after a signal would swallow the program's end). Only a regular file is a log.
    // Looked at before the open as well: opening a terminal device would change its lines
    // (DTR) even though the file is refused at once.
    struct stat before
    {
    };
    if (::stat(m_encodedPath.constData(), &before) == 0 && !S_ISREG(before.st_mode))
        return S_ISDIR(before.st_mode) ? EISDIR : kNotRegularFile;
    int fd;
    do {
        fd = ::open(m_encodedPath.constData(),
                    O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A FIFO made at the path since the look (one nobody reads refuses a writer that does
        // not wait) or a device that is not there: no regular file either way.
        const int error = errno;
        return error == ENXIO ? kNotRegularFile : error;
    }
    struct stat opened
    {
    };
    int error = 0;
    if (::fstat(fd, &opened) != 0)
        error = errno;
    else if (!S_ISREG(opened.st_mode))
        error = kNotRegularFile; // put at the path since the look
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno; // lines are written waiting, whole
    if (error != 0) {
        ::close(fd);
        return error;
    }
    m_fd = fd;
    m_device = opened.st_dev;
    m_inode = opened.st_ino;
    return 0;
}

// Why a line could not be written, in the operator's words.
QString LogFile::reasonOf(int error)
{
    switch (error) {
    case kNotRegularFile:
        return QStringLiteral("это не обычный файл (канал, устройство или сокет)");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("нет места на диске");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в файл или его папку");
    case EROFS:
        return QStringLiteral("диск только для чтения");
    case EISDIR:
        return QStringLiteral("на месте файла папка");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("папки файла нет");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода, проверьте диск");
    default:
        return QStringLiteral("системная ошибка %1").arg(error);
    }
}

#endif

bool LogFile::append(const QString &message, QString *why) noexcept
{
    try {
        const QByteArray line =
            message.isEmpty() ? QByteArray() : formatLine(QDateTime::currentDateTime(), message);
        int error = reopenIfGone();
#ifdef Q_OS_WIN
        if (error == 0)
            error = appendWhole(m_handle, line);
#else
        if (error == 0)
            error = appendWhole(m_fd, line);
#endif
        if (error != 0) {
            // Opened afresh at the next line: the cause (a full disk, a folder made read-only)
            // may be gone by then.
            close();
            if (why)
                *why = reasonOf(error);
            return false;
        }
        return true;
    } catch (...) {
        // The log never disturbs its caller, not even when memory runs out.
        return false;
    }
}

QByteArray LogFile::formatLine(const QDateTime &stamp, const QString &message)
{
    const QString text = stamp.toString(QStringLiteral("dd.MM.yy hh:mm:ss:zzz")) + u'\t' + message +
                         QStringLiteral("\r\n");
    return Cp1251::fromUnicode(text);
}

QString LogFile::removeCrLfPairs(QString message)
{
    // Repeated until none is left: deleting one pair can join a CR and an LF into a new one.
    qsizetype at;
    while ((at = message.indexOf(QStringLiteral("\r\n"))) >= 0)
        message.remove(at, 2);
    return message;
}
