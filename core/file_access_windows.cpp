#include "file_access.h"

#include <QDir>

#include <algorithm>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The path as the wide-character calls take it: absolute, with native separators, and with the
// \\?\ prefix that lifts the limit of 260 characters (MAX_PATH) and the name rules of the shell.
std::wstring LongPath(const QString &path)
{
    QString native = QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
    if (native.startsWith(u"\\\\?\\") || native.startsWith(u"\\\\.\\"))
        ; // already a long or a device path
    else if (native.startsWith(u"\\\\"))
        native = u"\\\\?\\UNC\\"_qs + native.mid(2);
    else
        native = u"\\\\?\\"_qs + native;
    return native.toStdWString();
}

// The system's own message for `code`, in the user's language.
QString SystemMessage(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString message
        = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString::number(code);
    ::LocalFree(buffer);
    // Messages end with a full stop; the window's texts add their own punctuation.
    if (message.endsWith(u'.'))
        message.chop(1);
    return message;
}

FileError ProblemOfCode(DWORD code, QString &systemReason)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
        return FileError::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return FileError::NoPermission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return FileError::InUse;
    case ERROR_FILENAME_EXCED_RANGE:
        return FileError::NameTooLong;
    case ERROR_CANT_RESOLVE_FILENAME:
        return FileError::LinkLoop;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return FileError::OutOfMemory;
    default:
        systemReason = SystemMessage(code);
        return FileError::Other;
    }
}

// Whether a name in the path is longer than any file system of Windows allows (255 units): the
// system then says only that the path was not found or is invalid.
bool HasTooLongName(const QString &path)
{
    const QStringList names = QDir::toNativeSeparators(path).split(u'\\', Qt::SkipEmptyParts);
    return std::any_of(names.cbegin(), names.cend(), [](const QString &name) { return name.size() > 255; });
}

qint64 Combined(DWORD high, DWORD low)
{
    return qint64((quint64(high) << 32) | low);
}

} // namespace

struct ReadOnlyFile::Handle
{
    HANDLE file = INVALID_HANDLE_VALUE;
    qint64 size = 0;
    ~Handle()
    {
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
    }
};

ReadOnlyFile::ReadOnlyFile() : m_handle(std::make_unique<Handle>()) { }
ReadOnlyFile::~ReadOnlyFile() = default;

FileError ReadOnlyFile::Open(const QString &path, QString &systemReason)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return FileError::NotFound;
    // Others may go on reading, writing, renaming or deleting the file meanwhile, as they could
    // on other systems: the stamps tell a changed file. Backup semantics open a folder too, so
    // that it is told apart from a file the user may not read.
    const HANDLE file = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (HasTooLongName(path))
            return FileError::NameTooLong;
        return ProblemOfCode(code, systemReason);
    }
    m_handle->file = file;

    switch (::GetFileType(file)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_PIPE:
        return FileError::IsFifo;
    case FILE_TYPE_CHAR:
        return FileError::IsDevice;
    default:
        return FileError::NotRegularFile;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info))
        return ProblemOfCode(::GetLastError(), systemReason);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return FileError::IsDirectory;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return FileError::IsDevice;
    m_handle->size = Combined(info.nFileSizeHigh, info.nFileSizeLow);
    return FileError::None;
}

FileStamp ReadOnlyFile::Stamp() const
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_handle->file, &info))
        return {0, 0, -1, 0, 0};
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = quint64(Combined(info.nFileIndexHigh, info.nFileIndexLow));
    stamp.size = Combined(info.nFileSizeHigh, info.nFileSizeLow);
    stamp.modified = Combined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    // The time of the last change of any kind, attributes too, where the file system keeps one.
    FILE_BASIC_INFO basic;
    if (::GetFileInformationByHandleEx(m_handle->file, FileBasicInfo, &basic, sizeof basic))
        stamp.changed = basic.ChangeTime.QuadPart;
    return stamp;
}

qint64 ReadOnlyFile::Size() const
{
    return m_handle->size;
}

qint64 ReadOnlyFile::ReadAt(qint64 offset, char *buffer, qint64 size, FileError &error, QString &systemReason)
{
    // A read at an offset of its own, as pread does: the threads of a read share the handle.
    OVERLAPPED at = {};
    at.Offset = DWORD(quint64(offset) & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(quint64(offset) >> 32);
    DWORD got = 0;
    const DWORD asked = DWORD(std::min<qint64>(size, qint64(1) << 30));
    if (::ReadFile(m_handle->file, buffer, asked, &got, &at))
        return got;
    const DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF)
        return 0;
    error = code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY ? FileError::OutOfMemory
                                                                         : FileError::ReadError;
    systemReason = SystemMessage(code);
    return -1;
}
