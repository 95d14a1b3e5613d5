#pragma once

// The count worked out the plain way, shared by the counter's fuzz target and the tests: lines
// are grouped by their folded text, and a group matches when its folded units, counted, are
// all among the word's. Folding is Qt's own rule, unit by unit, not the program's tables.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <set>
#include <string>

inline std::u16string FoldedPlainly(QStringView s)
{
    std::u16string folded;
    folded.reserve(size_t(s.size()));
    for (QChar c : s)
        folded.push_back(QChar::toCaseFolded(c.unicode()));
    return folded;
}

// What the count must find.
struct PlainCount
{
    qsizetype count = 0;
    std::set<qsizetype> marked; // the first line of each matching group
    qsizetype last = -1; // the first line of the matching group whose folded text is greatest
};

inline PlainCount CountPlainly(const QString &word, const QStringList &lines)
{
    std::map<char16_t, int> available;
    for (char16_t u : FoldedPlainly(word))
        ++available[u];
    PlainCount result;
    std::set<std::u16string> seen;
    std::u16string greatest;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::u16string folded = FoldedPlainly(lines[i]);
        if (folded.empty() || !seen.insert(folded).second)
            continue;
        std::map<char16_t, int> needed;
        bool fits = true;
        for (char16_t u : folded)
            fits = fits && ++needed[u] <= available[u];
        if (!fits)
            continue;
        ++result.count;
        result.marked.insert(i);
        if (result.last < 0 || folded > greatest) {
            result.last = i;
            greatest = folded;
        }
    }
    return result;
}
