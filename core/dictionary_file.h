#pragma once

#include "dictionary_parser.h"
#include "file_access.h"
#include "line_store.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// Why a file gave no dictionary. The texts the user reads are made by the window.
enum class FileProblem {
    None,
    InvalidText, // the text is not what the format allows: see InvalidByte
    FileAccess, // the system would not open or read the file: see fileError
    OutOfMemory,
    Cancelled,
    Changed, // the file changed while it was read
    TooBig, // more text than a store holds (LineStoreMaxUnits)
};

struct DictionaryFile
{
    FileProblem problem = FileProblem::None;
    QString path;
    TextFormat format; // how the file was read
    FileError fileError = FileError::None; // for FileAccess
    // The system's own words for a failure it reported (FileError::ReadError, Other).
    QString systemReason;
    InvalidByte invalid; // for InvalidText
    LineStore lines; // empty unless the file is valid

    bool IsValid() const { return problem == FileProblem::None; }
};

// Called now and then with how far a read has got: `done` of `total` (the file's size), through
// counting the lines, reading them and grouping the equal ones, in proportion to the time each
// takes; `done` reaches `total` only at the end. A false return stops the read, which then ends
// with FileProblem::Cancelled.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Files are read in pieces of this many bytes, each checked before the next is read, so invalid
// data is refused without reading the rest.
inline constexpr qsizetype DictionaryFileChunkSize = 256 * 1024;

// The steps of a read, in order.
enum class ReadStep { Counting, Sizing, Reading, Grouping };

struct ReadOptions
{
    TextFormat format;
    // How many threads read the lines: 0 for one per core.
    int threads = 0;
    // The most units of text to read; more is FileProblem::TooBig. Lower only in tests.
    qint64 maxUnits = LineStoreMaxUnits;
    // For tests: called after each piece of the second pass is read, with its offset, on the
    // thread that read it.
    std::function<void(qint64 offset)> pieceRead;
    // For tests and the benchmark: called as each step starts, on the thread that reads.
    std::function<void(ReadStep step)> stepStarted;
};

// Decodes and checks the bytes of a dictionary file in `format`, as ReadDictionaryFile would
// read them from a file (with one thread unless `options` say otherwise); an empty input is
// valid with no lines.
DictionaryFile ParseDictionaryBytes(QByteArrayView bytes, TextFormat format = {});
DictionaryFile ParseDictionaryBytes(QByteArrayView bytes, const ReadOptions &options);

// Reads the file in `format` (DictionaryParser): a first pass counts the lines and their text,
// so that the store is sized once, and a second, split over the threads, decodes, checks and
// stores them. Anything but a regular file is refused without waiting on it. A file that changes
// while it is read is FileProblem::Changed, never a mix of two states. Never throws: running out
// of memory is FileProblem::OutOfMemory.
DictionaryFile ReadDictionaryFile(
    const QString &path, const ReadProgress &progress = {}, TextFormat format = {});
DictionaryFile ReadDictionaryFile(
    const QString &path, const ReadProgress &progress, const ReadOptions &options);

// True when ReadDictionaryFile reads the file as a valid dictionary file in the ordinary format.
bool CheckDictionaryFile(const QString &path);
