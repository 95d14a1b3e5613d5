#include "placements.h"

#include "words.h"

#include <QMultiHash>

#include <vector>

namespace {

// Letter counts of the word, and a scratch table for the line under test,
// both indexed by folded unit so that any character can be handled.
class UnitBudget
{
public:
    explicit UnitBudget(QStringView word) : m_available(0x10000, 0), m_taken(0x10000, 0)
    {
        for (QChar c : word)
            ++m_available[FoldUnit(c.unicode())];
    }

    // True when every folded unit of `line` is available often enough.
    bool Covers(QStringView line)
    {
        bool ok = true;
        qsizetype used = 0;
        for (; used < line.size(); ++used) {
            const char16_t folded = FoldUnit(line[used].unicode());
            if (++m_taken[folded] > m_available[folded]) {
                ok = false;
                ++used;
                break;
            }
        }
        for (qsizetype i = 0; i < used; ++i)
            m_taken[FoldUnit(line[i].unicode())] = 0;
        return ok;
    }

private:
    std::vector<quint32> m_available;
    std::vector<quint32> m_taken;
};

// Finds, among matching lines, the first line of each class of equal words.
class ClassIndex
{
public:
    explicit ClassIndex(const QStringList &lines) : m_lines(lines) { }

    // True when `line` is the first of its class seen so far.
    bool IsNewClass(int line, quint64 hash)
    {
        for (auto it = m_firstByHash.constFind(hash); it != m_firstByHash.cend() && it.key() == hash; ++it) {
            if (CompareWords(m_lines[*it], m_lines[line]) == 0)
                return false;
        }
        m_firstByHash.insert(hash, line);
        return true;
    }

private:
    const QStringList &m_lines;
    QMultiHash<quint64, int> m_firstByHash;
};

// The pass that finds the matching classes and marks their first lines.
qsizetype MarkMatches(QStringView word, const DictionarySnapshot &snapshot, const MarkLine &mark)
{
    const LineSignature wordSignature = SignatureOf(word);
    const quint64 foreign = ~wordSignature.letters;
    const QStringList &lines = snapshot.lines;
    const LineSignature *signatures = snapshot.signatures.constData();
    const qsizetype lineCount = snapshot.signatures.size();

    UnitBudget budget(word);
    ClassIndex classes(lines);
    std::vector<int> firstLines;
    int greatest = -1;

    for (qsizetype i = 0; i < lineCount; ++i) {
        const LineSignature &s = signatures[i];
        if (s.length == 0 || s.length > wordSignature.length || (s.letters & foreign) != 0)
            continue;
        const int line = int(i);
        if (!budget.Covers(lines[line]) || !classes.IsNewClass(line, s.hash))
            continue;
        firstLines.push_back(line);
        if (greatest < 0 || CompareWords(lines[line], lines[greatest]) > 0)
            greatest = line;
    }

    if (mark) {
        for (int line : firstLines) {
            if (line != greatest)
                mark(line);
        }
        if (greatest >= 0)
            mark(greatest);
    }
    return qsizetype(firstLines.size());
}

} // namespace

qsizetype CountPlacements(QStringView word, const DictionarySnapshot &snapshot, const MarkLine &mark)
{
    Q_ASSERT(snapshot.lines.size() == snapshot.signatures.size());
    if (word.isEmpty())
        return 0;
    return MarkMatches(word, snapshot, mark);
}

qsizetype CountPlacements(QStringView word, const QStringList &lines, const MarkLine &mark)
{
    return CountPlacements(word, DictionarySnapshot::FromLines(lines), mark);
}
