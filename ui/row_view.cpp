#include "ui/row_view.h"

#include "core/row_texts.h"
#include "ui/message_boxes.h"
#include "ui/window_texts.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <new>

namespace {

// A tooltip holds a long line's shown text in rows of this many characters.
constexpr qsizetype PreviewRowLength = 48;

// Whether the row shows all of its text, unelided and unclipped.
bool Fits(const QStyleOptionViewItem &item, const QAbstractItemView *view)
{
    const QStyle *style = view->style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view)
                               .intersected(view->viewport()->rect());
    // Qt's common style insets the text by this much on each side. With a frame margin of 2 and a
    // text area 200 pixels wide, 194 pixels are left for the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return item.fontMetrics.horizontalAdvance(item.text) <= textRect.width() - 2 * margin;
}

} // namespace

bool RowDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A row that shows no line (a header) has nothing to preview.
    if (const auto *texts = dynamic_cast<const RowTexts *>(index.model());
        texts && !texts->WholeText(index.row()))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Filled in as for painting, so item.text is the text the row displays and not the whole line.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    if (Fits(item, view)) {
        // Not handled: the view's own tooltip, if it has one, shows instead.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // The shown text is already a bounded prefix of the line; cut into rows it makes a tooltip
    // that fits on the screen.
    QStringList rows;
    // A text of 100 characters gives rows of 48, 48 and 4.
    for (qsizetype at = 0; at < item.text.size(); at += PreviewRowLength)
        rows.append(item.text.mid(at, PreviewRowLength));
    // Only the length is tested, so 97 characters make rows of 48 and 49. A text of a single
    // character keeps its one row.
    if (rows.size() > 1 && rows.constLast().size() == 1) { // a lone ellipsis ends the row above
        const QString ellipsis = rows.takeLast();
        rows.last() += ellipsis;
    }
    // Given the row's rectangle, Qt hides the tooltip once the mouse leaves that row.
    QToolTip::showText(event->globalPos(), rows.join(u'\n'), view->viewport(), item.rect);
    return true;
}

RowView::RowView(QWidget *parent) : QListView(parent)
{
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ExtendedSelection);
    // Goes with updateGeometries(), which gives the scroll bar a range in rows.
    setVerticalScrollMode(ScrollPerItem);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Parented to the view, which is how SetRowDelegate recognises a delegate it may delete.
    setItemDelegate(new RowDelegate(this));
}

namespace {
RowView::Watcher watcher;
} // namespace

void RowView::SetWatcher(const Watcher &newWatcher)
{
    watcher = newWatcher;
}

void RowView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    if (watcher.modelSet)
        watcher.modelSet(this, model);
}

void RowView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (watcher.currentMoved)
        watcher.currentMoved(this);
}

void RowView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    const auto firstRow = [](const QItemSelection &selection) {
        return selection.isEmpty() ? -1 : selection.constFirst().top();
    };
    if (watcher.selectionChanged)
        watcher.selectionChanged(this, firstRow(selected), firstRow(deselected));
}

void RowView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // After the view's own focus is told, which comes once this returns: then its current row.
    if (watcher.currentMoved)
        QTimer::singleShot(0, this, [this] { watcher.currentMoved(this); });
}

void RowView::SetRowDelegate(RowDelegate *delegate)
{
    QAbstractItemDelegate *old = itemDelegate();
    setItemDelegate(delegate);
    // setItemDelegate does not take ownership, so a replaced delegate would otherwise linger until
    // the view goes. One that belongs to another parent is left alone, and the deletion waits
    // until the view has let go of it.
    if (old && old != delegate && old->parent() == this)
        delete old;
}

void RowView::SelectAndShow(int row, ScrollHint hint)
{
    const QModelIndex index = model()->index(row, 0);
    // Becoming current may already scroll the row just into view; the scrollTo below is what
    // applies `hint`. A model must be set before this is called.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, hint);
}

void RowView::SelectFirst()
{
    scrollToTop();
    if (const QModelIndex first = SelectableRowFrom(0, 1); first.isValid())
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
}

void RowView::CopySelected()
{
    if (!selectionModel())
        return;
    // Ranges instead of single rows: after selectAll() one pair stands for the whole list.
    QList<std::pair<int, int>> ranges;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        if (range.isValid() && range.parent() == rootIndex())
            ranges.append({range.top(), range.bottom()});
    }
    CopyRows(ranges);
}

