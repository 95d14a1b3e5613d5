#include "dictionary_view.h"

#include "dictionary.h"
#include "matched_lines.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace {

// A tooltip holds a long line's shown text in rows of this many characters.
constexpr qsizetype PreviewRowLength = 48;

// Draws the selection only while the view has the focus; otherwise selected
// rows look like the others, so a selected match still shows red. A line too
// long for its row shows its text as a tooltip.
class DictionaryDelegate final : public QStyledItemDelegate
{
public:
    explicit DictionaryDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view) { }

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
        if (Fits(item, view)) {
            // Not handled: the view's own tooltip, if any, shows instead of a long line's.
            QToolTip::hideText();
            event->ignore();
            return false;
        }
        // The shown text is already a bounded prefix of the line; cut into rows it makes a
        // tooltip that fits on the screen.
        QStringList rows;
        for (qsizetype at = 0; at < item.text.size(); at += PreviewRowLength)
            rows.append(item.text.mid(at, PreviewRowLength));
        if (rows.size() > 1 && rows.constLast().size() == 1) { // a lone ellipsis ends the row above
            const QString ellipsis = rows.takeLast();
            rows.last() += ellipsis;
        }
        QToolTip::showText(event->globalPos(), rows.join(u'\n'), view->viewport(), option.rect);
        return true;
    }

private:
    // Whether the row shows all of its text, unelided and unclipped.
    static bool Fits(const QStyleOptionViewItem &item, const QAbstractItemView *view)
    {
        const QStyle *style = view->style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view)
                                   .intersected(view->viewport()->rect());
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        return item.fontMetrics.horizontalAdvance(item.text) <= textRect.width() - 2 * margin;
    }

    QAbstractItemView *m_view;
};

} // namespace

MarkedInRed::MarkedInRed(QObject *parent) : QIdentityProxyModel(parent)
{
    // Connected before any view, so the count is right before a view asks for an index.
    const auto recount = [this] { m_rows = sourceModel() ? sourceModel()->rowCount() : 0; };
    connect(this, &QAbstractItemModel::modelReset, this, recount);
    connect(this, &QAbstractItemModel::rowsInserted, this, recount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, recount);
}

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
    if (!m_flatList)
        return QIdentityProxyModel::index(row, column, parent);
    if (parent.isValid() || column != 0 || row < 0 || row >= m_rows)
        return {};
    return createIndex(row, column);
}

void MarkedInRed::setSourceModel(QAbstractItemModel *sourceModel)
{
    m_flatList
        = qobject_cast<const Dictionary *>(sourceModel) || qobject_cast<const MatchedLines *>(sourceModel);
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

    setItemDelegate(new DictionaryDelegate(this));
    m_marked = new MarkedInRed(this);
    m_matches = new MatchedLines(this);
    setModel(m_marked);
}

void DictionaryView::SetDictionary(Dictionary *dictionary)
{
    SetOnlyMatches(false);
    m_dictionary = dictionary;
    m_marked->setSourceModel(dictionary);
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
    if (!current.isValid())
        return -1;
    return m_onlyMatches ? m_matches->LineOf(current.row()) : current.row();
}

bool DictionaryView::ShowMatch(bool forward)
{
    if (!m_dictionary || m_dictionary->Marks().IsEmpty())
        return false;
    int row = 0;
    const QModelIndex current = currentIndex();
    if (m_onlyMatches) {
        // Every row is a match.
        const int rows = m_matches->rowCount();
        if (!current.isValid())
            row = forward ? 0 : rows - 1;
        else
            row = (current.row() + (forward ? 1 : rows - 1)) % rows;
    } else {
        const LineBits &marks = m_dictionary->Marks();
        const qsizetype line = current.isValid() ? current.row() : -1;
        qsizetype found = forward ? marks.Next(line + 1) : marks.Previous(line < 0 ? marks.Size() : line - 1);
        if (found < 0)
            found = forward ? marks.Next(0) : marks.Previous(marks.Size() - 1);
        row = int(found);
    }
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
        m_marked->setSourceModel(m_matches);
    } else {
        m_marked->setSourceModel(m_dictionary);
        m_matches->setSourceModel(nullptr);
    }
    m_onlyMatches = only;
    const int row = only ? m_matches->RowFrom(std::max<qsizetype>(line, 0)) : int(line);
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
    if (!rows.empty() && m_dictionary) {
        // Straight from the lines, whole, into one string: a million words are one allocation
        // rather than a million.
        const auto line
            = [this](int row) { return m_dictionary->Line(m_onlyMatches ? m_matches->LineOf(row) : row); };
        qsizetype units = qsizetype(rows.size()) - 1;
        for (int row : rows)
            units += line(row).size();
        QString text;
        text.reserve(units);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i > 0)
                text += u'\n';
            text += line(rows[i]);
        }
        QGuiApplication::clipboard()->setText(text);
    }
    event->accept();
}
