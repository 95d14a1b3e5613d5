#include "core/found_words_file.h"

#include "core/platform/file_access.h"
#include "core/windows1251.h"

#include <QIODevice>
#include <QStringEncoder>

#include <new>

namespace {

// The encodings a save writes.
enum class Encoding { Utf8, Windows1251 };

// Gathers text and hands it to the device encoded, some tens of kilobytes at a time: a million
// words are a few dozen writes rather than a million.
class ChunkWriter
{
public:
    ChunkWriter(QIODevice &device, Encoding encoding) : m_device(device), m_encoding(encoding) { }

    // `text` then `end`; false once a write or the encoding has failed.
    bool Line(QStringView text, QStringView end)
    {
        m_chunk += text;
        m_chunk += end;
        return m_chunk.size() < ChunkUnits || Flush();
    }
    bool Line(LineView text, QStringView end)
    {
        text.AppendTo(m_chunk);
        m_chunk += end;
        return m_chunk.size() < ChunkUnits || Flush();
    }

    bool Flush()
    {
        if (m_problem != SaveProblem::None)
            return false;
        QByteArray bytes;
        if (m_encoding == Encoding::Utf8)
            bytes = m_utf8.encode(m_chunk);
        if (m_encoding == Encoding::Utf8 ? m_utf8.hasError() : !AppendWindows1251(m_chunk, bytes))
            m_problem = SaveProblem::NotInCodePage;
        m_chunk.clear();
        if (m_problem == SaveProblem::None && !WriteAll(bytes))
            m_problem = SaveProblem::WriteError;
        return m_problem == SaveProblem::None;
    }

    SaveProblem Problem() const { return m_problem; }

private:
    static constexpr qsizetype ChunkUnits = 32 * 1024;

    // A short write is tried again, so that the device tells why it stopped.
    bool WriteAll(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const qint64 written = m_device.write(bytes.data(), bytes.size());
            if (written <= 0)
                return false;
            bytes = bytes.sliced(written);
        }
        return true;
    }

    QIODevice &m_device;
    const Encoding m_encoding;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
    QString m_chunk;
    SaveProblem m_problem = SaveProblem::None;
};

SaveProblem Finish(ChunkWriter &writer)
{
    writer.Flush();
    return writer.Problem();
}

// The device the words are written to: the new file, which remembers why a write failed.
class ReplacingDevice final : public QIODevice
{
public:
    explicit ReplacingDevice(ReplacingFile &file) : m_file(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    FileError Error() const { return m_error; }
    const QString &Reason() const { return m_reason; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        m_error = m_file.Write(QByteArrayView(data, size), m_reason);
        return m_error == FileError::None ? size : -1;
    }

private:
    ReplacingFile &m_file;
    FileError m_error = FileError::None;
    QString m_reason;
};

SaveProblem ProblemOf(FileError error)
{
    switch (error) {
    case FileError::None:
        return SaveProblem::None;
    case FileError::NotFound:
        return SaveProblem::FolderNotFound;
    case FileError::NoPermission:
        return SaveProblem::NoPermission;
    case FileError::IsDirectory:
        return SaveProblem::IsDirectory;
    case FileError::IsFifo:
        return SaveProblem::IsFifo;
    case FileError::IsDevice:
        return SaveProblem::IsDevice;
    case FileError::IsSocket:
        return SaveProblem::IsSocket;
    case FileError::NotRegularFile:
        return SaveProblem::NotRegularFile;
    case FileError::LinkLoop:
        return SaveProblem::LinkLoop;
    case FileError::NameTooLong:
        return SaveProblem::NameTooLong;
    case FileError::OutOfMemory:
        return SaveProblem::OutOfMemory;
    case FileError::DiskFull:
        return SaveProblem::DiskFull;
    case FileError::InUse:
        return SaveProblem::InUse;
    case FileError::ReadError:
    case FileError::WriteError:
    case FileError::Other:
        break;
    }
    return SaveProblem::WriteError;
}

} // namespace

SaveProblem WriteWordList(QIODevice &device, const FoundWords &words, const QString &summary,
    const std::function<QString(const FoundWords::Group &)> &header)
{
    ChunkWriter writer(device, Encoding::Utf8);
    writer.Line(summary, u"\n");
    qsizetype group = -1;
    bool ok = true;
    words.ForEachShown([&](qsizetype g, LineView word) {
        if (!ok)
            return;
        if (g != group) {
            group = g;
            ok = writer.Line(QStringView(), u"\n") && writer.Line(header(words.Groups()[size_t(g)]), u"\n");
        }
        ok = ok && writer.Line(word, u"\n");
    });
    return Finish(writer);
}

SaveProblem WriteDictionary(QIODevice &device, const FoundWords &words)
{
    ChunkWriter writer(device, Encoding::Windows1251);
    bool ok = true;
    words.ForEachShown([&](qsizetype, LineView word) { ok = ok && writer.Line(word, u"\r\n"); });
    return Finish(writer);
}

SaveResult SaveFile(const QString &path, const std::function<SaveProblem(QIODevice &)> &write)
{
    SaveResult result;
    result.path = path;
    try {
        ReplacingFile file;
        QString reason;
        FileError error = file.Open(path, reason);
        SaveProblem problem = SaveProblem::None;
        if (error == FileError::None) {
            ReplacingDevice device(file);
            problem = write(device);
            if (problem == SaveProblem::WriteError) {
                error = device.Error();
                reason = device.Reason();
            } else if (problem == SaveProblem::None) {
                error = file.Commit(reason);
            }
        }
        if (error != FileError::None)
            problem = ProblemOf(error);
        result.problem = problem;
        if (problem == SaveProblem::WriteError)
            result.systemReason = reason;
    } catch (const std::bad_alloc &) {
        // The new file, if any, is gone with `file`.
        result.problem = SaveProblem::OutOfMemory;
    }
    return result;
}