void RowView::CopyAll()
{
    // For a model without rows this is {0, -1}, a range whose end lies before its start.
    CopyRows({{0, Rows() - 1}});
}

void RowView::CopyRows(const QList<std::pair<int, int>> &ranges)
{
    const auto *texts = dynamic_cast<const RowTexts *>(model());
    if (!texts)
        return;
    // What grows with the rows is made here, where running out of memory can be caught before
    // any of Qt's frames (built without exception support) is unwound.
    QString text;
    try {
        text = WholeTextOfRows(*texts, ranges);
    } catch (const std::bad_alloc &) {
        ShowErrorBox(window(), WindowText::CopyOutOfMemory);
        return;
    }
    // When the rows hold no text, for example only headers, the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void RowView::keyPressEvent(QKeyEvent *event)
{
    if (event != QKeySequence::Copy) {
        QListView::keyPressEvent(event);
        // On the first row that can be selected, the rows above it (a header) show too.
        if (const QModelIndex current = currentIndex();
            current.row() > 0 && current == SelectableRowFrom(0, 1) && verticalScrollBar()->value() > 0)
            scrollToTop();
        return;
    }
    event->accept();
    CopySelected();
}

void RowView::selectAll()
{
    // Qt's own selectAll() looks at every row to skip hidden ones: a million
    // index lookups for what is here always one range.
    const int rows = Rows();
    // Other selection modes and behaviours have rules of their own and go to Qt. The test for no
    // rows also keeps rows - 1 below from being negative.
    if (rows == 0 || (selectionMode() != ExtendedSelection && selectionMode() != MultiSelection)
        || selectionBehavior() != SelectItems) {
        QListView::selectAll();
        return;
    }
    const QItemSelection all(model()->index(0, 0, rootIndex()), model()->index(rows - 1, 0, rootIndex()));
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

QRegion RowView::visualRegionForSelection(const QItemSelection &selection) const
{
    // Only the rows on screen can add to the region; after "select all" the selection is
    // every row.
    const int top = FirstShownRow();
    // The extra row covers one cut off at the bottom edge. With rows of 20 pixels, a viewport of
    // 105 and row 10 on top, rows 10 to 15 show and the bound is 16.
    const int bottom = std::min(Rows() - 1, top + viewport()->height() / RowHeight() + 1);
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        // A range wholly above or below the screen ends up with first > last and adds nothing.
        if (range.isValid() && range.parent() == rootIndex() && first <= last)
            region += QRect(
                0, (first - top) * RowHeight(), viewport()->width(), (last - first + 1) * RowHeight());
    }
    return region;
}

int RowView::Rows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int RowView::RowHeight() const
{
    if (m_rowHeight == 0) {
        // Measured on a sample rather than on a row, which may be megabytes long.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay;
        // Capitals with marks above and letters with tails below, so the height has room for both.
        // The HasDisplay flag is needed for the style to count the text at all.
        option.text = QStringLiteral("ЁЙgy");
        // At least 1, because other methods divide by the height and 0 means not yet measured.
        m_rowHeight = std::max(
            1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
    }
    return m_rowHeight;
}

int RowView::FirstShownRow() const
{
    return verticalScrollBar()->value();
}

int RowView::RowsPerPage() const
{
    // A row cut off at the bottom does not count: 105 pixels with rows of 20 give 5. The minimum
    // of 1 keeps Page Up and Page Down moving in a viewport lower than one row.
    return std::max(1, viewport()->height() / RowHeight());
}

QModelIndex RowView::IndexOfRow(int row) const
{
    // Rows out of range give an invalid index, so callers such as indexAt need not check for the
    // space below the last row.
    return row >= 0 && row < Rows() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

QRect RowView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn())
        return {};
    // A row scrolled out above gets a negative top, which setSelection can turn back into its row.
    return QRect(0, (index.row() - FirstShownRow()) * RowHeight(), viewport()->width(), RowHeight());
}

QModelIndex RowView::indexAt(const QPoint &point) const
{
    // Negative heights must be refused here: division rounds towards zero, so -5 / 20 would hit
    // the top row.
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    return IndexOfRow(FirstShownRow() + point.y() / RowHeight());
}

void RowView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    // Right after a reset the scroll bar may not know the rows yet: it would clamp.
    if (verticalScrollBar()->maximum() != std::max(0, Rows() - RowsPerPage()))
        updateGeometries();
    const int row = index.row();
    const int top = FirstShownRow();
    const int page = RowsPerPage();
    int wanted = top;
    switch (hint) {
    // Moves as little as possible. With row 10 on top and 5 rows a page, rows 10 to 14 leave the
    // view still and row 15 makes row 11 the top.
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
    // `wanted` may lie outside the list, as when centring row 1 on a page of 5 gives -1; the
    // scroll bar clamps it to its range.
    verticalScrollBar()->setValue(wanted);
}

void RowView::doItemsLayout()
{
    // Nothing to lay out: skip QListView's table of every row's place.
    QAbstractItemView::doItemsLayout();
}

void RowView::updateGeometries()
{
    const int page = RowsPerPage();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(page);
    // The largest value puts the last row at the bottom of a full page: 100 rows with 5 a page
    // give 95.
    verticalScrollBar()->setRange(0, std::max(0, Rows() - page));
    horizontalScrollBar()->setRange(0, 0);
    // QListView's version is passed over on purpose: it would set the scroll bars from its own
    // layout, which is never made.
    QAbstractItemView::updateGeometries();
}

void RowView::scrollContentsBy(int, int)
{
    // The distances come in scroll bar units, here rows, so they cannot be used as pixels; the
    // visible part is painted anew.
    viewport()->update();
}

void RowView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The old height has to be forgotten first, because updateGeometries() works out the page
        // from it.
        m_rowHeight = 0;
        updateGeometries();
    }
    QListView::changeEvent(event);
}

