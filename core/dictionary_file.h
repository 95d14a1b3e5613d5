#pragma once

#include "snapshot.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The dictionary file: Windows-1251 text, one word per line, lines separated by CR LF,
// everything from the first Ctrl-Z (0x1A) on ignored. It is valid when every line consists of
// word letters (IsWordLetter); empty lines are allowed.

// A file that cannot be opened or read. what() is a Russian message in UTF-8 that names the file
// and the reason.
class DictionaryFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct DictionaryFile
{
    bool valid = false;
    QStringList lines; // empty when !valid
    // One per line, made while the line was read (the classes are not marked).
    QList<LineSignature> signatures;
};

// Files are read in pieces of this many bytes, each checked before the next is read, so invalid
// data is refused without reading the rest.
inline constexpr qsizetype DictionaryFileChunkSize = 1024 * 1024;

// Decodes and checks the bytes of a dictionary file; an empty input is valid with no lines.
DictionaryFile ParseDictionaryBytes(QByteArrayView bytes);

// Reads the file once and parses it by the same rules. Anything but a regular file is refused
// without waiting on it. Throws DictionaryFileError when the file cannot be opened or read.
DictionaryFile ReadDictionaryFile(const QString &path);

// True when ReadDictionaryFile(path).valid; throws like it.
bool CheckDictionaryFile(const QString &path);
