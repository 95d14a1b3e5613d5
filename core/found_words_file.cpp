#include "found_words_file.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>

namespace {

// Gathers text and hands it to the device encoded, some tens of kilobytes at a time: a million
// words are a few dozen writes rather than a million.
class ChunkWriter
{
public:
    ChunkWriter(QIODevice &device, QStringEncoder &encoder) : m_device(device), m_encoder(encoder) { }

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
        // Windows-1251 has no character outside the Basic Multilingual Plane, and the encoder
        // would drop a lone surrogate without a word.
        const bool surrogates
            = std::any_of(m_chunk.cbegin(), m_chunk.cend(), [](QChar c) { return c.isSurrogate(); });
        const QByteArray bytes = m_encoder.encode(m_chunk);
        m_chunk.clear();
        if (m_encoder.hasError() || (surrogates && !IsUtf8()))
            m_problem = SaveProblem::NotInCodePage;
        else if (!WriteAll(bytes))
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

    bool IsUtf8() const { return m_encoder.name() == QByteArrayView("UTF-8"); }

    QIODevice &m_device;
    QStringEncoder &m_encoder;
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
    QStringEncoder encoder(QStringEncoder::Utf8);
    ChunkWriter writer(device, encoder);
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
    QStringEncoder encoder("windows-1251");
    if (!encoder.isValid())
        return SaveProblem::NoCodePage;
    ChunkWriter writer(device, encoder);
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
