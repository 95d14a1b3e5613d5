/*
 * Reads a regular file through POSIX descriptors. Open obtains the descriptor, checks its type and
 * keeps its size; Stamp and ReadAt then work on that descriptor, not on the path. System errors
 * become FileError values, and the handle closes the descriptor when it is destroyed.
 */
#include "file_access.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fills systemReason only in the default case; the named errors leave it as it was.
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

// Called once S_ISREG has failed, so the last return covers the remaining kinds.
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
    // -1 means nothing is open, so the destructor has nothing to close.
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
    // The system call ends the name at the first NUL, so a path holding one would open a
    // different, shorter name.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return FileError::NotFound;
    // O_NONBLOCK: opening a FIFO must not wait for a writer. The type is checked on the open
    // descriptor itself, so the path cannot be swapped for something else in between.
    const QByteArray name = QFile::encodeName(path);
    int fd;
    // A signal can interrupt the open before it finishes; it is then simply repeated.
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return ProblemOfErrno(errno, systemReason);
    // Stored before the checks below, so that a refused file is still closed by the handle.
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
    // Size -1 marks a stamp that could not be taken; no regular file has it.
    if (::fstat(m_handle->fd, &info) != 0)
        return {0, 0, -1, 0, 0};
    // One number per time: 2 s and 5 ns give 2000000005.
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
        // pread takes its offset as an argument and leaves the descriptor's position alone, so
        // concurrent reads need no lock here.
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
