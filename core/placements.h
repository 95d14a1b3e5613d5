#pragma once

#include "snapshot.h"

#include <QStringView>

#include <functional>

// Called with the index of a dictionary line to colour as a match.
using MarkLine = std::function<void(int line)>;

// How many dictionary words are placements of `word`: words made of some of
// its letters, each letter position used at most once, in any order, case
// ignored. Lines equal as words form one class, which counts once and whose
// first line is marked. The greatest matching class (in CompareWords order) is
// marked last; the others are marked in line order. Empty lines never match.
//
// The cost is linear in the dictionary's size whatever the word's length: a
// line matches when its folded units form a sub-multiset of the word's.
qsizetype CountPlacements(QStringView word, const DictionarySnapshot &snapshot, const MarkLine &mark = {});

qsizetype CountPlacements(QStringView word, const QStringList &lines, const MarkLine &mark = {});
