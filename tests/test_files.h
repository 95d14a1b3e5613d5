#pragma once

#include "core/windows1251.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// Files as the tests make and read them.

// `text` in Windows-1251, the dictionary file's encoding: from the program's own table, since Qt
// without ICU (on Windows) has no such codec; test_windows1251 holds the table to Qt's codec.
inline QByteArray Cp1251(const QString &text)
{
    QByteArray bytes;
    if (!AppendWindows1251(text, bytes))
        qFatal("not in Windows-1251: %s", qPrintable(text));
    return bytes;
}

// The text of Windows-1251 `bytes`, by the same table; none of them may be 0x98.
inline QString FromCp1251(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const std::optional<char16_t> unit = DecodeWindows1251(uchar(b));
        if (!unit)
            qFatal("byte 0x%02x is not in Windows-1251", uchar(b));
        text += QChar(*unit);
    }
    return text;
}

// Writes `bytes` as the whole file at `path` and returns the path. A fixture that cannot be
// written ends the test program: nothing after it would mean anything.
inline QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
    return path;
}

// The bytes of the file at `path`; none when it cannot be read.
inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fresh folder for one test's files, removed with everything in it when the test ends. One
// that cannot be made ends the test program, as a file that cannot be written does.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        if (!m_dir.isValid())
            qFatal("cannot make a temporary folder: %s", qPrintable(m_dir.errorString()));
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes `bytes` as the whole file `name` in the folder and returns its path.
    QString File(const QString &name, const QByteArray &bytes) const
    {
        return WriteFile(filePath(name), bytes);
    }

private:
    QTemporaryDir m_dir;
};
