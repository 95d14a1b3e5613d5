#include "core/dictionary_file.h"

#include "core/dictionary_parser.h"
#include "core/line_store_builder.h"
#include "core/parallel.h"
#include "core/platform/file_access.h"
#include "core/read_progress.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Where the bytes come from: a file, or bytes in memory read the same way. ReadAt may be called
// from several threads at once.
class Source
{
public:
    virtual ~Source() = default;
    virtual qint64 Size() const = 0;
    // Up to `size` bytes at `offset`: how many (0 at the end), or -1 after a failure.
    virtual qint64 ReadAt(qint64 offset, char *buffer, qint64 size, FileError &error, QString &reason) = 0;
    // What tells this state of the source from a later one.
    virtual FileStamp Stamp() const = 0;
};

class FileSource final : public Source
{
public:
    explicit FileSource(ReadOnlyFile &file) : m_file(file) { }
    qint64 Size() const override { return m_file.Size(); }
    qint64 ReadAt(qint64 offset, char *buffer, qint64 size, FileError &error, QString &reason) override
    {
        return m_file.ReadAt(offset, buffer, size, error, reason);
    }
    FileStamp Stamp() const override { return m_file.Stamp(); }

private:
    ReadOnlyFile &m_file;
};

class MemorySource final : public Source
{
public:
    explicit MemorySource(QByteArrayView bytes) : m_bytes(bytes) { }
    qint64 Size() const override { return m_bytes.size(); }
    qint64 ReadAt(qint64 offset, char *buffer, qint64 size, FileError &, QString &) override
    {
        const qint64 got = std::clamp<qint64>(m_bytes.size() - offset, 0, size);
        if (got > 0) // an empty view may have no data at all
            std::memcpy(buffer, m_bytes.data() + offset, size_t(got));
        return got;
    }
    FileStamp Stamp() const override { return {0, 0, m_bytes.size(), 0, 0}; }

private:
    QByteArrayView m_bytes;
};

DictionaryFile Failed(FileProblem problem)
{
    DictionaryFile result;
    result.problem = problem;
    return result;
}

DictionaryFile Failed(FileError error, QString systemReason)
{
    DictionaryFile result;
    result.problem = FileProblem::FileAccess;
    result.fileError = error;
    result.systemReason = std::move(systemReason);
    return result;
}

// Room for a whole piece after the few bytes a piece may leave for the next (CompleteLength).
constexpr qsizetype CarryRoom = 8;
// The second pass is split only where each thread gets at least this much.
constexpr qint64 LeastRangeBytes = 2 * DictionaryFileChunkSize;

// A line start the first pass found (the first one in each piece), with the lines and units
// before it.
struct LineStart
{
    qint64 offset = 0;
    qint64 lines = 0;
    qint64 units = 0;
};

// What the first pass found.
struct Extent
{
    qint64 dataEnd = 0; // the offset of the first Ctrl-Z, or the size
    bool ctrlZ = false;
    qint64 lines = 0;
    qint64 units = 0;
    std::vector<LineStart> starts;
    std::vector<quint64> hashes; // of each piece's data
};

// A hash of a piece's data that no file can aim at: seeded per process.
quint64 PieceHash(QByteArrayView data)
{
    return quint64(qHashBits(data.data(), size_t(data.size()), size_t(HashKey()) | 1));
}

// A part of the data read by one thread: from a line start up to the next part's.
struct Range
{
    qint64 begin = 0;
    qint64 end = 0;
    qint64 lineBefore = 0; // lines before it
    LineStoreBuilder::Part part;
};

