#pragma once

#include <QString>

// The window with a screen reader listening and without: Qt's accessibility switched on, with
// an update handler that asks for every event's object and the focused row, as a reader does.
// Each trial loads a generated dictionary, counts, goes to the next red line and back to edit
// mode in a fresh process, and prints "key value" lines; times are in milliseconds.
int RunAccessibilityTrial(int &argc, char **argv, bool listening, const QString &path);

// Runs the trial `runs` times each way, alternating, over `lines` generated lines, and prints the
// medians and their ratios.
int RunAccessibilityTable(int runs, qsizetype lines);
