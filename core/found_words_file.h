#pragma once

#include "core/found_words.h"
#include "core/platform/file_access.h"

#include <QString>

#include <functional>

class QIODevice;

// Why a save of the found words wrote no file, as a FileError: what the system said, or
// FolderNotFound and NotInCodePage, which only a save meets. The texts the user reads are made
// by the window.
struct SaveResult
{
    FileError problem = FileError::None;
    QString path;
    // The system's own words for a failure it reported (WriteError); kept for a log, never shown.
    QString systemReason;

    bool IsSaved() const { return problem == FileError::None; }
};

// The shown words as a list to read: UTF-8 without a byte-order mark, LF after every line.
// `summary` and a blank line, then each group's header (`header(group)`) followed by its words,
// a blank line between groups.
FileError WriteWordList(QIODevice &device, const FoundWords &words, const QString &summary,
    const std::function<QString(const FoundWords::Group &)> &header);

// The shown words in the dictionary file's own format, so that the file loads back as a
// dictionary: Windows-1251, CR LF after every line.
FileError WriteDictionary(QIODevice &device, const FoundWords &words);

// Writes the file at `path` through `write`, whole or not at all: unless the new file is
// complete, an earlier file of that name stays as it was and nothing else is left behind. Only a
// regular file is replaced. Never throws: running out of memory is FileError::OutOfMemory.
SaveResult SaveFile(const QString &path, const std::function<FileError(QIODevice &)> &write);
