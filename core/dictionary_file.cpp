#include "dictionary_file.h"

#include "dictionary_parser.h"
#include "file_access.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace {

// Where the bytes come from: a file, or bytes in memory read the same way.
class Source
{
public:
    virtual ~Source() = default;
    virtual qint64 Size() const = 0;
    // Up to `size` bytes at `offset`: how many (0 at the end), or -1 after a failure.
    virtual qint64 ReadAt(qint64 offset, char *buffer, qint64 size, FileProblem &problem, QString &reason)
        = 0;
};

class FileSource final : public Source
{
public:
    explicit FileSource(ReadOnlyFile &file) : m_file(file) { }
    qint64 Size() const override { return m_file.Size(); }
    qint64 ReadAt(qint64 offset, char *buffer, qint64 size, FileProblem &problem, QString &reason) override
    {
        return m_file.ReadAt(offset, buffer, size, problem, reason);
    }

private:
    ReadOnlyFile &m_file;
};

class MemorySource final : public Source
{
public:
    explicit MemorySource(QByteArrayView bytes) : m_bytes(bytes) { }
    qint64 Size() const override { return m_bytes.size(); }
    qint64 ReadAt(qint64 offset, char *buffer, qint64 size, FileProblem &, QString &) override
    {
        const qint64 got = std::clamp<qint64>(m_bytes.size() - offset, 0, size);
        std::memcpy(buffer, m_bytes.data() + offset, size_t(got));
        return got;
    }

private:
    QByteArrayView m_bytes;
};

DictionaryFile Failed(FileProblem problem, QString systemReason = {})
{
    DictionaryFile result;
    result.problem = problem;
    result.systemReason = std::move(systemReason);
    return result;
}

// The share of the progress bar each step takes, in thousandths: about what each takes.
class Progress
{
public:
    static constexpr qint64 Counting = 100;
    static constexpr qint64 Reading = 500;
    static constexpr qint64 Grouping = 1000 - Counting - Reading;

    Progress(const ReadProgress &progress, qint64 total) : m_progress(progress), m_total(total) { }

    // False when the read is to stop.
    bool Report(qint64 before, qint64 share, double done) const
    {
        const qint64 at = before + qint64(double(share) * std::clamp(done, 0.0, 1.0));
        return !m_progress
            || m_progress(at >= 1000 ? m_total : qint64(double(m_total) * double(at) / 1000.0), m_total);
    }
    double Fraction(qint64 offset) const { return m_total > 0 ? double(offset) / double(m_total) : 1.0; }

private:
    const ReadProgress &m_progress;
    qint64 m_total;
};

DictionaryFile Read(Source &source, TextFormat format, const ReadProgress &reportProgress)
{
    if (!DictionaryParser::CanDecode())
        return Failed(FileProblem::NoCodePage);
    const Progress progress(reportProgress, source.Size());
    // Room for a whole piece after the few bytes a piece may leave for the next.
    constexpr qsizetype carryRoom = 8;
    QByteArray buffer(DictionaryFileChunkSize + carryRoom, Qt::Uninitialized);
    char *const chunk = buffer.data();
    FileProblem problem = FileProblem::None;
    QString reason;

    // A quick first pass for the sizes: reading a file twice from the system's cache costs
    // less than moving a large store while it grows.
    qint64 lineFeeds = 0;
    qint64 units = 0;
    for (qint64 offset = 0;;) {
        const qint64 got = source.ReadAt(offset, chunk, DictionaryFileChunkSize, problem, reason);
        if (got < 0)
            return Failed(problem, reason);
        if (got == 0)
            break;
        const QByteArrayView piece(chunk, got);
        const qsizetype length = DataLength(piece);
        const PieceCounts counts = CountPiece(piece.first(length), format, offset == 0);
        lineFeeds += counts.lineFeeds;
        units += counts.units;
        offset += got;
        if (length < piece.size())
            break;
        if (!progress.Report(0, Progress::Counting, progress.Fraction(offset)))
            return Failed(FileProblem::Cancelled);
    }

    LineStoreBuilder builder;
    // The parser asks for room for a whole piece at a time, so the last piece needs that much.
    builder.Reserve(lineFeeds + 1, units + DictionaryFileChunkSize);
    DictionaryParser parser(format, builder);
    qsizetype carried = 0; // bytes at the start of the chunk left from the last piece
    for (qint64 offset = 0; parser.WantsMore();) {
        const qint64 got = source.ReadAt(offset, chunk + carried, DictionaryFileChunkSize, problem, reason);
        if (got < 0)
            return Failed(problem, reason);
        const QByteArrayView piece(chunk, carried + got);
        const qsizetype length = DataLength(piece);
        const bool last = got == 0 || length < piece.size();
        const qsizetype fed = last ? length : DictionaryParser::CompleteLength(piece, format);
        parser.Feed(piece.first(fed));
        if (last)
            break;
        carried = length - fed;
        std::memmove(chunk, chunk + fed, size_t(carried));
        offset += got;
        if (!progress.Report(Progress::Counting, Progress::Reading, progress.Fraction(offset)))
            return Failed(FileProblem::Cancelled);
    }
    DictionaryFile result;
    result.format = format;
    if (!parser.Finish()) {
        result.problem = FileProblem::InvalidText;
        result.invalid = parser.Invalid();
        return result;
    }
    std::optional<LineStore> lines = builder.Finish([&](double done) {
        return progress.Report(Progress::Counting + Progress::Reading, Progress::Grouping, done);
    });
    if (!lines)
        return Failed(FileProblem::Cancelled);
    result.lines = std::move(*lines);
    return result;
}

// Memory running out anywhere in a read is a result like any other.
template <typename ReadIt> DictionaryFile Guarded(const QString &path, TextFormat format, ReadIt read)
{
    DictionaryFile result;
    try {
        result = read();
    } catch (const std::bad_alloc &) {
        result = Failed(FileProblem::OutOfMemory);
    }
    result.path = path;
    result.format = format;
    return result;
}

} // namespace

DictionaryFile ParseDictionaryBytes(QByteArrayView bytes, TextFormat format)
{
    return Guarded(QString(), format, [&] {
        MemorySource source(bytes);
        return Read(source, format, {});
    });
}

DictionaryFile ReadDictionaryFile(const QString &path, const ReadProgress &progress, TextFormat format)
{
    return Guarded(path, format, [&] {
        ReadOnlyFile file;
        QString reason;
        if (const FileProblem problem = file.Open(path, reason); problem != FileProblem::None)
            return Failed(problem, reason);
        FileSource source(file);
        return Read(source, format, progress);
    });
}

bool CheckDictionaryFile(const QString &path)
{
    return ReadDictionaryFile(path).IsValid();
}
