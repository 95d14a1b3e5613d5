#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QFile>
#include <QStringList>

// What a model shows and what a file holds, as plain values for comparisons.

// The display text of every row of a flat model, in row order.
inline QStringList Rows(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.index(row, 0).data().toString());
    return rows;
}

// The bytes of the file at `path`; none when it cannot be read.
inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
