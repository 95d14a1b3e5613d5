#pragma once

#include <QAbstractItemModel>
#include <QVariant>

#include <new>

// data() of a flat list model: nothing for an index that is not one of its rows, else what
// `make(row)` gives. Views ask from inside Qt Widgets, which is built without exception support:
// running out of memory must not leave data(), so a row that cannot be made shows as nothing.
template <typename F> QVariant ListData(const QAbstractItemModel &model, const QModelIndex &index, F make)
{
    using Check = QAbstractItemModel::CheckIndexOption;
    if (!model.checkIndex(index, Check::IndexIsValid | Check::ParentIsInvalid))
        return {};
    try {
        return make(index.row());
    } catch (const std::bad_alloc &) {
        return {};
    }
}
