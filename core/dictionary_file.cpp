#include "dictionary_file.h"

#include "words.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace {

constexpr char CtrlZ = '\x1a';

// IsWordLetter answered for every UTF-16 unit at once, one bit each (8 KiB), so the scan over
// the decoded text makes no call per character and the alphabet stays defined in one place.
class LetterTable
{
public:
    LetterTable()
    {
        for (int u = 0; u <= 0xFFFF; ++u) {
            if (IsWordLetter(QChar(char16_t(u))))
                m_bits[u >> 6] |= quint64(1) << (u & 63);
        }
    }

    bool Contains(char16_t u) const { return (m_bits[u >> 6] >> (u & 63)) & 1; }

private:
    std::array<quint64, 1024> m_bits{};
};

const LetterTable &Letters()
{
    static const LetterTable table;
    return table;
}

// Decodes the data piece by piece and splits it into lines as it goes. Only the unfinished last
// line is carried from one piece to the next, so the whole text is never held twice, and the
// first invalid character stops the work at once.
class DictionaryParser
{
public:
    explicit DictionaryParser(bool keepLines) : m_keepLines(keepLines) { }

    bool CanDecode() const { return m_decoder.isValid(); }

    // False once the data is known to be invalid or a Ctrl-Z has ended it.
    bool WantsMore() const { return m_valid && !m_ended; }

    void Feed(QByteArrayView bytes);
    DictionaryFile Finish();

private:
    static constexpr qsizetype DecodeStep = 64 * 1024;

    void Split(QByteArrayView bytes);
    void Fail()
    {
        m_valid = false;
        m_lines = QStringList();
        m_buffer = QString();
        m_tail = 0;
    }

    void AddLine(const QChar *begin, qsizetype length)
    {
        if (m_keepLines)
            m_lines.append(QString(begin, length));
    }

    QStringDecoder m_decoder{"windows-1251"};
    const LetterTable &m_letters = Letters();
    const bool m_keepLines;
    QString m_buffer; // the unfinished line, followed by the piece being split
    qsizetype m_tail = 0; // length of the unfinished line at the front of m_buffer
    bool m_crPending = false; // the last piece ended with a CR: the next unit must be LF
    bool m_valid = true;
    bool m_ended = false;
    QStringList m_lines;
};

void DictionaryParser::Feed(QByteArrayView bytes)
{
    if (!WantsMore())
        return;
    if (const qsizetype stop = bytes.indexOf(CtrlZ); stop >= 0) {
        bytes = bytes.first(stop);
        m_ended = true;
    }
    // Small steps keep the decoded text in cache between decoding and splitting, and let
    // random data be refused after a few kilobytes.
    for (qsizetype pos = 0; pos < bytes.size() && m_valid; pos += DecodeStep)
        Split(bytes.sliced(pos, std::min(DecodeStep, bytes.size() - pos)));
}

void DictionaryParser::Split(QByteArrayView bytes)
{
    if (!m_decoder.isValid())
        return Fail();
    const qsizetype needed = m_tail + m_decoder.requiredSpace(bytes.size());
    if (m_buffer.size() < needed)
        m_buffer.resize(needed);
    QChar *const begin = m_buffer.data();
    const QChar *const end = m_decoder.appendToBuffer(begin + m_tail, bytes);
    if (m_decoder.hasError())
        return Fail();

    const QChar *p = begin + m_tail;
    const QChar *lineStart = begin;
    if (m_crPending) {
        if (p == end)
            return;
        if (p->unicode() != u'\n')
            return Fail();
        m_crPending = false;
        AddLine(begin, m_tail);
        lineStart = ++p;
    }
    while (p != end) {
        const char16_t u = p->unicode();
        if (m_letters.Contains(u)) {
            ++p;
            continue;
        }
        // Only CR LF may end a line; a lone CR or LF is just another non-letter.
        if (u != u'\r')
            return Fail();
        if (p + 1 == end) {
            m_crPending = true;
            break;
        }
        if (p[1].unicode() != u'\n')
            return Fail();
        AddLine(lineStart, p - lineStart);
        p += 2;
        lineStart = p;
    }
    m_tail = p - lineStart;
    if (lineStart != begin && m_tail > 0)
        std::memmove(begin, lineStart, m_tail * sizeof(QChar));
}

DictionaryFile DictionaryParser::Finish()
{
    if (m_crPending) // a CR at the very end has no LF
        Fail();
    if (!m_valid)
        return {};
    if (m_tail > 0) // a final CR LF starts no line; anything after it does
        AddLine(m_buffer.constData(), m_tail);
    m_buffer = QString();
    m_tail = 0;
    return {true, std::move(m_lines)};
}

