#pragma once

#include <QAbstractItemModel>
#include <QStringList>

// The display text of every row of a flat model, in row order.
inline QStringList Rows(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.index(row, 0).data().toString());
    return rows;
}
