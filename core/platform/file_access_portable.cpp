/*
 * Implements file reading and replacing with Qt's file classes alone. Reads share one QFile, whose
 * position is guarded by a mutex, while writes go to a QSaveFile that leaves the target as it was
 * until Commit(). In both classes Open() has to succeed first, since the other calls work on the
 * file it opened. Failures come back as FileError values, and the system's reason is filled in
 * only for some of them.
 */
#include "core/platform/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

struct ReadOnlyFile::Handle
{
    std::mutex mutex; // seek and read are one step for the threads of a read
    QFile file;
    // Set by Open() and read by Size() without the lock, so Open() must be finished before threads
    // share the object.
    qint64 size = 0;
};

ReadOnlyFile::ReadOnlyFile() : m_handle(std::make_unique<Handle>()) { }
// Defined here because unique_ptr needs the complete Handle to delete it.
ReadOnlyFile::~ReadOnlyFile() = default;

FileError ReadOnlyFile::Open(const QString &path, QString &systemReason)
{
    const QFileInfo info(path);
    // exists() follows links, so a dangling link counts as not found.
    if (path.isEmpty() || !info.exists())
        return FileError::NotFound;
    if (info.isDir())
        return FileError::IsDirectory;
    if (!info.isFile())
        return FileError::NotRegularFile;
    m_handle->file.setFileName(path);
    if (!m_handle->file.open(QIODevice::ReadOnly)) {
        if (m_handle->file.error() == QFileDevice::PermissionsError)
            return FileError::NoPermission;
        systemReason = m_handle->file.errorString();
        return FileError::Other;
    }
    // ReadAt() has to seek, which a sequential file cannot do.
    if (m_handle->file.isSequential())
        return FileError::NotRegularFile;
    m_handle->size = m_handle->file.size();
    return FileError::None;
}

FileStamp ReadOnlyFile::Stamp() const
{
    // Qt tells neither the device nor the inode: the size and the times must do.
    const std::lock_guard lock(m_handle->mutex);
    FileStamp stamp;
    stamp.size = m_handle->file.size();
    stamp.modified = m_handle->file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    stamp.changed = m_handle->file.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch();
    return stamp;
}

qint64 ReadOnlyFile::Size() const
{
    return m_handle->size;
}

qint64 ReadOnlyFile::ReadAt(qint64 offset, char *buffer, qint64 size, FileError &error, QString &systemReason)
{
    const std::lock_guard lock(m_handle->mutex);
    QFile &file = m_handle->file;
    // A failed seek is reported like a failed read. A result of 0 or fewer bytes than asked for is
    // no error and is returned as it is.
    const qint64 got = file.seek(offset) ? file.read(buffer, size) : -1;
    if (got < 0) {
        error = FileError::ReadError;
        systemReason = file.errorString();
    }
    return got;
}

namespace {

// What QSaveFile tells of a failure, with what the path tells.
FileError WriteProblemOf(const QSaveFile &file, const QString &path, QString &systemReason)
{
    const QFileInfo info(path);
    if (file.error() == QFileDevice::ResourceError)
        return FileError::DiskFull;
    if (file.error() == QFileDevice::PermissionsError || (info.exists() && !info.isWritable()))
        return FileError::NoPermission;
    if (!info.absoluteDir().exists())
        return FileError::NotFound;
    // The reason is set only when no class above fits; otherwise the caller's string stays
    // untouched.
    systemReason = file.errorString();
    return FileError::WriteError;
}

} // namespace

struct ReplacingFile::Handle
{
    QSaveFile file;
    // Kept for WriteProblemOf(), which looks at the path again when a write or commit fails.
    QString path;
};

ReplacingFile::ReplacingFile() : m_handle(std::make_unique<Handle>()) { }
// Destroying a QSaveFile that was not committed discards what was written.
ReplacingFile::~ReplacingFile() = default;

FileError ReplacingFile::Open(const QString &path, QString &systemReason)
{
    const QFileInfo info(path);
    if (path.isEmpty())
        return FileError::NotFound;
    if (info.isDir())
        return FileError::IsDirectory;
    // Qt tells a FIFO, a device or a socket from a regular file, but not which it is.
    if (info.exists() && !info.isFile())
        return FileError::NotRegularFile;
    m_handle->path = path;
    m_handle->file.setFileName(path);
    if (!m_handle->file.open(QIODevice::WriteOnly))
        return WriteProblemOf(m_handle->file, path, systemReason);
    return FileError::None;
}

FileError ReplacingFile::Write(QByteArrayView bytes, QString &systemReason)
{
    while (!bytes.isEmpty()) {
        const qint64 written = m_handle->file.write(bytes.data(), bytes.size());
        // Counting 0 as a failure keeps the loop from running forever. A partial write goes on
        // with the rest: 6 of 10 bytes taken leaves 4 for the next round.
        if (written <= 0)
            return WriteProblemOf(m_handle->file, m_handle->path, systemReason);
        bytes = bytes.sliced(written);
    }
    return FileError::None;
}

FileError ReplacingFile::Commit(QString &systemReason)
{
    // Only this call puts the new file in place; it also fails if an earlier write did.
    if (!m_handle->file.commit())
        return WriteProblemOf(m_handle->file, m_handle->path, systemReason);
    return FileError::None;
}
