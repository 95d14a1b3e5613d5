#include "core/platform/file_access.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileError ProblemOfErrno(int error, QString &systemReason)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EACCES:
    case EPERM:
        return FileError::NoPermission;
    case EISDIR:
        return FileError::IsDirectory;
    case ENXIO: // what open() says for a socket
        return FileError::NotRegularFile;
    case ELOOP:
        return FileError::LinkLoop;
    case ENAMETOOLONG:
        return FileError::NameTooLong;
    case ENOMEM:
        return FileError::OutOfMemory;
    case EIO:
        return FileError::ReadError;
    default:
        systemReason = QString::fromLocal8Bit(std::strerror(error));
        return FileError::Other;
    }
}

// What the system said when a file could not be written, made or put in place.
FileError WriteProblemOfErrno(int error, QString &systemReason)
{
    switch (error) {
    case ENOSPC: // no room, or no inode, left
    case EDQUOT:
        return FileError::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError::NoPermission;
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EISDIR:
        return FileError::IsDirectory;
    case ENAMETOOLONG:
        return FileError::NameTooLong;
    case ELOOP:
        return FileError::LinkLoop;
    case ENOMEM:
        return FileError::OutOfMemory;
    default:
        systemReason = QString::fromLocal8Bit(std::strerror(error));
        return FileError::WriteError;
    }
}

FileError ProblemOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return FileError::IsDirectory;
    if (S_ISFIFO(mode))
        return FileError::IsFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileError::IsDevice;
    if (S_ISSOCK(mode))
        return FileError::IsSocket;
    return FileError::NotRegularFile;
}

} // namespace

struct ReadOnlyFile::Handle
{
    int fd = -1;
    qint64 size = 0;
    ~Handle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

ReadOnlyFile::ReadOnlyFile() : m_handle(std::make_unique<Handle>()) { }
ReadOnlyFile::~ReadOnlyFile() = default;

FileError ReadOnlyFile::Open(const QString &path, QString &systemReason)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return FileError::NotFound;
    // O_NONBLOCK: opening a FIFO must not wait for a writer. The type is checked on the open
    // descriptor itself, so the path cannot be swapped for something else in between.
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return ProblemOfErrno(errno, systemReason);
    m_handle->fd = fd;

    struct stat info;
    if (::fstat(fd, &info) != 0)
        return ProblemOfErrno(errno, systemReason);
    if (!S_ISREG(info.st_mode))
        return ProblemOfMode(info.st_mode);
    m_handle->size = info.st_size;
    return FileError::None;
}

FileStamp ReadOnlyFile::Stamp() const
{
    struct stat info;
    if (::fstat(m_handle->fd, &info) != 0)
        return {0, 0, -1, 0, 0};
    const auto nanoseconds = [](const timespec &at) { return qint64(at.tv_sec) * 1000000000 + at.tv_nsec; };
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), nanoseconds(info.st_mtim),
        nanoseconds(info.st_ctim)};
}

qint64 ReadOnlyFile::Size() const
{
    return m_handle->size;
}

qint64 ReadOnlyFile::ReadAt(qint64 offset, char *buffer, qint64 size, FileError &error, QString &systemReason)
{
    for (;;) {
        const ssize_t got = ::pread(m_handle->fd, buffer, size_t(size), off_t(offset));
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        error = errno == EISDIR ? FileError::IsDirectory : FileError::ReadError;
        systemReason = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
}

struct ReplacingFile::Handle
{
    int fd = -1;
    QByteArray temporary; // the new file's name until it is put in place
    QByteArray final;
    bool replaces = false; // a file is there now
    mode_t mode = 0; // its permissions
    ~Handle()
    {
        if (fd >= 0)
            ::close(fd);
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
    }
};

ReplacingFile::ReplacingFile() : m_handle(std::make_unique<Handle>()) { }
ReplacingFile::~ReplacingFile() = default;

FileError ReplacingFile::Open(const QString &path, QString &systemReason)
{
    // Past a limit on a file's size a write then fails with EFBIG, like any other write error,
    // rather than the system ending the program.
    static std::once_flag ignored;
    std::call_once(ignored, [] { std::signal(SIGXFSZ, SIG_IGN); });

    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return FileError::NotFound;
    // The file a link leads to is the one replaced, as QSaveFile does it. A loop of links is
    // left to the system to report.
    QFileInfo target(path);
    int depth = 128;
    while (--depth > 0 && target.isSymLink())
        target.setFile(target.symLinkTarget());
    Handle &h = *m_handle;
    h.final = QFile::encodeName(depth > 0 ? target.filePath() : path);

    struct stat info;
    if (::stat(h.final.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return ProblemOfMode(info.st_mode);
        // A file that may not be written is not replaced either.
        if (::access(h.final.constData(), W_OK) != 0)
            return WriteProblemOfErrno(errno, systemReason);
        h.replaces = true;
        h.mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return WriteProblemOfErrno(errno, systemReason);
    }

    // Beside it, under a short name of its own: any name that fits the folder can be saved.
    const qsizetype slash = h.final.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".")
        : slash == 0                    ? QByteArray("/")
                                        : h.final.left(slash);
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 64; ++attempt) {
        QByteArray name = folder + "/.slovar-";
        for (int i = 0; i < 10; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
        // Until it replaces a file, only this user may read it; a new file gets the usual rights.
        const int fd = ::open(
            name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, h.replaces ? 0600 : 0666);
        if (fd >= 0) {
            h.fd = fd;
            h.temporary = name;
            return FileError::None;
        }
        if (errno != EEXIST && errno != EINTR)
            return WriteProblemOfErrno(errno, systemReason);
    }
    return WriteProblemOfErrno(EEXIST, systemReason);
}

FileError ReplacingFile::Write(QByteArrayView bytes, QString &systemReason)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(m_handle->fd, bytes.data(), size_t(bytes.size()));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return WriteProblemOfErrno(errno, systemReason);
        }
        bytes = bytes.sliced(written);
    }
    return FileError::None;
}

FileError ReplacingFile::Commit(QString &systemReason)
{
    Handle &h = *m_handle;
    if (h.replaces)
        ::fchmod(h.fd, h.mode); // the rights it replaces, where this user may give them
    // The data reaches the disk before the name does: a full disk may only tell now.
    if (::fsync(h.fd) != 0 && errno != EINVAL)
        return WriteProblemOfErrno(errno, systemReason);
    const int fd = std::exchange(h.fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        return WriteProblemOfErrno(errno, systemReason);
    if (::rename(h.temporary.constData(), h.final.constData()) != 0)
        return WriteProblemOfErrno(errno, systemReason);
    h.temporary.clear();
    return FileError::None;
}
