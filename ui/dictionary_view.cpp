#include "dictionary_view.h"

#include "dictionary.h"
#include "messages.h"

#include <QClipboard>
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <new>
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
    setVerticalScrollMode(ScrollPerItem);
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
    // Only the rows on screen can add to the region; after "select all" the selection is
    // every row.
    const int top = FirstShownRow();
    const int bottom = std::min(Rows() - 1, top + viewport()->height() / RowHeight() + 1);
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (range.isValid() && range.parent() == rootIndex() && first <= last)
            region += QRect(
                0, (first - top) * RowHeight(), viewport()->width(), (last - first + 1) * RowHeight());
    }
    return region;
}

int DictionaryView::Rows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int DictionaryView::RowHeight() const
{
    if (m_rowHeight == 0) {
        // Measured on a sample rather than on a row, which may be megabytes long.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("ЁЙgy");
        m_rowHeight = std::max(
            1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
    }
    return m_rowHeight;
}

int DictionaryView::FirstShownRow() const
{
    return verticalScrollBar()->value();
}

int DictionaryView::RowsPerPage() const
{
    return std::max(1, viewport()->height() / RowHeight());
}

QModelIndex DictionaryView::IndexOfRow(int row) const
{
    return row >= 0 && row < Rows() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

QRect DictionaryView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn())
        return {};
    return QRect(0, (index.row() - FirstShownRow()) * RowHeight(), viewport()->width(), RowHeight());
}

QModelIndex DictionaryView::indexAt(const QPoint &point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    return IndexOfRow(FirstShownRow() + point.y() / RowHeight());
}

void DictionaryView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    const int row = index.row();
    const int top = FirstShownRow();
    const int page = RowsPerPage();
    int wanted = top;
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            wanted = row;
        else if (row >= top + page)
            wanted = row - page + 1;
        break;
    case PositionAtTop:
        wanted = row;
        break;
    case PositionAtBottom:
        wanted = row - page + 1;
        break;
    case PositionAtCenter:
        wanted = row - page / 2;
        break;
    }
    verticalScrollBar()->setValue(wanted);
}

void DictionaryView::doItemsLayout()
{
    // Nothing to lay out: skip QListView's table of every row's place.
    QAbstractItemView::doItemsLayout();
}

void DictionaryView::updateGeometries()
{
    const int page = RowsPerPage();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, Rows() - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void DictionaryView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void DictionaryView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_rowHeight = 0;
        updateGeometries();
    }
    QListView::changeEvent(event);
}

int DictionaryView::horizontalOffset() const
{
    return 0;
}

int DictionaryView::verticalOffset() const
{
    return FirstShownRow() * RowHeight();
}

bool DictionaryView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

QSize DictionaryView::viewportSizeHint() const
{
    return QAbstractItemView::viewportSizeHint();
}

QModelIndex DictionaryView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = Rows();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    if (row < 0)
        return IndexOfRow(action == MoveEnd ? rows - 1 : FirstShownRow());
    int next = row;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        next = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        next = row + 1;
        break;
    case MovePageUp:
        next = row - RowsPerPage();
        break;
    case MovePageDown:
        next = row + RowsPerPage();
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return IndexOfRow(std::clamp(next, 0, rows - 1));
}

void DictionaryView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = Rows();
    if (rows == 0 || !selectionModel())
        return;
    const QRect area = rect.normalized();
    const int top = FirstShownRow();
    const int first = std::clamp(top + area.top() / RowHeight(), 0, rows - 1);
    const int last = std::clamp(top + area.bottom() / RowHeight(), 0, rows - 1);
    selectionModel()->select(QItemSelection(IndexOfRow(first), IndexOfRow(last)), command);
}

void DictionaryView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int rows = Rows();
    const int height = RowHeight();
    const int top = FirstShownRow();
    const int first = top + std::max(0, event->rect().top()) / height;
    const int last = std::min(rows - 1, top + event->rect().bottom() / height);
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
    const bool hoverable = viewport()->underMouse();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = IndexOfRow(row);
        QStyleOptionViewItem option = base;
        option.rect = QRect(0, (row - top) * height, viewport()->width(), height);
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focused && index == current)
            option.state |= QStyle::State_HasFocus;
        if (hoverable && option.rect.contains(mouse))
            option.state |= QStyle::State_MouseOver;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void DictionaryView::keyPressEvent(QKeyEvent *event)
{
    if (event != QKeySequence::Copy) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    // What grows with the selection is made here, where running out of memory can be caught
    // before any of Qt's frames (built without exception support) is unwound.
    QString text;
    try {
        text = SelectedText();
    } catch (const std::bad_alloc &) {
        ShowErrorBox(window(), QStringLiteral("Недостаточно памяти, чтобы скопировать слова"));
        return;
    }
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

QString DictionaryView::SelectedText() const
{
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
    return words.join(u'\n');
}
