#pragma once

#include <QString>
#include <QStringList>

// Trials of the dictionary view: the keys of result mode over 1.29 million lines nearly all of
// which match, and repaints of a view holding very long lines. Each runs in a fresh process
// and prints "key value" lines; times are in milliseconds.
int RunViewTrial(int &argc, char **argv, const QString &kind);

// Runs every view trial (or those named in `only`) `runs` times in fresh processes and prints
// their table of medians.
int RunViewTable(int runs, const QStringList &only = {});
