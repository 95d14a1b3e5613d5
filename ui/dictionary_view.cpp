#include "dictionary_view.h"

#include "dictionary.h"
#include "matched_lines.h"
#include "messages.h"
#include "russian_plural.h"

#include <QClipboard>
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <new>
#include <vector>

namespace {

// A tooltip holds a long line's shown text in rows of this many characters.
constexpr qsizetype PreviewRowLength = 48;

// Whether the row shows all of its text, unelided and unclipped.
bool Fits(const QStyleOptionViewItem &item, const QAbstractItemView *view)
{
    const QStyle *style = view->style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view)
                               .intersected(view->viewport()->rect());
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return item.fontMetrics.horizontalAdvance(item.text) <= textRect.width() - 2 * margin;
}

} // namespace

bool ShowLinePreview(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &item)
{
    if (Fits(item, view)) {
        // Not handled: the view's own tooltip, if any, shows instead of a long line's.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // The shown text is already a bounded prefix of the line; cut into rows it makes a tooltip
    // that fits on the screen.
    QStringList rows;
    for (qsizetype at = 0; at < item.text.size(); at += PreviewRowLength)
        rows.append(item.text.mid(at, PreviewRowLength));
    if (rows.size() > 1 && rows.constLast().size() == 1) { // a lone ellipsis ends the row above
        const QString ellipsis = rows.takeLast();
        rows.last() += ellipsis;
    }
    QToolTip::showText(event->globalPos(), rows.join(u'\n'), view->viewport(), item.rect);
    return true;
}

namespace {

// Paints a marked line red. Draws the selection only while the view has the focus; otherwise
// selected rows look like the others, so a selected match still shows red. A line too long for
// its row shows its text as a tooltip.
class DictionaryDelegate final : public QStyledItemDelegate
{
public:
    explicit DictionaryDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view) { }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(Dictionary::MarkedRole).toBool())
            option->palette.setColor(QPalette::Text, QColor(255, 0, 0));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain(option);
        if (!m_view->hasFocus())
            plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        return ShowLinePreview(event, view, item);
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

DictionaryView::DictionaryView(QWidget *parent) : QListView(parent)
{
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ExtendedSelection);
    setVerticalScrollMode(ScrollPerItem);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    setItemDelegate(new DictionaryDelegate(this));
    m_matches = new MatchedLines(this);
}

void DictionaryView::SetDictionary(Dictionary *dictionary)
{
    SetOnlyMatches(false);
    m_dictionary = dictionary;
    Show(dictionary);
}

const DictionaryRows *DictionaryView::Shown() const
{
    return dynamic_cast<const DictionaryRows *>(model());
}

void DictionaryView::Show(QAbstractItemModel *shown)
{
    // The view makes a selection model for each model and leaves the old one to its owner.
    QItemSelectionModel *old = selectionModel();
    setModel(shown);
    delete old;
}

QColor DictionaryView::TextColour(int row) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = IndexOfRow(row);
    if (auto *delegate = dynamic_cast<const DictionaryDelegate *>(itemDelegateForIndex(index)))
        delegate->initStyleOption(&option, index);
    return option.palette.color(QPalette::Text);
}

QString DictionaryView::SizeAndKeysText() const
{
    const qsizetype lines = m_dictionary ? m_dictionary->Count() : 0;
    QString text = lines == 0 ? u"Словарь пуст"_qs
                              : u"В словаре %1 %2"_qs.arg(GroupedNumber(lines),
                                  RussianPlural(lines, u"строка"_qs, u"строки"_qs, u"строк"_qs));
    if (!m_keyHint.isEmpty())
        text += u'\n' + m_keyHint;
    return text;
}

// A hover that no line's own text answered (the delegate shows a long line's) comes here.
bool DictionaryView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), SizeAndKeysText(), this);
        return true;
    }
    return QListView::event(event);
}

void DictionaryView::SelectAndShow(int row, ScrollHint hint)
{
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, hint);
}

qsizetype DictionaryView::CurrentLine() const
{
    const QModelIndex current = currentIndex();
    const DictionaryRows *rows = Shown();
    if (!current.isValid() || !rows)
        return -1;
    return rows->LineOfRow(current.row());
}

bool DictionaryView::ShowMatch(bool forward)
{
    const DictionaryRows *rows = Shown();
    const QModelIndex current = currentIndex();
    const int row = rows ? rows->NextMarkedRow(current.isValid() ? current.row() : -1, forward) : -1;
    if (row < 0)
        return false;
    setFocus(Qt::ShortcutFocusReason);
    SelectAndShow(row);
    return true;
}

void DictionaryView::SetOnlyMatches(bool only)
{
    if (only == m_onlyMatches || !m_dictionary)
        return;
    const qsizetype line = CurrentLine();
    // Either way the view is reset once; the matches are listed only while shown.
    if (only) {
        m_matches->setSourceModel(m_dictionary);
        Show(m_matches);
    } else {
        Show(m_dictionary);
        m_matches->setSourceModel(nullptr);
    }
    m_onlyMatches = only;
    const int row = Shown()->RowOfLine(line);
    // Centred: the rows around it are new to the eye.
    if (row >= 0)
        SelectAndShow(row, PositionAtCenter);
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
    const bool colourOnly = !roles.isEmpty()
        && std::all_of(roles.begin(), roles.end(), [](int role) { return role == Dictionary::MarkedRole; });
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
    // Right after a reset the scroll bar may not know the rows yet: it would clamp.
    if (verticalScrollBar()->maximum() != std::max(0, Rows() - RowsPerPage()))
        updateGeometries();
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
    const DictionaryRows *shown = Shown();
    if (rows.empty() || !m_dictionary || !shown)
        return {};
    // Straight from the lines, whole, into one string: a million words are one allocation
    // rather than a million.
    const auto line = [this, shown](int row) { return m_dictionary->Line(shown->LineOfRow(row)); };
    qsizetype units = qsizetype(rows.size()) - 1;
    for (int row : rows)
        units += line(row).size();
    QString text;
    text.reserve(units);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += u'\n';
        line(rows[i]).AppendTo(text);
    }
    return text;
}
