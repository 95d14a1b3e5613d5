/*
 * Reads a regular file through Qt alone. Open checks the path, opens it and keeps the size; Size
 * repeats that figure, while Stamp asks the file afresh. ReadAt and Stamp take the same mutex,
 * since they share one QFile and its position.
 */
#include "file_access.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

struct ReadOnlyFile::Handle
{
    std::mutex mutex; // seek and read are one step for the threads of a read
    QFile file;
    qint64 size = 0;
};

ReadOnlyFile::ReadOnlyFile() : m_handle(std::make_unique<Handle>()) { }
ReadOnlyFile::~ReadOnlyFile() = default;

FileError ReadOnlyFile::Open(const QString &path, QString &systemReason)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return FileError::NotFound;
    if (info.isDir())
        return FileError::IsDirectory;
    // Refused before the open, which for a FIFO could wait for a writer.
    if (!info.isFile())
        return FileError::NotRegularFile;
    m_handle->file.setFileName(path);
    if (!m_handle->file.open(QIODevice::ReadOnly)) {
        if (m_handle->file.error() == QFileDevice::PermissionsError)
            return FileError::NoPermission;
        // Only an error without a value of its own carries the system's text.
        systemReason = m_handle->file.errorString();
        return FileError::Other;
    }
    // ReadAt seeks to each offset, which a sequential device cannot do.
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
    // A failed seek counts as a failed read, so bytes from another offset are not returned as
    // these.
    const qint64 got = file.seek(offset) ? file.read(buffer, size) : -1;
    if (got < 0) {
        error = FileError::ReadError;
        systemReason = file.errorString();
    }
    return got;
}