int RowView::horizontalOffset() const
{
    return 0;
}

int RowView::verticalOffset() const
{
    // In pixels, unlike the scroll bar, to agree with visualRect: row 10 on top with rows of 20
    // gives 200.
    return FirstShownRow() * RowHeight();
}

bool RowView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

QSize RowView::viewportSizeHint() const
{
    return QAbstractItemView::viewportSizeHint();
}

QModelIndex RowView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = Rows();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    if (row < 0)
        return SelectableRowFrom(action == MoveEnd ? rows - 1 : FirstShownRow(), action == MoveEnd ? -1 : 1);
    int next = row;
    int step = 1; // the way to look for a row that can be selected
    switch (action) {
    case MoveUp:
    case MovePrevious:
        next = row - 1;
        step = -1;
        break;
    case MoveDown:
    case MoveNext:
        next = row + 1;
        break;
    case MovePageUp:
        next = row - RowsPerPage();
        step = -1;
        break;
    case MovePageDown:
        next = row + RowsPerPage();
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = rows - 1;
        step = -1;
        break;
    case MoveLeft:
    case MoveRight:
        return current;
    }
    const QModelIndex found = SelectableRowFrom(std::clamp(next, 0, rows - 1), step);
    return found.isValid() ? found : current;
}

QModelIndex RowView::SelectableRowFrom(int row, int step) const
{
    // Rows that cannot be selected (headers) come one at a time, so the search is short.
    const int rows = Rows();
    for (int way : {step, -step}) {
        for (int at = row; at >= 0 && at < rows; at += way) {
            const QModelIndex index = IndexOfRow(at);
            if (model()->flags(index).testFlag(Qt::ItemIsSelectable))
                return index;
        }
    }
    return {};
}

void RowView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = Rows();
    if (rows == 0 || !selectionModel())
        return;
    // Dragging upwards or leftwards gives a rectangle with its corners swapped; normalised,
    // `first` cannot come after `last`.
    const QRect area = rect.normalized();
    // The row at a height, rounded down: a rectangle from a row scrolled out above the view
    // starts at a negative height.
    const auto rowAt = [this](int y) {
        const int height = RowHeight();
        // With a height of 20, -1 and -20 give one row above the top and -21 gives two; plain
        // division would give 0 for -1.
        return FirstShownRow() + (y >= 0 ? y / height : -((height - 1 - y) / height));
    };
    const int first = std::clamp(rowAt(area.top()), 0, rows - 1);
    const int last = std::clamp(rowAt(area.bottom()), 0, rows - 1);
    selectionModel()->select(QItemSelection(IndexOfRow(first), IndexOfRow(last)), command);
}

void RowView::paintEvent(QPaintEvent *event)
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
    if (rows == 0 && !m_emptyText.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
            m_emptyText);
    }
}

void RowView::SetEmptyText(const QString &text)
{
    m_emptyText = text;
    viewport()->update();
}
