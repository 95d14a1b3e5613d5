#pragma once

#include "core/dictionary_parser.h"
#include "core/line_store.h"
#include "core/platform/file_access.h"
#include "core/read_progress.h"
#include "core/refusal.h"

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
    TooManyLines, // more lines than a store holds (LineStoreMaxLines)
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
    // For InvalidText in the ordinary format: what the file holds there and which other reading
    // would take the refused line, worked out by the read itself.
    RefusalReading refusal;
    LineStore lines; // empty unless the file is valid

    bool IsValid() const { return problem == FileProblem::None; }
};

// Called now and then with how far a read has got, as a share of its time (0 to 1, never back;
// 1 only at the end: see LoadProgress). A false return stops the read, which then ends with
// FileProblem::Cancelled.
using ReadProgress = std::function<bool(double fraction)>;

// Files are read in pieces of this many bytes. The first pass checks each piece before it reads
// the next, so a refused file is refused without reading the rest, and notes a hash of each,
// which the second pass compares with what it reads; the second pass reads whole pieces.
inline constexpr qsizetype DictionaryFileChunkSize = 256 * 1024;


struct ReadOptions
{
    TextFormat format;
    // How many threads read the lines: 0 for one per core.
    int threads = 0;
    // The most units of text and lines to read; more is FileProblem::TooBig or TooManyLines.
    // Lower only in tests.
    qint64 maxUnits = LineStoreMaxUnits;
    qint64 maxLines = LineStoreMaxLines;
    // For tests: called after each piece of the second pass is read, with its offset, on the
    // thread that read it.
    std::function<void(qint64 offset)> pieceRead;
    // For tests and the benchmark: called as each step starts, on the thread that reads.
    std::function<void(ReadStep step)> stepStarted;
    // For tests: called on each thread that groups the equal lines as it starts its part.
    std::function<void(int part)> groupingPart;
};

// Decodes and checks the bytes of a dictionary file in `format`, as ReadDictionaryFile would
// read them from a file (with one thread unless `options` say otherwise); an empty input is
// valid with no lines.
DictionaryFile ParseDictionaryBytes(QByteArrayView bytes, TextFormat format = {});
DictionaryFile ParseDictionaryBytes(QByteArrayView bytes, const ReadOptions &options);

// Reads the file in `format` (DictionaryParser): a first pass checks the data and counts its
// lines and their text, so that a refused file costs no store and the store is sized once, and
// a second, split over the threads, decodes and stores them. Anything but a regular file is
// refused without waiting on it. A file that changes while it is read is FileProblem::Changed,
// never a mix of two states: the second pass must read what the first one did, byte for byte,
// and a last pass, once the lines are grouped, finds every piece still as they were read, so
// what is loaded is what the file held as the load ended. A write that lands on a piece after
// that last look at it, in the moment before the load ends, is the next load's to see.
// Never throws: running out of memory, in any of its threads, is FileProblem::OutOfMemory.
DictionaryFile ReadDictionaryFile(
    const QString &path, const ReadProgress &progress = {}, TextFormat format = {});
DictionaryFile ReadDictionaryFile(
    const QString &path, const ReadProgress &progress, const ReadOptions &options);
