#include "ui/russian_file_details.h"

#include "ui/russian_plural.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#include <iterator>

namespace {

// A size as Russian writes it, in units of 1024 as Qt's dialog counts: «512 байт», «7,69 КБ».
QString RussianSize(qint64 bytes, const QLocale &russian)
{
    static const QString units[] = {u"КБ"_qs, u"МБ"_qs, u"ГБ"_qs, u"ТБ"_qs, u"ПБ"_qs, u"ЭБ"_qs};
    if (bytes < 1024) {
        const QString &byte = RussianPlural(bytes, u"байт"_qs, u"байта"_qs, u"байт"_qs);
        return GroupedNumber(bytes) + u'\u00a0' + byte;
    }
    double value = double(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return russian.toString(value, 'f', 2) + u'\u00a0' + units[unit];
}

// The file system model's columns, in Qt's order.
enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

class RussianFileDetails final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        const int column = index.column();
        if (!files || role != Qt::DisplayRole || (column != SizeColumn && column != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        if (column == SizeColumn) {
            // Folders and drives have no size, as in Qt's own column.
            if (files->isDir(source))
                return QIdentityProxyModel::data(index, role);
            return RussianSize(files->size(source), russian);
        }
        const QDateTime modified = files->lastModified(source);
        return modified.isValid() ? russian.toString(modified, QLocale::ShortFormat) : QString();
    }
};

} // namespace

void ShowFileDetailsInRussian(QFileDialog &dialog)
{
    // A system's own dialog takes no proxy: Qt leaves it alone.
    dialog.setProxyModel(new RussianFileDetails(&dialog));
}
