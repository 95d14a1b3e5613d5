#pragma once

#include "dictionary_file.h"

#include <QString>

#include <memory>

// A regular file opened for reading, on this platform's own terms. Failures are values: a
// FileProblem and, where the system gave one, its reason.
class ReadOnlyFile
{
public:
    ReadOnlyFile();
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // Opens `path` when it names a regular file; anything else is refused without waiting on it.
    FileProblem Open(const QString &path, QString &systemReason);
    qint64 Size() const;
    // Reads up to `size` bytes at `offset`: how many (0 at the end), or -1 after a failure.
    qint64 ReadAt(qint64 offset, char *buffer, qint64 size, FileProblem &problem, QString &systemReason);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};