std::vector<Range> SplitIntoRanges(const Extent &extent, int threads)
{
    std::vector<Range> ranges;
    const int count = int(std::clamp<qint64>(extent.dataEnd / LeastRangeBytes, 1, std::max(threads, 1)));
    LineStart begin;
    for (int k = 1; k <= count; ++k) {
        LineStart end{extent.dataEnd, extent.lines, extent.units};
        if (k < count) {
            const qint64 target = extent.dataEnd / count * k;
            const auto next
                = std::find_if(extent.starts.begin(), extent.starts.end(), [&](const LineStart &start) {
                      return start.offset >= target && start.offset > begin.offset;
                  });
            if (next != extent.starts.end())
                end = *next;
        }
        ranges.push_back({begin.offset, end.offset, begin.lines,
            {qsizetype(end.lines - begin.lines), qsizetype(end.units - begin.units)}});
        if (end.offset == extent.dataEnd)
            break;
        begin = end;
    }
    return ranges;
}

// How one range's reading ended.
struct RangeResult
{
    enum Kind { Read, Invalid, Changed, Failed, Stopped } kind = Stopped;
    FileError error = FileError::None; // for Failed
    QString reason;
    InvalidByte invalid;
};

class Reader
{
public:
    Reader(Source &source, const ReadOptions &options, const ReadProgress &progress)
        : m_source(source),
          m_options(options),
          m_report(progress),
          m_bar(ThreadsFor(options))
    { }

    DictionaryFile Read()
    {
        const FileStamp opened = m_source.Stamp();
        Started(ReadStep::Counting);
        Extent extent;
        if (std::optional<DictionaryFile> failed = Count(extent, m_options.format))
            return std::move(*failed);
        if (!extent.ctrlZ && extent.dataEnd != opened.size)
            return Failed(FileProblem::Changed);

        const int threads = ThreadsFor(m_options);
        Started(ReadStep::Sizing);
        const std::vector<Range> ranges = SplitIntoRanges(extent, threads);
        std::vector<LineStoreBuilder::Part> parts;
        for (const Range &range : ranges)
            parts.push_back(range.part);
        LineStoreBuilder builder;
        if (!builder.Reserve(
                parts, [this](double done) { return Report(done); }, threads))
            return Failed(FileProblem::Cancelled);
        Started(ReadStep::Reading);

        m_hashes = &extent.hashes;
        m_dataEnd = extent.dataEnd;
        const std::vector<RangeResult> results = ReadRanges(ranges, builder);
        if (m_cancelled)
            return Failed(FileProblem::Cancelled);
        // A file written to meanwhile may have given any mix of its states.
        if (m_source.Stamp() != opened)
            return Failed(FileProblem::Changed);
        for (const RangeResult &result : results) {
            switch (result.kind) {
            case RangeResult::Read:
                continue;
            case RangeResult::Invalid: {
                DictionaryFile refused = Failed(FileProblem::InvalidText);
                refused.invalid = result.invalid;
                return refused;
            }
            case RangeResult::Failed:
                return result.error == FileError::OutOfMemory ? Failed(FileProblem::OutOfMemory)
                                                              : Failed(result.error, result.reason);
            case RangeResult::Changed:
            case RangeResult::Stopped: // only after an earlier range was refused or changed
                return Failed(FileProblem::Changed);
            }
        }
        Q_ASSERT(builder.Full());
        Started(ReadStep::Grouping);
        std::optional<LineStore> lines = builder.Finish(
            [this](double done) { return Report(done); }, nullptr, threads, m_options.groupingPart);
        if (!lines)
            return Failed(FileProblem::Cancelled);
        Started(ReadStep::Checking);
        const FileError unchanged = PiecesUnchanged(extent, threads);
        if (m_cancelled)
            return Failed(FileProblem::Cancelled);
        if (unchanged != FileError::None)
            return unchanged == FileError::OutOfMemory ? Failed(FileProblem::OutOfMemory)
                                                       : Failed(FileProblem::Changed);
        if (!Report(1.0))
            return Failed(FileProblem::Cancelled);
        if (m_source.Stamp() != opened)
            return Failed(FileProblem::Changed);
        DictionaryFile result;
        result.lines = std::move(*lines);
        return result;
    }

