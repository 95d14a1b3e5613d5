#include "dictionary_view.h"

#include "dictionary.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace {

// Draws the selection only while the view has the focus; otherwise selected
// rows look like the others, so a selected match still shows red.
class SelectionWhileFocused final : public QStyledItemDelegate
{
public:
    explicit SelectionWhileFocused(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain(option);
        if (!m_view->hasFocus())
            plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

QVariant MarkedInRed::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ForegroundRole) {
        if (QIdentityProxyModel::data(index, Dictionary::MarkedRole).toBool())
            return QColor(255, 0, 0);
        return {};
    }
    return QIdentityProxyModel::data(index, role);
}

QModelIndex MarkedInRed::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_dictionary)
        return QIdentityProxyModel::index(row, column, parent);
    if (parent.isValid() || column != 0 || row < 0 || row >= m_dictionary->Count())
        return {};
    return createIndex(row, column);
}

void MarkedInRed::setSourceModel(QAbstractItemModel *sourceModel)
{
    m_dictionary = qobject_cast<const Dictionary *>(sourceModel);
    QIdentityProxyModel::setSourceModel(sourceModel);
}

DictionaryView::DictionaryView(QWidget *parent) : QListView(parent)
{
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ExtendedSelection);
    setUniformItemSizes(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    setItemDelegate(new SelectionWhileFocused(this));
}

void DictionaryView::SelectAndShow(int row)
{
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void DictionaryView::selectAll()
{
    // Qt's own selectAll() looks at every row to skip hidden ones: a million
    // index lookups for what is here always one range.
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0 || (selectionMode() != ExtendedSelection && selectionMode() != MultiSelection)
        || selectionBehavior() != SelectItems) {
        QListView::selectAll();
        return;
    }
    const QItemSelection all(model()->index(0, 0, rootIndex()), model()->index(rows - 1, 0, rootIndex()));
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void DictionaryView::dataChanged(
    const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A list view lays out every row again on any change of data, and then asks
    // for the rectangle of every changed row. A mark only changes a colour,
    // which moves nothing, so repainting the rows on screen is enough.
    const bool colourOnly = !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
        return role == Dictionary::MarkedRole || role == Qt::ForegroundRole;
    });
    if (colourOnly)
        viewport()->update();
    else
        QListView::dataChanged(topLeft, bottomRight, roles);
}

QRegion DictionaryView::visualRegionForSelection(const QItemSelection &selection) const
{
    // Qt's version asks for the rectangle of every selected row; after "select
    // all" that is every row. Only the rows on screen can add to the region.
    const QModelIndex top = indexAt(QPoint(0, 0));
    if (!top.isValid())
        return QListView::visualRegionForSelection(selection);
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int lastShown = bottom.isValid() ? bottom.row() : model()->rowCount(rootIndex()) - 1;
    QItemSelection shown;
    for (const QItemSelectionRange &range : selection) {
        const int first = std::max(range.top(), top.row());
        const int last = std::min(range.bottom(), lastShown);
        if (range.isValid() && first <= last)
            shown.append(QItemSelectionRange(model()->index(first, range.left(), range.parent()),
                model()->index(last, range.right(), range.parent())));
    }
    return QListView::visualRegionForSelection(shown);
}

void DictionaryView::keyPressEvent(QKeyEvent *event)
{
    if (event != QKeySequence::Copy) {
        QListView::keyPressEvent(event);
        return;
    }
    // Ranges rather than indexes: after "select all" a million rows are one range.
    std::vector<int> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList words;
    words.reserve(qsizetype(rows.size()));
    for (int row : rows)
        words.append(model()->index(row, 0).data().toString());
    if (!words.isEmpty())
        QGuiApplication::clipboard()->setText(words.join(u'\n'));
    event->accept();
}
