#pragma once

#include "line_store.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// The dictionary file: Windows-1251 text, one word per line, lines separated by CR LF,
// everything from the first Ctrl-Z (0x1A) on ignored. It is valid when every line consists of
// word letters (IsWordLetter); empty lines are allowed.

// Why a file gave no dictionary. The texts the user reads are made by the window.
enum class FileProblem {
    None,
    InvalidText, // a byte that is neither a word letter nor half of a CR LF
    NotFound,
    NoPermission,
    IsDirectory,
    IsFifo,
    IsDevice,
    IsSocket,
    NotRegularFile,
    LinkLoop,
    NameTooLong,
    ReadError,
    OutOfMemory,
    NoCodePage, // this system's Qt cannot decode Windows-1251
    Cancelled,
    Other, // see systemReason
};

// Where a file stopped being valid.
struct InvalidByte
{
    qint64 line = 0; // from 1
    qint64 offset = 0; // of the byte in the file, from 0
    // The byte, or CR for a CR that no LF follows (also one at the very end).
    uchar byte = 0;
    // The byte before it in the file, or -1 at the start.
    int previous = -1;
    // Up to 8 bytes from that byte on, so that the window can tell other encodings apart.
    QByteArray following;
};

struct DictionaryFile
{
    FileProblem problem = FileProblem::None;
    QString path;
    // The system's own words for a failure it reported (ReadError, Other).
    QString systemReason;
    InvalidByte invalid; // for InvalidText
    LineStore lines; // empty unless the file is valid

    bool IsValid() const { return problem == FileProblem::None; }
};

// Called now and then with how far a read has got: `done` of `total` (the file's size), through
// counting the lines, reading them and grouping the equal ones; `done` reaches `total` only at
// the end. A false return stops the read, which then ends with FileProblem::Cancelled.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Files are read in pieces of this many bytes, each checked before the next is read, so invalid
// data is refused without reading the rest.
inline constexpr qsizetype DictionaryFileChunkSize = 256 * 1024;

// Decodes and checks the bytes of a dictionary file; an empty input is valid with no lines.
DictionaryFile ParseDictionaryBytes(QByteArrayView bytes);

// Reads the file once and parses it by the same rules. Anything but a regular file is refused
// without waiting on it. Never throws: running out of memory is FileProblem::OutOfMemory.
DictionaryFile ReadDictionaryFile(const QString &path, const ReadProgress &progress = {});

// True when the file is a valid dictionary file; keeps no lines.
bool CheckDictionaryFile(const QString &path);