[[noreturn]] void Throw(const QString &failure, const QString &path, const QString &reason)
{
    const QString message = u"%1 «%2»: %3"_qs.arg(failure, QDir::toNativeSeparators(path), reason);
    throw DictionaryFileError(message.toStdString());
}

[[noreturn]] void ThrowCannotOpen(const QString &path, const QString &reason)
{
    Throw(u"Не удалось открыть файл"_qs, path, reason);
}

[[noreturn]] void ThrowCannotRead(const QString &path, const QString &reason)
{
    Throw(u"Не удалось прочитать файл"_qs, path, reason);
}

QString NotFoundReason()
{
    return u"файл не найден"_qs;
}

QString DirectoryReason()
{
    return u"это папка, а не файл"_qs;
}

QString NotRegularReason()
{
    return u"это не обычный файл"_qs;
}

#ifdef Q_OS_UNIX

QString ReasonFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return NotFoundReason();
    case EACCES:
    case EPERM:
        return u"нет прав на чтение"_qs;
    case EISDIR:
        return DirectoryReason();
    case ENXIO: // what open() says for a socket
        return NotRegularReason();
    case EIO:
        return u"ошибка ввода-вывода"_qs;
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString ReasonFromMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return DirectoryReason();
    if (S_ISFIFO(mode))
        return u"это именованный канал, а не обычный файл"_qs;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"это устройство, а не обычный файл"_qs;
    if (S_ISSOCK(mode))
        return u"это сокет, а не обычный файл"_qs;
    return NotRegularReason();
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor() { ::close(m_fd); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int Get() const { return m_fd; }

private:
    int m_fd;
};

DictionaryFile ReadAndParse(const QString &path, bool keepLines)
{
    DictionaryParser parser(keepLines);
    if (!parser.CanDecode())
        ThrowCannotRead(path, u"кодировка Windows-1251 недоступна"_qs);
    if (path.contains(QChar(u'\0')))
        ThrowCannotOpen(path, NotFoundReason());

    // O_NONBLOCK: opening a FIFO must not wait for a writer. The type is checked on the open
    // descriptor itself, so the path cannot be swapped for something else in between.
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        ThrowCannotOpen(path, ReasonFromErrno(errno));
    const FileDescriptor file(fd);

    struct stat info;
    if (::fstat(file.Get(), &info) != 0)
        ThrowCannotOpen(path, ReasonFromErrno(errno));
    if (!S_ISREG(info.st_mode))
        ThrowCannotOpen(path, ReasonFromMode(info.st_mode));

    QByteArray chunk(DictionaryFileChunkSize, Qt::Uninitialized);
    while (parser.WantsMore()) {
        const ssize_t got = ::read(file.Get(), chunk.data(), size_t(chunk.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowCannotRead(path, ReasonFromErrno(errno));
        }
        if (got == 0)
            break;
        parser.Feed(QByteArrayView(chunk.constData(), got));
    }
    return parser.Finish();
}

#else

DictionaryFile ReadAndParse(const QString &path, bool keepLines)
{
    DictionaryParser parser(keepLines);
    if (!parser.CanDecode())
        ThrowCannotRead(path, u"кодировка Windows-1251 недоступна"_qs);

    const QFileInfo info(path);
    if (!info.exists())
        ThrowCannotOpen(path, NotFoundReason());
    if (info.isDir())
        ThrowCannotOpen(path, DirectoryReason());
    if (!info.isFile())
        ThrowCannotOpen(path, NotRegularReason());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ThrowCannotOpen(path, file.errorString());
    if (file.isSequential())
        ThrowCannotOpen(path, NotRegularReason());

    QByteArray chunk(DictionaryFileChunkSize, Qt::Uninitialized);
    while (parser.WantsMore()) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            ThrowCannotRead(path, file.errorString());
        if (got == 0)
            break;
        parser.Feed(QByteArrayView(chunk.constData(), qsizetype(got)));
    }
    return parser.Finish();
}

#endif

} // namespace

DictionaryFile ParseDictionaryBytes(QByteArrayView bytes)
{
    // The same pieces as a file read, so both paths split the data the same way.
    DictionaryParser parser(true);
    for (qsizetype pos = 0; pos < bytes.size() && parser.WantsMore(); pos += DictionaryFileChunkSize)
        parser.Feed(bytes.sliced(pos, std::min(DictionaryFileChunkSize, bytes.size() - pos)));
    return parser.Finish();
}

DictionaryFile ReadDictionaryFile(const QString &path)
{
    return ReadAndParse(path, true);
}

bool CheckDictionaryFile(const QString &path)
{
    // The lines are not kept: a check of a large file allocates nothing per line.
    return ReadAndParse(path, false).valid;
}
