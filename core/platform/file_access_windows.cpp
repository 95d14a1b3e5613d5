#include "core/platform/file_access.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <iterator>
#include <utility>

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

// What the system said when a file could not be written, made or put in place: what reading
// meets too reads the same; the rest is a write error in the system's words.
FileError WriteProblemOfCode(DWORD code, QString &systemReason)
{
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileError::DiskFull;
    case ERROR_WRITE_PROTECT:
        return FileError::ReadOnlyFileSystem;
    case ERROR_FILE_TOO_LARGE:
        return FileError::FileTooLarge;
    default:
        break;
    }
    const FileError error = ProblemOfCode(code, systemReason);
    return error == FileError::Other ? FileError::WriteError : error;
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

struct ReplacingFile::Handle
{
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring temporary; // the new file's name until it is put in place
    std::wstring final;
    bool replaces = false; // a file is there now
    ~Handle()
    {
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        if (!temporary.empty())
            ::DeleteFileW(temporary.c_str());
    }
};

ReplacingFile::ReplacingFile() : m_handle(std::make_unique<Handle>()) { }
ReplacingFile::~ReplacingFile() = default;

FileError ReplacingFile::Open(const QString &path, QString &systemReason)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return FileError::NotFound;
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(u"\\\\.\\"))
        return FileError::IsDevice; // \\.\NUL, \\.\COM1 and the like
    if (HasTooLongName(path))
        return FileError::NameTooLong;
    // The file a symbolic link leads to is the one replaced, as elsewhere.
    QFileInfo target(path);
    int depth = 64;
    while (--depth > 0 && target.isSymbolicLink())
        target.setFile(target.symLinkTarget());
    if (depth == 0)
        return FileError::LinkLoop;
    Handle &h = *m_handle;
    h.final = LongPath(target.filePath());

    WIN32_FILE_ATTRIBUTE_DATA info;
    if (::GetFileAttributesExW(h.final.c_str(), GetFileExInfoStandard, &info)) {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return FileError::IsDirectory;
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
            return FileError::IsDevice;
        // A file that may not be written (read-only, no right, or held by a program that lets
        // no one write) is not replaced either.
        const HANDLE probe = ::CreateFileW(h.final.c_str(), GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return WriteProblemOfCode(::GetLastError(), systemReason);
        const DWORD type = ::GetFileType(probe);
        ::CloseHandle(probe);
        if (type == FILE_TYPE_PIPE)
            return FileError::IsFifo;
        if (type == FILE_TYPE_CHAR)
            return FileError::IsDevice;
        if (type != FILE_TYPE_DISK)
            return FileError::NotRegularFile;
        h.replaces = true;
    } else if (const DWORD code = ::GetLastError(); code != ERROR_FILE_NOT_FOUND) {
        return WriteProblemOfCode(code, systemReason);
    }

    // Beside it, under a short name of its own: any name that fits the folder can be saved.
    const std::wstring::size_type slash = h.final.find_last_of(L'\\');
    const std::wstring folder = h.final.substr(0, slash);
    static constexpr wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::wstring name = folder + L"\\.slovar-";
        for (int i = 0; i < 10; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(std::size(letters) - 1))];
        const HANDLE file = ::CreateFileW(
            name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            h.file = file;
            h.temporary = name;
            return FileError::None;
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            return WriteProblemOfCode(code, systemReason);
    }
    return WriteProblemOfCode(ERROR_FILE_EXISTS, systemReason);
}

FileError ReplacingFile::Write(QByteArrayView bytes, QString &systemReason)
{
    while (!bytes.isEmpty()) {
        DWORD written = 0;
        const DWORD asked = DWORD(std::min<qsizetype>(bytes.size(), qsizetype(1) << 30));
        if (!::WriteFile(m_handle->file, bytes.data(), asked, &written, nullptr))
            return WriteProblemOfCode(::GetLastError(), systemReason);
        bytes = bytes.sliced(written);
    }
    return FileError::None;
}

FileError ReplacingFile::Commit(QString &systemReason)
{
    Handle &h = *m_handle;
    // The data reaches the disk before the name does: a full disk may only tell now.
    if (!::FlushFileBuffers(h.file))
        return WriteProblemOfCode(::GetLastError(), systemReason);
    const HANDLE file = std::exchange(h.file, INVALID_HANDLE_VALUE);
    if (!::CloseHandle(file))
        return WriteProblemOfCode(::GetLastError(), systemReason);
    // ReplaceFileW keeps the replaced file's attributes, security and streams; when it fails,
    // the replaced file is as it was. The file may have gone meanwhile: then it is a move.
    bool placed = h.replaces
        && ::ReplaceFileW(
            h.final.c_str(), h.temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!placed && (!h.replaces || ::GetLastError() == ERROR_FILE_NOT_FOUND))
        placed = ::MoveFileExW(
            h.temporary.c_str(), h.final.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!placed)
        return WriteProblemOfCode(::GetLastError(), systemReason);
    h.temporary.clear();
    return FileError::None;
}