    // The whole data checked as `format` by a first pass alone, which then has the bar to
    // itself: nothing when the format takes it, else why not (refused, cancelled, unreadable).
    // No store is sized.
    std::optional<DictionaryFile> CheckWhole(TextFormat format)
    {
        m_bar.Only(ReadStep::Counting);
        Extent extent;
        return Count(extent, format);
    }

private:
    static int ThreadsFor(const ReadOptions &options)
    {
        return std::max(1, options.threads > 0 ? options.threads : int(std::thread::hardware_concurrency()));
    }
    static double Fraction(qint64 done, qint64 total)
    {
        return total > 0 ? double(done) / double(total) : 1.0;
    }
    // The step under way is `done` (0 to 1) through its work: false when the read is to stop.
    bool Report(double done) { return !m_report || m_report(m_bar.At(done)); }
    void Started(ReadStep step)
    {
        m_bar.Start(step);
        if (m_options.stepStarted)
            m_options.stepStarted(step);
    }

    // Up to `size` bytes at `offset`, fewer only where the data ends: how many, or -1.
    qint64 ReadFully(qint64 offset, char *buffer, qint64 size, FileError &error, QString &reason)
    {
        qint64 done = 0;
        while (done < size) {
            const qint64 got = m_source.ReadAt(offset + done, buffer + done, size - done, error, reason);
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    // The third pass, at the end: every piece still holds what the first two read, so that what
    // is loaded is what the file held as the load ended. A writer that keeps the size and the
    // times (through a shared mapping) could otherwise have given the first passes one state
    // of the first pieces and another of the last. None, OutOfMemory, or ReadError for a piece
    // that changed or could not be read.
    FileError PiecesUnchanged(const Extent &extent, int threads)
    {
        const qint64 pieces = qint64(extent.hashes.size());
        const int parts = int(std::clamp<qint64>(pieces, 1, std::max(threads, 1)));
        std::atomic<bool> changed{false};
        std::atomic<qint64> checked{0}; // pieces, by all the parts
        try {
            RunParts(parts, [&](int part) {
                QByteArray buffer(DictionaryFileChunkSize, Qt::Uninitialized);
                for (qint64 i = pieces * part / parts;
                     i < pieces * (part + 1) / parts && !changed && !m_cancelled; ++i) {
                    if (std::this_thread::get_id() == m_caller
                        && !Report(Fraction(checked.load(std::memory_order_relaxed), pieces))) {
                        m_cancelled = true;
                        break;
                    }
                    const qint64 start = i * DictionaryFileChunkSize;
                    const qint64 size = std::min<qint64>(DictionaryFileChunkSize, extent.dataEnd - start);
                    FileError error = FileError::None;
                    QString reason;
                    const qint64 got = ReadFully(start, buffer.data(), size, error, reason);
                    if (got != size
                        || PieceHash(QByteArrayView(buffer.constData(), got)) != extent.hashes[size_t(i)])
                        changed = true;
                    checked.fetch_add(1, std::memory_order_relaxed);
                }
            });
        } catch (const std::bad_alloc &) {
            return FileError::OutOfMemory;
        }
        return changed ? FileError::ReadError : FileError::None;
    }

    // The first pass: checks the data, counts its lines and units, notes a line start and a
    // hash of each piece. A refused file is refused here, before any store is sized.
    std::optional<DictionaryFile> Count(Extent &extent, TextFormat format)
    {
        const qint64 maxUnits = std::min(m_options.maxUnits, LineStoreMaxUnits);
        const qint64 maxLines = std::min(m_options.maxLines, LineStoreMaxLines);
        // One buffer for both passes a refusal may take: the one refused and the whole-file check.
        if (m_countBuffer.isEmpty())
            m_countBuffer = QByteArray(CarryRoom + DictionaryFileChunkSize, Qt::Uninitialized);
        char *const piece = m_countBuffer.data() + CarryRoom;
        DataCheck check(format);
        FileError error = FileError::None;
        QString reason;
        // The end of the last piece that DataCheck leaves for the next one: no line end and no
        // character is split.
        std::array<char, CarryRoom> carry{};
        qsizetype carried = 0;
        qint64 tailUnits = 0; // after the last LF
        qint64 offset = 0;
        for (;;) {
            const qint64 got = ReadFully(offset, piece, DictionaryFileChunkSize, error, reason);
            if (got < 0)
                return Failed(error, reason);
            const QByteArrayView read(piece, got);
            const QByteArrayView data = read.first(DataLength(read));
            extent.ctrlZ = data.size() < read.size();
            const bool end = got < DictionaryFileChunkSize || extent.ctrlZ;
            const bool atStart = offset == 0;
            if (!data.isEmpty()) {
                extent.hashes.push_back(PieceHash(data));
                if (const qsizetype first = data.indexOf('\n'); first >= 0) {
                    const qint64 unitsBefore = check.Units()
                        + CountPiece(QByteArrayView(carry.data(), carried), format, false).units;
                    const PieceCounts head = CountPiece(data.first(first + 1), format, atStart);
                    extent.starts.push_back(
                        {offset + first + 1, check.LineFeeds() + head.lineFeeds, unitsBefore + head.units});
                }
                if (const qsizetype last = data.lastIndexOf('\n'); last >= 0)
                    tailUnits = CountPiece(data.sliced(last + 1), format, false).units;
                else
                    tailUnits += CountPiece(data, format, atStart).units;
            }
            std::copy_n(carry.data(), carried, piece - carried);
            const QByteArrayView chunk(piece - carried, carried + data.size());
            const qsizetype taken = check.Feed(chunk, end);
            if (taken < 0) {
                // What came first: the limit, or the refused byte.
                if (check.Units() > maxUnits)
                    return Failed(FileProblem::TooBig);
                if (check.Invalid().line > maxLines)
                    return Failed(FileProblem::TooManyLines);
                DictionaryFile refused = Failed(FileProblem::InvalidText);
                refused.invalid = check.Invalid();
                // The bytes after one near the piece's end are in the next piece.
                constexpr qsizetype following = 8; // as InvalidByte keeps them
                if (!end && refused.invalid.following.size() < following) {
                    QByteArray more(following, Qt::Uninitialized);
                    const qint64 got
                        = ReadFully(refused.invalid.offset, more.data(), following, error, reason);
                    if (got > 0) {
                        more.truncate(DataLength(QByteArrayView(more.constData(), got)));
                        if (more.startsWith(refused.invalid.following))
                            refused.invalid.following = more;
                    }
                }
                return refused;
            }
            carried = chunk.size() - taken;
            std::copy_n(chunk.data() + taken, carried, carry.data());
            if (check.Units() > maxUnits)
                return Failed(FileProblem::TooBig);
            if (check.LineFeeds() > maxLines)
                return Failed(FileProblem::TooManyLines);
            if (end) {
                offset += data.size();
                break;
            }
            offset += got;
            if (!Report(Fraction(offset, m_source.Size())))
                return Failed(FileProblem::Cancelled);
        }
        // The step's end is reported too: a file of one piece would report nothing of it else.
        if (!Report(1.0))
            return Failed(FileProblem::Cancelled);
        extent.dataEnd = offset;
        extent.units = check.Units();
        // A last line without a line end counts once it has a unit.
        extent.lines = check.LineFeeds() + (tailUnits > 0 ? 1 : 0);
        if (extent.lines > maxLines)
            return Failed(FileProblem::TooManyLines);
        return std::nullopt;
    }

    // The second pass: every range into its part of the store, the first one on this thread,
    // which reports the progress of all. The parts' threads (reused from one batch to the next)
    // are waited for, whatever happens.
    std::vector<RangeResult> ReadRanges(const std::vector<Range> &ranges, LineStoreBuilder &builder)
    {
        std::vector<RangeResult> results(ranges.size());
        const auto read
            = [&](size_t k) { results[k] = ReadRange(ranges[k], int(k), builder.Writer(qsizetype(k))); };
        std::atomic<int> running{0};
        size_t next = 1;
        {
            PartThreads threads;
            for (; next < ranges.size() && !m_cancelled; ++next) {
                ++running;
                if (!threads.Start([&read, &running, k = next] {
                        read(k);
                        --running;
                    })) {
                    --running;
                    break; // no more threads to be had (or no memory for one): this one reads the rest
                }
                ReportReading(); // starting a thread can take a millisecond (under wine)
            }
            read(0);
            for (size_t k = next; k < ranges.size(); ++k)
                read(k);
            while (running > 0) {
                ReportReading();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return results;
    }

    // Reports how much of the second pass is done, from the thread that started the read; a
    // cancel stops every range.
    void ReportReading()
    {
        if (std::this_thread::get_id() != m_caller || m_cancelled)
            return;
        if (!Report(Fraction(m_bytesRead, m_dataEnd))) {
            m_cancelled = true;
            m_stop = true;
        }
    }

    // Never throws: it runs on threads of its own.
    RangeResult ReadRange(const Range &range, int index, LineWriter &writer) noexcept
    {
        RangeResult result;
        try {
            result = ReadRangeUnguarded(range, index, writer);
        } catch (...) {
            result.kind = RangeResult::Failed;
            result.error = FileError::OutOfMemory; // the only failure that throws
        }
        if (result.kind != RangeResult::Read && result.kind != RangeResult::Stopped) {
            m_stop = true; // the ranges after it are of no use; those before still count
            int first = m_firstBadRange;
            while (index < first && !m_firstBadRange.compare_exchange_weak(first, index)) { }
        }
        return result;
    }

    // Reads the range in whole pieces, each compared with the first pass's hash of it, so that
    // what is stored is what the first pass checked and counted. A piece that holds the end of
    // one range and the start of the next is read by both.
    RangeResult ReadRangeUnguarded(const Range &range, int index, LineWriter &writer)
    {
        const TextFormat format = m_options.format;
        RangeResult result;
        QByteArray buffer(CarryRoom + DictionaryFileChunkSize, Qt::Uninitialized);
        char *const piece = buffer.data() + CarryRoom;
        std::array<char, CarryRoom> carry{};
        qsizetype carried = 0; // bytes left from the last piece for the next
        DictionaryParser parser(format, writer, range.begin, range.lineBefore + 1);
        for (qint64 pieceStart = range.begin / DictionaryFileChunkSize * DictionaryFileChunkSize;
             pieceStart < range.end && parser.WantsMore(); pieceStart += DictionaryFileChunkSize) {
            // Only a range before one that went wrong still matters.
            if (m_cancelled || (m_stop && index > m_firstBadRange))
                return result;
            const qint64 size = std::min<qint64>(DictionaryFileChunkSize, m_dataEnd - pieceStart);
            const qint64 got = ReadFully(pieceStart, piece, size, result.error, result.reason);
            if (got < 0) {
                result.kind = RangeResult::Failed;
                return result;
            }
            const QByteArrayView read(piece, got);
            // The data ends early, holds a Ctrl-Z the first pass had not met, or differs.
            if (got < size || DataLength(read) < got
                || PieceHash(read) != (*m_hashes)[size_t(pieceStart / DictionaryFileChunkSize)]) {
                result.kind = RangeResult::Changed;
                return result;
            }
            const qint64 from = std::max(pieceStart, range.begin);
            const qint64 to = std::min(pieceStart + got, range.end);
            char *const start = piece + (from - pieceStart) - carried;
            std::copy_n(carry.data(), carried, start);
            const QByteArrayView chunk(start, carried + (to - from));
            const bool last = to == range.end;
            const qsizetype fed = last ? chunk.size() : DictionaryParser::CompleteLength(chunk, format);
            parser.Feed(chunk.first(fed));
            carried = chunk.size() - fed;
            std::copy_n(chunk.data() + fed, carried, carry.data());
            m_bytesRead += to - from;
            if (m_options.pieceRead)
                m_options.pieceRead(pieceStart);
            ReportReading();
        }
        const bool finished = parser.Finish();
        if (finished && writer.Full()) {
            result.kind = RangeResult::Read;
        } else if (parser.Overflowed() || parser.WantsMore()) {
            result.kind = RangeResult::Changed; // more, or fewer, lines than the first pass counted
        } else {
            result.kind = RangeResult::Invalid;
            result.invalid = parser.Invalid();
        }
        return result;
    }

    Source &m_source;
    const ReadOptions &m_options;
    QByteArray m_countBuffer; // the first pass's pieces
    const ReadProgress &m_report;
    LoadProgress m_bar; // on the thread that started the read only
    const std::thread::id m_caller = std::this_thread::get_id();
    const std::vector<quint64> *m_hashes = nullptr; // the first pass's, for the second
    qint64 m_dataEnd = 0;
    std::atomic<qint64> m_bytesRead{0};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_firstBadRange{std::numeric_limits<int>::max()};
};

// A read of `source`, and for a refused file what explains the refusal, read from it meanwhile.
// A reading that takes the refused line is offered only once it takes the whole file: else the
// refusal is the one that reading makes further on.
DictionaryFile ReadExplained(Source &source, const ReadOptions &options, const ReadProgress &progress)
{
    Reader reader(source, options, progress);
    DictionaryFile result = reader.Read();
    if (result.problem != FileProblem::InvalidText)
        return result;
    const ReadRefusedBytes read = [&source](qint64 offset, char *buffer, qint64 size) {
        FileError error = FileError::None;
        QString reason;
        return source.ReadAt(offset, buffer, size, error, reason);
    };
    RefusalReading &refusal = result.refusal;
    refusal = ExplainRefusal(result.invalid, read);
    while (refusal.Explained()) {
        const TextFormat format = refusal.Format();
        const std::optional<DictionaryFile> further = reader.CheckWhole(format);
        // Too much for a store: the load that is offered says so.
        if (!further || further->problem == FileProblem::TooBig
            || further->problem == FileProblem::TooManyLines)
            break;
        if (further->problem != FileProblem::InvalidText)
            return *further; // cancelled, or the file could not be read again
        // Lines ended by LF alone, then a UTF-8 one: the whole file is tried as UTF-8.
        if (!format.utf8 && ExplainRefusal(further->invalid, read).looksUtf8) {
            refusal.utf8 = refusal.looksUtf8 = true;
            continue;
        }
        refusal.utf8 = refusal.lfLines = false;
        refusal.furtherOn = further->invalid;
        break;
    }
    return result;
}

// Memory running out anywhere in a read is a result like any other.
template <typename ReadIt> DictionaryFile Guarded(const QString &path, TextFormat format, ReadIt read)
{
    DictionaryFile result;
    try {
        result = read();
    } catch (...) {
        // Running out of memory is what throws, on any of the read's threads; nothing leaves a
        // read.
        result = Failed(FileProblem::OutOfMemory);
    }
    result.path = path;
    result.format = format;
    return result;
}

} // namespace

DictionaryFile ParseDictionaryBytes(QByteArrayView bytes, TextFormat format)
{
    ReadOptions options;
    options.format = format;
    options.threads = 1;
    return ParseDictionaryBytes(bytes, options);
}

DictionaryFile ParseDictionaryBytes(QByteArrayView bytes, const ReadOptions &options)
{
    return Guarded(QString(), options.format, [&] {
        MemorySource source(bytes);
        return ReadExplained(source, options, {});
    });
}

DictionaryFile ReadDictionaryFile(const QString &path, const ReadProgress &progress, TextFormat format)
{
    ReadOptions options;
    options.format = format;
    return ReadDictionaryFile(path, progress, options);
}

DictionaryFile ReadDictionaryFile(
    const QString &path, const ReadProgress &progress, const ReadOptions &options)
{
    return Guarded(path, options.format, [&] {
        ReadOnlyFile file;
        QString reason;
        if (const FileError error = file.Open(path, reason); error != FileError::None)
            return Failed(error, reason);
        FileSource source(file);
        return ReadExplained(source, options, progress);
    });
}
