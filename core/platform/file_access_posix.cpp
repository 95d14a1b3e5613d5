#include "core/platform/file_access.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <utility>

#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#endif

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
    case EROFS:
        return FileError::ReadOnlyFileSystem;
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
        return FileError::NoPermission;
    case EROFS:
        return FileError::ReadOnlyFileSystem;
    case EFBIG:
        return FileError::FileTooLarge;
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

// A file of the kernel's own (/proc, /sys and the like): its size says nothing of what a read
// gives, and it cannot be replaced.
bool IsKernelFile(int fd)
{
#ifdef __linux__
    struct statfs info;
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
#else
    Q_UNUSED(fd);
    return false;
#endif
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
    if (IsKernelFile(fd))
        return FileError::NotRegularFile;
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

namespace {

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray Joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Where a file written at `path` lands, links followed as the system follows them: a link's
// relative target is taken from the link's own folder with that folder's links and «..»
// resolved, and a dangling link names the file to make. 0 and the absolute path, or an errno.
int ResolvedPath(QByteArray path, QByteArray &resolved)
{
    for (int depth = 0; depth < 40; ++depth) {
        char *real = ::realpath(FolderOf(path).constData(), nullptr);
        if (!real)
            return errno;
        const QByteArray folder(real);
        std::free(real);
        const QByteArray joined = Joined(folder, NameOf(path));
        struct stat info;
        if (::lstat(joined.constData(), &info) != 0) {
            if (errno != ENOENT)
                return errno;
            resolved = joined;
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            resolved = joined;
            return 0;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(joined.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return errno;
        if (length >= target.size())
            return ENAMETOOLONG;
        target.truncate(length);
        path = target.startsWith('/') ? target : Joined(folder, target);
    }
    return ELOOP;
}

// Whether the folder is sticky and neither it nor `info`'s file is this user's: such a file may
// be written but not replaced.
bool IsOthersInStickyFolder(const QByteArray &folder, const struct stat &info)
{
    struct stat folderInfo;
    if (::stat(folder.constData(), &folderInfo) != 0 || !(folderInfo.st_mode & S_ISVTX))
        return false;
    const uid_t user = ::geteuid();
    return user != 0 && info.st_uid != user && folderInfo.st_uid != user;
}

// The old file's extended attributes (ACLs among them) on the new one, each where the system
// lets this user set it; what may not be copied is left behind rather than failing the save.
void CopyExtendedAttributes(const QByteArray &from, int to)
{
#ifdef __linux__
    const ssize_t size = ::listxattr(from.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, Qt::Uninitialized);
    const ssize_t listed = ::listxattr(from.constData(), names.data(), size_t(names.size()));
    if (listed <= 0)
        return;
    names.truncate(listed);
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t valueSize = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (valueSize < 0)
            continue;
        QByteArray value(qMax<ssize_t>(valueSize, 1), Qt::Uninitialized);
        const ssize_t got
            = ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        if (got >= 0)
            ::fsetxattr(to, name.constData(), value.constData(), size_t(got), 0);
    }
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

// The folder's entry of the new name reaches the disk too. Its failure is not the save's:
// the file is in place by then.
void SyncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The name a whole new file has for the moment between linkat and rename.
constexpr char NamedWholePrefix[] = ".slovar-whole-";

QByteArray TemporaryName(const QByteArray &folder, const char *prefix = ".slovar-")
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = Joined(folder, prefix);
    for (int i = 0; i < 10; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
    return name;
}

// A kill between linkat and rename leaves a whole copy under a NamedWholePrefix name; the next
// save in the folder removes those of this user's. Another save's own is there for a moment
// only, and were it removed, that save would fail and leave its old file whole.
void RemoveLeftWholeCopies(const QByteArray &folder)
{
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return;
    const uid_t user = ::geteuid();
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        if (!name.startsWith(NamedWholePrefix) || name.size() != qsizetype(sizeof NamedWholePrefix) - 1 + 10)
            continue;
        struct stat info;
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(info.st_mode) && info.st_uid == user && info.st_nlink == 1)
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

} // namespace

struct ReplacingFile::Handle
{
    int fd = -1;
    bool unnamed = false; // made with O_TMPFILE: it has no name until Commit gives it one
    QByteArray temporary; // the new file's name until it is put in place
    QByteArray final;
    QByteArray folder;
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
    Handle &h = *m_handle;
    const QByteArray given = QFile::encodeName(path);

    // What the name leads to now, links followed by the system itself: anything but a file
    // (/dev/stdout's pipe or terminal as much as a FIFO) is refused before a link is read.
    struct stat info;
    if (::stat(given.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return ProblemOfMode(info.st_mode);
    if (const int error = ResolvedPath(given, h.final); error != 0)
        return WriteProblemOfErrno(error, systemReason);
    h.folder = FolderOf(h.final);

    if (::stat(h.final.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return ProblemOfMode(info.st_mode);
        // A file that may not be written is not replaced either.
        if (::faccessat(AT_FDCWD, h.final.constData(), W_OK, AT_EACCESS) != 0)
            return WriteProblemOfErrno(errno, systemReason);
        if (IsOthersInStickyFolder(h.folder, info))
            return FileError::NotOwnerInStickyFolder;
        h.replaces = true;
        h.mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return WriteProblemOfErrno(errno, systemReason);
    }
    {
        struct stat folderInfo;
        const int fd = ::open(h.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            const bool kernel = IsKernelFile(fd);
            ::close(fd);
            if (kernel)
                return FileError::NotRegularFile;
        } else if (::stat(h.folder.constData(), &folderInfo) != 0) {
            return WriteProblemOfErrno(errno, systemReason);
        }
    }
    // Why a new file cannot be made in the folder: the folder's rights, not the file's.
    const auto folderProblem = [&](int error) {
        return error == EACCES || error == EPERM ? FileError::FolderNoPermission
                                                 : WriteProblemOfErrno(error, systemReason);
    };

    // Until it replaces a file, only this user may read it; a new file gets the usual rights.
    const mode_t rights = h.replaces ? 0600 : 0666;
#ifdef O_TMPFILE
    const int unnamed = ::open(h.folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, rights);
    if (unnamed >= 0) {
        h.fd = unnamed;
        h.unnamed = true;
        RemoveLeftWholeCopies(h.folder);
        return FileError::None;
    }
    // A file system without unnamed files (or an older kernel) gets a named one instead.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return folderProblem(errno);
#endif
    // Beside it, under a short name of its own: any name that fits the folder can be saved.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray name = TemporaryName(h.folder);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, rights);
        if (fd >= 0) {
            h.fd = fd;
            h.temporary = name;
            return FileError::None;
        }
        if (errno != EEXIST && errno != EINTR)
            return folderProblem(errno);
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
    if (h.replaces) {
        ::fchmod(h.fd, h.mode); // the rights it replaces, where this user may give them
        // After the mode: an access ACL sets the mode's group bits as it is set.
        CopyExtendedAttributes(h.final, h.fd);
    }
    // The data reaches the disk before the name does: a full disk may only tell now.
    if (::fsync(h.fd) != 0 && errno != EINVAL)
        return WriteProblemOfErrno(errno, systemReason);
#ifdef O_TMPFILE
    if (h.unnamed) {
        // Named only now that it is whole, then put in place: a kill in between is the only
        // time a name of it could be left, so that moment is kept short. The old file held
        // open, the system frees its blocks when it is closed, not within the rename.
        const int old
            = h.replaces ? ::open(h.final.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY) : -1;
        const auto closeOld = qScopeGuard([old] {
            if (old >= 0)
                ::close(old);
        });
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(h.fd);
        for (int attempt = 0; attempt < 64 && h.temporary.isEmpty(); ++attempt) {
            const QByteArray name = TemporaryName(h.folder, NamedWholePrefix);
            int linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) // no /proc: the way that needs a privilege
                linked = ::linkat(h.fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
            if (linked == 0) {
                h.temporary = name;
            } else if (errno != EEXIST) {
                return WriteProblemOfErrno(errno, systemReason);
            }
        }
        if (h.temporary.isEmpty())
            return WriteProblemOfErrno(EEXIST, systemReason);
        // Put in place at once: closing it waits until after, the data being on the disk.
        if (::rename(h.temporary.constData(), h.final.constData()) != 0)
            return WriteProblemOfErrno(errno, systemReason);
        h.temporary.clear();
        ::close(std::exchange(h.fd, -1));
        SyncFolder(h.folder);
        return FileError::None;
    }
#endif
    const int fd = std::exchange(h.fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        return WriteProblemOfErrno(errno, systemReason);
    if (::rename(h.temporary.constData(), h.final.constData()) != 0)
        return WriteProblemOfErrno(errno, systemReason);
    h.temporary.clear();
    SyncFolder(h.folder);
    return FileError::None;
}
