#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

// Why the system would not open, read or write a file: the program's own classes of the system's errors,
// to which each platform's file access maps its error codes. The window words each one
// (ui/system_reasons); what no class fits is Other, with the system's own words.
enum class FileError {
    None,
    NotFound,
    NoPermission,
    FolderNoPermission, // the file may be written, but its folder takes no new file
    NotOwnerInStickyFolder, // a folder where only a file's owner may replace it
    ReadOnlyFileSystem,
    IsDirectory,
    IsFifo,
    IsDevice,
    IsSocket,
    NotRegularFile,
    LinkLoop,
    NameTooLong,
    InUse, // another program holds the file and lets no one read it
    ReadError,
    OutOfMemory,
    DiskFull, // no room left, no file left (inodes) or over a quota
    FileTooLarge, // over the limit on a file's size (the process's or the file system's)
    WriteError, // see the system's reason
    Other, // see the system's reason
    // Only a save meets these.
    FolderNotFound, // the folder a new file was to go in
    NotInCodePage, // a word has a character that Windows-1251 lacks
};

// What tells one state of a file from another: which file it is, its size and when it was last
// written or had its attributes changed. Equal stamps at the start and the end of a read mean
// no write happened in between (within the timestamps' resolution).
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds, or what resolution the platform has
    qint64 changed = 0; // the same, of the last change of its attributes where known

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// A regular file opened for reading, on this platform's own terms. Failures are values: a
// FileError and, where the system gave one, its reason.
class ReadOnlyFile
{
public:
    ReadOnlyFile();
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // Opens `path` when it names a regular file; anything else is refused without waiting on it.
    FileError Open(const QString &path, QString &systemReason);
    // The size noted when the file was opened.
    qint64 Size() const;
    // The file's stamp now; a stamp of size -1 when the system cannot tell.
    FileStamp Stamp() const;
    // Reads up to `size` bytes at `offset`: how many (0 at the end), or -1 after a failure. Safe
    // to call from several threads at once.
    qint64 ReadAt(qint64 offset, char *buffer, qint64 size, FileError &error, QString &systemReason);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// A file written beside `path` and put in its place only once it is whole: until Commit()
// succeeds, and whatever fails, what was at `path` stays as it was, and nothing is left beside
// it. Where the system can, the new file has no name until it is whole (Linux: O_TMPFILE), so
// not even a kill leaves it behind. A link is followed as the system follows it: the file it
// leads to is replaced, or made where a dangling link points. Only a regular file is replaced;
// anything else at `path` (a folder, a FIFO, a device, a socket, a file of /proc or /sys) is
// refused as it is found, without opening it. The old file's permissions, and on Linux its
// extended attributes and ACLs where the system lets this user set them, pass to the new one.
// Failures are values, each the one the system reported first.
class ReplacingFile
{
public:
    ReplacingFile();
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    FileError Open(const QString &path, QString &systemReason);
    FileError Write(QByteArrayView bytes, QString &systemReason);
    FileError Commit(QString &systemReason);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};
