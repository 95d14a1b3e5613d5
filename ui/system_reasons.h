#pragma once

#include "core/platform/file_access.h"

#include <QString>

// Why the system would not let a file be read or written, in the words the error box uses after
// «Не удалось … файл «…»: ». One table for reading and saving (system_reasons.cpp), so that a
// failure both can meet reads the same in both. A failure a platform newly tells of gets a
// FileError value and a row in that table.

enum class FileUse { Reading, Writing };

// Why a file could not be read or written; for ReadError, WriteError and Other with the
// system's own words.
QString FileReason(FileError error, FileUse use, const QString &systemWords);
