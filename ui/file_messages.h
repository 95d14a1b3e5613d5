#pragma once

#include <QString>

struct DictionaryFile;

// What the error box says when a dictionary file gave no dictionary (not for a file refused
// for its characters, which has a dialog of its own, nor for a cancelled load).
QString FileProblemMessage(const DictionaryFile &file);

// A path short enough for a message box: a long one keeps its start and its end.
QString ShortenedPath(const QString &path);
