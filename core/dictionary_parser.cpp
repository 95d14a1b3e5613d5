#include "dictionary_parser.h"

#include "words.h"

#include <QStringDecoder>

#include <array>

namespace {

constexpr char CtrlZ = '\x1a';
constexpr qsizetype FollowingBytes = 8;

// What each byte of the file is, worked out once with the decoder: a word letter (with its
// unit, folded unit and letter bit), CR, LF or anything else. Windows-1251 has one unit per
// byte, so the file is then decoded, checked and summarised in one pass over its bytes with
// no call per character, and the alphabet stays defined by IsWordLetter alone.
class ByteTable
{
public:
    enum Kind : quint8 { Invalid, Letter, Cr };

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

} // namespace

bool DictionaryParser::CanDecode()
{
    return Bytes().IsValid();
}

void DictionaryParser::Reserve(qint64 lines, qint64 units)
{
    // Scan asks for room for a whole piece at a time, so the last piece needs that much.
    if (m_keepLines)
        m_builder.Reserve(lines, units + DictionaryFileChunkSize);
}

void DictionaryParser::Feed(QByteArrayView bytes)
{
    if (!WantsMore() || bytes.isEmpty())
        return;
    if (const qsizetype stop = bytes.indexOf(CtrlZ); stop >= 0) {
        bytes = bytes.first(stop);
        m_ended = true;
    }
    if (m_crPending) {
        // A CR ended the last piece: only an LF may follow it.
        if (bytes.isEmpty())
            return;
        if (bytes.front() != '\n')
            return FailAtPendingCr(bytes);
        m_crPending = false;
        EndLine(m_written);
        ++m_offset;
        m_previous = '\n';
        bytes = bytes.sliced(1);
    }
    if (m_keepLines)
        Scan<true>(bytes);
    else
        Scan<false>(bytes);
}

template <bool KeepLines> void DictionaryParser::Scan(QByteArrayView bytes)
{
    const ByteTable &table = Bytes();
    const char *const data = bytes.data();
    const qsizetype size = bytes.size();
    if (size == 0)
        return;
    QChar *line = KeepLines ? m_builder.Room(m_written, size) : nullptr;
    qsizetype written = m_written;

    for (qsizetype i = 0; i < size; ++i) {
        const ByteTable::Entry &entry = table[data[i]];
        if (entry.kind == ByteTable::Letter) {
            if constexpr (KeepLines) {
                line[written] = QChar(entry.unit);
                m_signature.Add(entry.folded, entry.bit);
            }
            ++written;
            continue;
        }
        if (entry.kind == ByteTable::Cr) {
            if (i + 1 == size) { // the LF, if any, is in the next piece
                m_crPending = true;
                m_beforeCr = i > 0 ? uchar(data[i - 1]) : m_previous;
                break;
            }
            if (data[i + 1] == '\n') {
                ++i;
                EndLine(written);
                if constexpr (KeepLines)
                    line += written;
                written = 0;
                continue;
            }
        }
        m_written = written;
        return Fail(bytes, i);
    }
    m_written = written;
    m_offset += size;
    m_previous = uchar(data[size - 1]);
}

void DictionaryParser::EndLine(qsizetype length)
{
    if (m_keepLines)
        m_builder.EndLine(length, m_signature.Take());
    m_written = 0;
    ++m_line;
}

void DictionaryParser::Fail(QByteArrayView bytes, qsizetype at)
{
    m_problem = FileProblem::InvalidText;
    m_invalid.line = m_line;
    m_invalid.offset = m_offset + at;
    m_invalid.byte = uchar(bytes[at]);
    m_invalid.previous = at > 0 ? uchar(bytes[at - 1]) : m_previous;
    m_invalid.following = bytes.sliced(at, std::min(FollowingBytes, bytes.size() - at)).toByteArray();
}

void DictionaryParser::FailAtPendingCr(QByteArrayView next)
{
    m_problem = FileProblem::InvalidText;
    m_invalid.line = m_line;
    m_invalid.offset = m_offset - 1;
    m_invalid.byte = '\r';
    m_invalid.previous = m_beforeCr;
    m_invalid.following = '\r' + next.first(std::min(FollowingBytes - 1, next.size())).toByteArray();
}

DictionaryFile DictionaryParser::Finish(const std::function<bool(double done)> &keepGoing)
{
    if (m_problem == FileProblem::None && m_crPending) // a CR at the very end has no LF
        FailAtPendingCr({});
    DictionaryFile result;
    result.problem = m_problem;
    if (m_problem != FileProblem::None) {
        result.invalid = m_invalid;
        return result;
    }
    if (m_written > 0) // a final CR LF starts no line; anything after it does
        EndLine(m_written);
    if (m_keepLines) {
        std::optional<LineStore> lines = m_builder.Finish(keepGoing);
        if (!lines)
            result.problem = FileProblem::Cancelled;
        else
            result.lines = std::move(*lines);
    }
    return result;
}
