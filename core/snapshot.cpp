#include "snapshot.h"

#include "words.h"

int LetterBit(char16_t folded)
{
    if (folded >= u'а' && folded <= u'я')
        return folded - u'а';
    if (folded == u'ё')
        return 32;
    if (folded >= u'a' && folded <= u'z')
        return 33 + (folded - u'a');
    return OtherUnitBit;
}

LineSignature SignatureOf(QStringView line)
{
    // FNV-1a over the folded units.
    quint64 hash = 0xcbf29ce484222325ULL;
    quint64 letters = 0;
    for (QChar c : line) {
        const char16_t folded = FoldUnit(c.unicode());
        letters |= quint64(1) << LetterBit(folded);
        hash = (hash ^ folded) * 0x100000001b3ULL;
    }
    return {letters, hash, qint32(line.size())};
}

DictionarySnapshot DictionarySnapshot::FromLines(const QStringList &lines)
{
    DictionarySnapshot snapshot;
    snapshot.lines = lines;
    snapshot.signatures.reserve(lines.size());
    for (const QString &line : lines)
        snapshot.signatures.append(SignatureOf(line));
    return snapshot;
}
