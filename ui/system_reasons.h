#pragma once

#include "core/platform/file_access.h"

#include <QString>

// Why the system would not let a file be read or written, in the words the error box uses after
// «Не удалось … файл «…»: ». One table for reading and saving (system_reasons.cpp), so that a
// failure both can meet reads the same in both. A failure a platform newly tells of gets a
// FileError value and a row in that table.

enum class FileUse { Reading, Writing };

// Why a file could not be read or written. Never the system's own words, which may be in any
// language: what no row names gets a neutral text.
QString FileReason(FileError error, FileUse use);
