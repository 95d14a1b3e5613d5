#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// A trial that cannot go on says why and ends the process; its parent reports it.
[[noreturn]] inline void Fail(const QString &what)
{
    std::fprintf(stderr, "slovar-bench: %s\n", qUtf8Printable(what));
    std::exit(2);
}

inline double Milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

inline double Median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // An even count averages the two middle values: 1, 2, 3, 4 give 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A field of /proc/self/status in megabytes (VmRSS: resident now, VmHWM: the peak so far).
inline double ProcessMemoryMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
