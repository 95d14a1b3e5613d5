#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>

// Files as the tests make and read them.

// `text` in Windows-1251, the dictionary file's encoding.
inline QByteArray Cp1251(const QString &text)
{
    QStringEncoder encode("windows-1251");
    return encode(text);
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
