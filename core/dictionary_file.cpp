#include "dictionary_file.h"

#include "dictionary_parser.h"
#include "file_access.h"

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>

namespace {

constexpr char CtrlZ = '\x1a';

// The store is sized once from the data: lines from the LFs before the first Ctrl-Z, units
// from the bytes that are not line ends.
struct Extent
{
    qint64 lines = 1;
    qint64 bytes = 0;
    bool ended = false; // a Ctrl-Z was met

    void Add(QByteArrayView piece)
    {
        if (const qsizetype stop = piece.indexOf(CtrlZ); stop >= 0) {
            piece = piece.first(stop);
            ended = true;
        }
        lines += std::count(piece.begin(), piece.end(), '\n');
        bytes += piece.size();
    }
    qint64 Units() const { return std::max<qint64>(0, bytes - 2 * (lines - 1)); }
};

DictionaryFile Failed(FileProblem problem, QString systemReason = {})
{
    DictionaryFile result;
    result.problem = problem;
    result.systemReason = std::move(systemReason);
    return result;
}

// Hands the file to `take` piece by piece while `wanted()` holds. A read that fails, or that
// `keepGoing` (told how far the read got) stops, gives its result; a whole read gives nothing.
std::optional<DictionaryFile> ReadPieces(ReadOnlyFile &file, QByteArray &chunk,
    const std::function<bool()> &wanted, const std::function<void(QByteArrayView)> &take,
    const std::function<bool(qint64 done)> &keepGoing)
{
    FileProblem problem = FileProblem::None;
    QString reason;
    for (qint64 offset = 0; wanted();) {
        const qint64 got = file.ReadAt(offset, chunk.data(), chunk.size(), problem, reason);
        if (got < 0)
            return Failed(problem, reason);
        if (got == 0)
            break;
        take(QByteArrayView(chunk.constData(), got));
        offset += got;
        if (!keepGoing(offset))
            return Failed(FileProblem::Cancelled);
    }
    return std::nullopt;
}

DictionaryFile ReadAndParse(const QString &path, bool keepLines, const ReadProgress &progress)
{
    if (!DictionaryParser::CanDecode())
        return Failed(FileProblem::NoCodePage);
    ReadOnlyFile file;
    QString reason;
    if (const FileProblem problem = file.Open(path, reason); problem != FileProblem::None)
        return Failed(problem, reason);
    const qint64 total = file.Size();
    QByteArray chunk(DictionaryFileChunkSize, Qt::Uninitialized);

    // The share of the progress bar each step takes, in thousandths: about what each takes.
    constexpr qint64 counting = 100;
    constexpr qint64 reading = 500;
    const qint64 parts = keepLines ? 1000 : reading;
    const auto report = [&](qint64 before, qint64 share, double done) {
        const qint64 at = before + qint64(double(share) * std::clamp(done, 0.0, 1.0));
        return !progress
            || progress(at >= parts ? total : qint64(double(total) * double(at) / double(parts)), total);
    };
    const auto fraction = [total](qint64 offset) { return total > 0 ? double(offset) / double(total) : 1.0; };

    DictionaryParser parser(keepLines);
    if (keepLines) {
        // A quick first pass for the sizes: reading a file twice from the system's cache costs
        // less than moving a large store while it grows.
        Extent extent;
        if (auto failed = ReadPieces(
                file, chunk, [&] { return !extent.ended; }, [&](QByteArrayView piece) { extent.Add(piece); },
                [&](qint64 offset) { return report(0, counting, fraction(offset)); }))
            return std::move(*failed);
        parser.Reserve(extent.lines, extent.Units());
    }
    const qint64 before = keepLines ? counting : 0;
    if (auto failed = ReadPieces(
            file, chunk, [&] { return parser.WantsMore(); },
            [&](QByteArrayView piece) { parser.Feed(piece); },
            [&](qint64 offset) { return report(before, reading, fraction(offset)); }))
        return std::move(*failed);
    return parser.Finish(
        [&](double done) { return report(counting + reading, parts - counting - reading, done); });
}

// Memory running out anywhere in a read is a result like any other.
template <typename Read> DictionaryFile Guarded(const QString &path, Read read)
{
    DictionaryFile result;
    try {
        result = read();
    } catch (const std::bad_alloc &) {
        result = Failed(FileProblem::OutOfMemory);
    }
    result.path = path;
    return result;
}

} // namespace

DictionaryFile ParseDictionaryBytes(QByteArrayView bytes)
{
    return Guarded(QString(), [bytes] {
        Extent extent;
        extent.Add(bytes);
        DictionaryParser parser(true);
        parser.Reserve(extent.lines, extent.Units());
        // The same pieces as a file read, so both paths split the data the same way.
        for (qsizetype pos = 0; pos < bytes.size() && parser.WantsMore(); pos += DictionaryFileChunkSize)
            parser.Feed(bytes.sliced(pos, std::min(DictionaryFileChunkSize, bytes.size() - pos)));
        return parser.Finish();
    });
}

DictionaryFile ReadDictionaryFile(const QString &path, const ReadProgress &progress)
{
    return Guarded(path, [&] { return ReadAndParse(path, true, progress); });
}

bool CheckDictionaryFile(const QString &path)
{
    // The lines are not kept: a check of a large file allocates nothing per line.
    return Guarded(path, [&] { return ReadAndParse(path, false, {}); }).IsValid();
}
