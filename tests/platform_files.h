#pragma once

// Files of kinds that only some systems have, and what another program does to a file, made the
// system's own way for the tests. Where a system lacks the kind, the maker returns false and the
// test skips with the reason beside it.

#include <QDir>
#include <QFile>
#include <QString>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

#include <QDateTime>
#include <QFileInfo>

#include <tuple>

namespace PlatformFiles {

#ifdef Q_OS_WIN
inline constexpr char NoFifo[] = "Windows has no FIFO in its file system";
inline constexpr char NoSocket[] = "Windows has no socket in its file system";
inline constexpr char NoDev[] = "Windows has no /dev";
inline constexpr char NoLinkLoop[]
    = "QFile::link makes a shortcut (.lnk) on Windows, which no file call follows";
inline constexpr char NoUnreadable[] = "Windows takes no right to read away through the file's permissions";
inline constexpr char NoMount[] = "a process cannot mount a small file system of its own on Windows";
inline constexpr char NoReadOnlyFolder[] = "Windows lets files be made in a folder marked read-only";
#endif

// A FIFO at `path`.
inline bool MakeFifo([[maybe_unused]] const QString &path)
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
}

// A socket bound at `path`, closed when it goes.
class BoundSocket
{
public:
    explicit BoundSocket([[maybe_unused]] const QString &path)
    {
#ifndef Q_OS_WIN
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (m_fd < 0 || size_t(name.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
#endif
    }
    ~BoundSocket()
    {
#ifndef Q_OS_WIN
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    BoundSocket(const BoundSocket &) = delete;
    BoundSocket &operator=(const BoundSocket &) = delete;
    bool IsBound() const
    {
        return m_bound;
    }

private:
    [[maybe_unused]] int m_fd = -1;
    bool m_bound = false;
};

// Whether file permissions bind this process (root reads any file).
inline bool PermissionsBind()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() != 0;
#endif
}

// Replaces `to` by `from` under its name in one step, as a program that rewrites a file safely
// does. Windows refuses while another program has `to` open.
inline bool RenameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    const QString nativeFrom = QDir::toNativeSeparators(from);
    const QString nativeTo = QDir::toNativeSeparators(to);
    return ::MoveFileExW(reinterpret_cast<const wchar_t *>(nativeFrom.utf16()),
        reinterpret_cast<const wchar_t *>(nativeTo.utf16()), MOVEFILE_REPLACE_EXISTING);
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// Limits the size of the files this process writes while it lives: a write past it fails, or
// the system sends SIGXFSZ, which the program must not die of. Not on Windows: IsSet() is false.
class FileSizeLimit
{
public:
    explicit FileSizeLimit([[maybe_unused]] qint64 bytes)
    {
#ifndef Q_OS_WIN
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = rlim_t(bytes);
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
#endif
    }
    ~FileSizeLimit()
    {
#ifndef Q_OS_WIN
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
#endif
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool IsSet() const
    {
        return m_set;
    }

private:
#ifndef Q_OS_WIN
    rlimit m_saved{};
#endif
    bool m_set = false;
};

// Holds `path` open as another program would: for writing, letting others read (an editor), or
// letting no one in at all. Only Windows lets a program lock others out: elsewhere IsHeld() is
// false.
class HeldFile
{
public:
    HeldFile([[maybe_unused]] const QString &path, [[maybe_unused]] bool othersMayRead)
    {
#ifdef Q_OS_WIN
        m_handle = ::CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
            GENERIC_WRITE, othersMayRead ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
            nullptr);
#endif
    }
    ~HeldFile()
    {
#ifdef Q_OS_WIN
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
#endif
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    bool IsHeld() const
    {
#ifdef Q_OS_WIN
        return m_handle != INVALID_HANDLE_VALUE;
#else
        return false;
#endif
    }

private:
#ifdef Q_OS_WIN
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#endif
};

// What tells whether the thing at a path is still the one that was there: the inode, the kind
// and the device numbers where the system has them; elsewhere whether it is there, its size,
// its time and its attributes.
struct Identity
{
    bool exists = false;
    quint64 id = 0;
    quint64 kind = 0;
    quint64 device = 0;
    qint64 size = 0;
    QDateTime modified;

    friend bool operator==(const Identity &a, const Identity &b)
    {
        return std::tie(a.exists, a.id, a.kind, a.device, a.size, a.modified)
            == std::tie(b.exists, b.id, b.kind, b.device, b.size, b.modified);
    }
};

// The identity of what is at `path` itself, a link not followed.
inline Identity IdentityOf(const QString &path)
{
    Identity identity;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    identity.exists = info.exists() || info.isSymLink();
    if (identity.exists) {
        identity.kind = quint64(info.permissions()) << 1 | (info.isSymLink() ? 1 : 0);
        identity.size = info.size();
        identity.modified = info.lastModified();
    }
#else
    struct stat info
    {
    };
    identity.exists = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    if (identity.exists) {
        identity.id = info.st_ino;
        identity.kind = info.st_mode;
        identity.device = info.st_rdev;
    }
#endif
    return identity;
}

} // namespace PlatformFiles
