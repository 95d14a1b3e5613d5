#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The words counted in every trial: lower-case Russian words of these lengths.
inline constexpr std::array<int, 4> CountedWordLengths{5, 10, 20, 100};
inline constexpr std::uint64_t DictionarySeed = 20240611;
// Words added one by one after a load, in the core trial.
inline constexpr int AddedWords = 5000;

QString CountedWord(int length);

// One trial runs in a fresh process, so that every load meets an unused heap as a user's first
// load does. A trial prints "key value" lines on stdout; times are in milliseconds.

// Reads and checks the file with the core alone, then counts each word `repeats` times next to
// the plain pass and prints the medians.
int RunCoreTrial(const QString &path, int repeats);

// Reads a list of repeated words on one thread and on two, and how closely its progress
// follows the time.
int RunRepeatedTrial(const QString &path);

// Reads the file (after `readsBefore` reads of it in the same process) and prints where each
// step started and ended, in time and on the bar.
int RunProgressTrace(const QString &path, int readsBefore);

// Times the yardstick of a load: reading the file and touching fresh memory in proportion.
int RunYardstickTrial(const QString &path);

// Drives the window offscreen: load, count and "Далее" for each word, add, delete, clear.
int RunWindowTrial(int &argc, char **argv, const QString &path);
