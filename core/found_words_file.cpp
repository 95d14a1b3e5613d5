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
        if (m_problem != FileError::None)
            return false;
        QByteArray bytes;
        if (m_encoding == Encoding::Utf8)
            bytes = m_utf8.encode(m_chunk);
        if (m_encoding == Encoding::Utf8 ? m_utf8.hasError() : !AppendWindows1251(m_chunk, bytes))
            m_problem = FileError::NotInCodePage;
        m_chunk.clear();
        if (m_problem == FileError::None && !WriteAll(bytes))
            m_problem = FileError::WriteError;
        return m_problem == FileError::None;
    }

    FileError Problem() const { return m_problem; }

private:
    // In UTF-16 units: 32768 Cyrillic letters make 64 KB of UTF-8 but 32 KB of Windows-1251. Lines
    // are added whole before the check, so a chunk can be longer.
    static constexpr qsizetype ChunkUnits = 32 * 1024;

    // A short write is tried again, so that the device tells why it stopped.
    bool WriteAll(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const qint64 written = m_device.write(bytes.data(), bytes.size());
            // Zero counts as failure, or the loop would never end.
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
    FileError m_problem = FileError::None;
};

FileError Finish(ChunkWriter &writer)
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
        // QIODevice::write refuses a device that is not open.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    FileError Error() const { return m_error; }
    const QString &Reason() const { return m_reason; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // All or nothing, since ReplacingFile::Write loops until every byte is taken. ChunkWriter
        // stops at the first failure, so a later success cannot overwrite the error.
        m_error = m_file.Write(QByteArrayView(data, size), m_reason);
        return m_error == FileError::None ? size : -1;
    }

private:
    ReplacingFile &m_file;
    FileError m_error = FileError::None;
    QString m_reason;
};

// What an error of the new file means for a save: a save makes its file, so what is not found
// is the folder; a failed read of it is a failed write.
FileError SaveErrorOf(FileError error)
{
    switch (error) {
    case FileError::NotFound:
        return FileError::FolderNotFound;
    case FileError::ReadError:
    case FileError::Other:
        return FileError::WriteError;
    case FileError::None:
    case FileError::NoPermission:
    case FileError::FolderNoPermission:
    case FileError::NotOwnerInStickyFolder:
    case FileError::ReadOnlyFileSystem:
    case FileError::FileTooLarge:
    case FileError::IsDirectory:
    case FileError::IsFifo:
    case FileError::IsDevice:
    case FileError::IsSocket:
    case FileError::NotRegularFile:
    case FileError::LinkLoop:
    case FileError::NameTooLong:
    case FileError::InUse:
    case FileError::OutOfMemory:
    case FileError::DiskFull:
    case FileError::WriteError:
    case FileError::FolderNotFound:
    case FileError::NotInCodePage:
        break;
    }
    return error;
}

} // namespace

FileError WriteWordList(QIODevice &device, const FoundWords &words, const QString &summary,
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

FileError WriteDictionary(QIODevice &device, const FoundWords &words)
{
    ChunkWriter writer(device, Encoding::Windows1251);
    bool ok = true;
    words.ForEachShown([&](qsizetype, LineView word) { ok = ok && writer.Line(word, u"\r\n"); });
    return Finish(writer);
}

SaveResult SaveFile(const QString &path, const std::function<FileError(QIODevice &)> &write)
{
    SaveResult result;
    result.path = path;
    try {
        ReplacingFile file;
        QString reason;
        FileError error = file.Open(path, reason);
        FileError problem = FileError::None;
        if (error == FileError::None) {
            ReplacingDevice device(file);
            problem = write(device);
            if (problem == FileError::WriteError) {
                error = device.Error();
                reason = device.Reason();
            } else if (problem == FileError::None) {
                error = file.Commit(reason);
            }
        }
        if (error != FileError::None)
            problem = SaveErrorOf(error);
        result.problem = problem;
        if (problem == FileError::WriteError)
            result.systemReason = reason;
    } catch (const std::bad_alloc &) {
        // The new file, if any, is gone with `file`.
        result.problem = FileError::OutOfMemory;
    }
    return result;
}
