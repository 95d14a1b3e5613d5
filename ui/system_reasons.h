#pragma once

#include "core/found_words_file.h"
#include "core/platform/file_access.h"

#include <QString>

// Why the system would not let a file be read or written, in the words the error box uses after
// «Не удалось … файл «…»: ». One table for reading and saving (system_reasons.cpp), so that a
// failure both can meet reads the same in both. A failure a platform newly tells of gets a
// FileError (or SaveProblem) value and a row in that table.

// Why a file could not be opened or read; for ReadError and Other with the system's own words.
QString ReadReason(FileError error, const QString &systemWords);

// Why the found words could not be saved; for WriteError with the system's own words.
QString SaveReason(SaveProblem problem, const QString &systemWords);
