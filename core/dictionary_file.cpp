#include "dictionary_file.h"

#include "snapshot.h"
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

// What each byte of the file is, worked out once with the decoder: a word letter (with its
// unit, folded unit and letter bit), CR, LF or anything else. Windows-1251 has one unit per
// byte, so the file is then decoded, checked and summarised in one pass over its bytes with
// no call per character, and the alphabet stays defined by IsWordLetter alone.
class ByteTable
{
public:
    enum Kind : quint8 { Invalid, Letter, Cr, Lf };

    struct Entry
    {
        char16_t unit = 0;
        char16_t folded = 0;
        quint8 bit = 0;
        Kind kind = Invalid;
    };

    ByteTable()
    {
        QStringDecoder whole("windows-1251");
        if (!whole.isValid())
            return;
        std::array<char, 256> all;
        for (int b = 0; b < 256; ++b)
            all[size_t(b)] = char(b);
        const QString decodedAll = whole(QByteArrayView(all.data(), qsizetype(all.size())));
        if (decodedAll.size() != qsizetype(all.size()))
            return; // not one unit per byte: this reader cannot use the code page
        const UnitClasses &classes = ClassesOfUnits();
        for (int b = 0; b < 256; ++b) {
            QStringDecoder one("windows-1251");
            const QString decoded = one(QByteArrayView(&all[size_t(b)], 1));
            // A byte the code page does not define stays invalid.
            if (one.hasError() || decoded.size() != 1 || decoded[0] != decodedAll[b])
                continue;
            Entry &entry = m_entries[size_t(b)];
            entry.unit = decoded[0].unicode();
            if (entry.unit == u'\r') {
                entry.kind = Cr;
            } else if (entry.unit == u'\n') {
                entry.kind = Lf;
            } else if (IsWordLetter(QChar(entry.unit))) {
                const UnitClasses::Class unitClass = classes(entry.unit);
                entry.kind = Letter;
                entry.folded = unitClass.folded;
                entry.bit = unitClass.bit;
            }
        }
        m_valid = true;
    }

    bool IsValid() const { return m_valid; }
    const Entry &operator[](char byte) const { return m_entries[uchar(byte)]; }

private:
    std::array<Entry, 256> m_entries{};
    bool m_valid = false;
};

const ByteTable &Bytes()
{
    static const ByteTable table;
    return table;
}

// Splits the data into lines piece by piece, checking every byte as it goes, so the first
// invalid byte stops the work at once. The lines of a piece are kept in one block of text:
// each line is a QString that shares the block (and ends with a '\0' there). A million lines
// then cost a few dozen allocations instead of a million and less than half the memory,
// which is most of the time a large file takes to load. A line kept elsewhere keeps its
// block, two megabytes at most, until it is changed or dropped.
class DictionaryParser
{
public:
    explicit DictionaryParser(bool keepLines) : m_keepLines(keepLines) { }

    bool CanDecode() const { return m_bytes.IsValid(); }

    // False once the data is known to be invalid or a Ctrl-Z has ended it.
    bool WantsMore() const { return m_valid && !m_ended; }

    void Feed(QByteArrayView bytes);
    DictionaryFile Finish();

private:
    void StartPiece(qsizetype size);
    void EndLine();
    void Fail()
    {
        m_valid = false;
        m_lines = QStringList();
        m_signatures = QList<LineSignature>();
        m_piece = QString();
        m_lineStart = m_write = m_pieceEnd = nullptr;
    }

    const ByteTable &m_bytes = Bytes();
    const bool m_keepLines;
    QString m_piece; // the block that the lines of the current piece share
    char16_t *m_lineStart = nullptr; // the unfinished line, in m_piece
    char16_t *m_write = nullptr; // where its next unit goes
    char16_t *m_pieceEnd = nullptr;
    SignatureBuilder m_signature; // of the unfinished line
    bool m_crPending = false; // the last byte was a CR: the next one must be LF
    bool m_valid = true;
    bool m_ended = false;
    QStringList m_lines;
    QList<LineSignature> m_signatures;
};

void DictionaryParser::StartPiece(qsizetype size)
{
    // Every byte gives at most one unit (a CR LF gives the '\0' after its line), and one more
    // unit ends a last line that has no CR LF.
    if (m_pieceEnd - m_write >= size + 1)
        return;
    // The unfinished line moves to the new block; a line longer than a piece gets room to
    // grow, so that it is not copied once per piece.
    const qsizetype carried = m_write - m_lineStart;
    QString piece(carried + size + 1 + (carried > size ? carried : 0), Qt::Uninitialized);
    char16_t *const begin = piece.data_ptr().data();
    if (carried > 0)
        std::memcpy(begin, m_lineStart, size_t(carried) * sizeof(char16_t));
    m_lineStart = begin;
    m_write = begin + carried;
    m_pieceEnd = begin + piece.size();
    m_piece = std::move(piece);
}

void DictionaryParser::EndLine()
{
    if (!m_keepLines)
        return;
    const qsizetype length = m_write - m_lineStart;
    *m_write++ = u'\0';
    QString::DataPointer line = m_piece.data_ptr(); // one more reference to the block
    line.ptr = m_lineStart;
    line.size = length;
    m_lines.append(QString(std::move(line)));
    m_signatures.append(m_signature.Take());
    Q_ASSERT(m_signatures.constLast().SameText(SignatureOf(m_lines.constLast())));
    m_lineStart = m_write;
}

void DictionaryParser::Feed(QByteArrayView bytes)
{
    if (!WantsMore())
        return;
    if (!CanDecode())
        return Fail();
    if (const qsizetype stop = bytes.indexOf(CtrlZ); stop >= 0) {
        bytes = bytes.first(stop);
        m_ended = true;
    }
    if (m_keepLines)
        StartPiece(bytes.size());

    for (const char byte : bytes) {
        const ByteTable::Entry &entry = m_bytes[byte];
        if (m_crPending) {
            // Only CR LF may end a line; a lone CR or LF is just another non-letter.
            if (entry.kind != ByteTable::Lf)
                return Fail();
            m_crPending = false;
            EndLine();
            continue;
        }
        if (entry.kind == ByteTable::Letter) {
            if (m_keepLines) {
                *m_write++ = entry.unit;
                m_signature.Add(entry.folded, entry.bit);
            }
        } else if (entry.kind == ByteTable::Cr) {
            m_crPending = true;
        } else {
            return Fail();
        }
    }
}

DictionaryFile DictionaryParser::Finish()
{
    if (m_crPending) // a CR at the very end has no LF
        Fail();
    if (!m_valid)
        return {};
    if (m_write != m_lineStart) // a final CR LF starts no line; anything after it does
        EndLine();
    m_piece = QString();
    return {true, std::move(m_lines), std::move(m_signatures)};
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
