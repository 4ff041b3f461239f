#include "logfile.h"

#include "config/cp1251.h"

#include <QFile>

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

bool LogFile::append(const QString &message, QString *why) noexcept
{
    try {
        const QByteArray line =
            message.isEmpty() ? QByteArray() : formatLine(QDateTime::currentDateTime(), message);
        int error = reopenIfGone();
        if (error == 0)
            error = appendWhole(m_fd, line);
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
