#include "found_words_file.h"

#include "windows1251.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QStringEncoder>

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

// What the system refused, told from the device's error and from the path.
SaveProblem Classify(const QFileDevice &file, const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return SaveProblem::IsDirectory;
    if (!info.absoluteDir().exists())
        return SaveProblem::FolderNotFound;
    // The file is first written beside the final one under a name a few characters longer.
    if (QFile::encodeName(info.fileName()).size() + 7 > 255)
        return SaveProblem::NameTooLong;
    if (file.error() == QFileDevice::PermissionsError || (info.exists() && !info.isWritable()))
        return SaveProblem::NoPermission;
    if (file.error() == QFileDevice::ResourceError)
        return SaveProblem::DiskFull;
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
    QSaveFile file(path);
    SaveProblem problem = SaveProblem::None;
    if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly)) {
        problem = Classify(file, path);
    } else {
        problem = write(file);
        if (problem == SaveProblem::WriteError || (problem == SaveProblem::None && !file.commit()))
            problem = Classify(file, path);
    }
    if (problem != SaveProblem::None) {
        result.problem = problem;
        if (problem == SaveProblem::WriteError)
            result.systemReason = file.errorString();
        file.cancelWriting();
    }
    return result;
}
