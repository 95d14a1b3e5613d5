#pragma once

#include "core/found_words.h"

#include <QString>

#include <functional>

class QIODevice;

// Why a save of the found words wrote no file. The texts the user reads are made by the window.
enum class SaveProblem {
    None,
    NoPermission,
    IsDirectory,
    IsFifo,
    IsDevice,
    IsSocket,
    NotRegularFile, // something else that is not a file
    FolderNotFound,
    NameTooLong,
    LinkLoop,
    InUse, // another program holds the file and lets no one write it
    DiskFull, // no room, no free inodes or over a quota
    NotInCodePage, // a word has a character that Windows-1251 lacks
    OutOfMemory,
    WriteError, // see systemReason
};

struct SaveResult
{
    SaveProblem problem = SaveProblem::None;
    QString path;
    // The system's own words for a failure it reported (WriteError).
    QString systemReason;

    bool IsSaved() const { return problem == SaveProblem::None; }
};

// The shown words as a list to read: UTF-8 without a byte-order mark, LF after every line.
// `summary` and a blank line, then each group's header (`header(group)`) followed by its words,
// a blank line between groups.
SaveProblem WriteWordList(QIODevice &device, const FoundWords &words, const QString &summary,
    const std::function<QString(const FoundWords::Group &)> &header);

// The shown words in the dictionary file's own format, so that the file loads back as a
// dictionary: Windows-1251, CR LF after every line.
SaveProblem WriteDictionary(QIODevice &device, const FoundWords &words);

// Writes the file at `path` through `write`, whole or not at all: unless the new file is
// complete, an earlier file of that name stays as it was and nothing else is left behind. Only a
// regular file is replaced. Never throws: running out of memory is SaveProblem::OutOfMemory.
SaveResult SaveFile(const QString &path, const std::function<SaveProblem(QIODevice &)> &write);
