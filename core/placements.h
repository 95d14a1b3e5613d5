#pragma once

#include "core/line_bits.h"
#include "core/line_store.h"

#include <QStringList>
#include <QStringView>

struct PlacementCount
{
    qsizetype count = 0;
    // The first line of each matching class.
    LineBits matched;
    // The line marked last: the first line of the greatest matching class in CompareWords
    // order; -1 when nothing matched.
    qsizetype lastMarked = -1;
};

// How many dictionary words are placements of `word`: words made of some of its letters, each
// letter position used at most once, in any order, case ignored. Lines equal as words form one
// class, which counts once and whose first line is matched. Empty lines never match.
//
// The cost is linear in the dictionary's size whatever the word's length: a line matches when
// its folded units form a sub-multiset of the word's.
PlacementCount CountPlacements(QStringView word, const LineStore &lines);

inline PlacementCount CountPlacements(QStringView word, const QStringList &lines)
{
    return CountPlacements(word, LineStore::FromLines(lines));
}
