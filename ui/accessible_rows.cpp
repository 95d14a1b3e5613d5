/*
 * Gives screen readers a RowView as a list whose row objects are made on demand and dropped early.
 * A reader's call to child() finds or makes a row object, which stores just its list and row
 * number and reads text, place and state from the view at each call. ModelFollower turns the
 * model's signals into RowsMoved, which empties the cache, or RowsChanged, which announces new
 * text or marks. The hooks at the end send focus and selection events by row number. Row objects
 * are owned by Qt's accessibility registry, and the cache reaches them by id.
 */
#include "ui/accessible_rows.h"

#include "core/dictionary.h"
#include "core/dictionary_rows.h"
#include "ui/accessibility_texts.h"
#include "ui/row_view.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// Raised by AccessibleRow's constructor and lowered by its destructor, so a row object left behind
// by its list would still be counted.
int g_rowsAlive = 0;

// One row of an AccessibleRowList; it lives only as long as the list keeps it.
class AccessibleRow final : public QAccessibleInterface
{
public:
    AccessibleRow(const AccessibleRowList *list, int row) : m_list(list), m_row(row) { ++g_rowsAlive; }
    ~AccessibleRow() override { --g_rowsAlive; }

    int Row() const { return m_row; }
    const AccessibleRowList *List() const { return m_list; }

    // Turns false by itself when the view is gone or the model has shrunk below this row.
    bool isValid() const override { return m_list->isValid() && Index().isValid(); }
    // A row has no QObject through which Qt could find its interface; child() registers it to get
    // an id instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list->window(); }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    // The list is held as const because child(), which makes the rows, is const; Qt wants the
    // parent without it.
    QAccessibleInterface *parent() const override { return const_cast<AccessibleRowList *>(m_list); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override { }

    QString text(QAccessible::Text t) const override
    {
        const QModelIndex index = Index();
        if (!index.isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return index.data(Qt::DisplayRole).toString();
        case QAccessible::Description:
            return IsMarked(index) ? AccessibleText::MarkedRow : QString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        RowView *view = m_list->View();
        const QModelIndex index = Index();
        if (!view || !index.isValid())
            return {};
        // visualRect() is in viewport coordinates and may reach past the edge, so it is clipped
        // before it becomes a screen position. A 20 pixel row starting at y 190 in a viewport 200
        // high is reported as 10 high; a row scrolled out gives an empty rectangle, which state()
        // reads as offscreen.
        const QRect shown = view->visualRect(index).intersected(view->viewport()->rect());
        if (shown.isEmpty())
            return {};
        return QRect(view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::Role role() const override
    {
        return Selectable() ? QAccessible::ListItem : QAccessible::RowHeader;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        RowView *view = m_list->View();
        const QModelIndex index = Index();
        if (!view || !index.isValid()) {
            state.invalid = true;
            return state;
        }
        if (!view->isEnabled())
            state.disabled = true;
        if (!view->isVisible())
            state.invisible = true;
        if (rect().isEmpty())
            state.offscreen = true;
        if (Selectable()) {
            state.selectable = true;
            state.focusable = true;
            if (view->selectionModel() && view->selectionModel()->isSelected(index))
                state.selected = true;
            // Keyboard focus belongs to the view, so a row counts as focused when it is the
            // current one and the view has the focus, the same test as in focusChild().
            if (view->hasFocus() && view->currentIndex() == index)
                state.focused = true;
        }
        state.readOnly = true;
        return state;
    }

private:
    // Made anew at each call, as a QModelIndex must not be kept across model changes. The bound is
    // checked against the present count: row 9 of a model that now has 5 rows gives an invalid
    // index, and the callers answer with empty values.
    QModelIndex Index() const
    {
        RowView *view = m_list->View();
        if (!view || !view->model() || m_row >= view->model()->rowCount(view->rootIndex()))
            return {};
        return view->model()->index(m_row, view->modelColumn(), view->rootIndex());
    }
    // A red line of a view of the dictionary; other models' roles mean other things.
    static bool IsMarked(const QModelIndex &index)
    {
        return dynamic_cast<const DictionaryRows *>(index.model())
            && index.data(Dictionary::MarkedRole).toBool();
    }
    // An invalid index has no flags, so a row that is gone counts as not selectable.
    bool Selectable() const { return Index().flags().testFlag(Qt::ItemIsSelectable); }

    // Not owned. The list deletes its row objects in its destructor, so the pointer holds for as
    // long as the row lives.
    const AccessibleRowList *m_list;
    int m_row;
};

// The list interface of `view` while a reader listens; null otherwise.
AccessibleRowList *ListOf(RowView *view)
{
    // The query would make an interface where there is none yet, so whether a reader listens is
    // checked first.
    if (!view || !QAccessible::isActive())
        return nullptr;
    return dynamic_cast<AccessibleRowList *>(QAccessible::queryAccessibleInterface(view));
}

// Follows the model a view shows: its changes reach the view's list interface.
class ModelFollower final : public QObject
{
public:
    // The view is the parent, so the follower dies with it, and FollowModel can find it again
    // among the view's children.
    explicit ModelFollower(RowView *view) : QObject(view), m_view(view) { }

    void Follow(QAbstractItemModel *model)
    {
        // Without this a replaced model that lives on would keep dropping the rows of the new one.
        for (const QMetaObject::Connection &connection : m_connections)
            disconnect(connection);
        m_connections.clear();
        // Comes before the null check, so the old model's rows go even when the view is left
        // without a model.
        Moved();
        if (!model)
            return;
        m_connections = {
            connect(model, &QAbstractItemModel::modelReset, this, &ModelFollower::Moved),
            connect(model, &QAbstractItemModel::layoutChanged, this, &ModelFollower::Moved),
            connect(model, &QAbstractItemModel::rowsInserted, this, &ModelFollower::Moved),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &ModelFollower::Moved),
            connect(model, &QAbstractItemModel::rowsMoved, this, &ModelFollower::Moved),
            connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    // Changed data moves no row, so the row objects stay and are only announced.
                    if (AccessibleRowList *list = ListOf(m_view))
                        list->RowsChanged(topLeft.row(), bottomRight.row(), roles);
                }),
        };
    }

private:
    void Moved()
    {
        if (AccessibleRowList *list = ListOf(m_view))
            list->RowsMoved();
    }

    RowView *m_view;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace

int AccessibleRowsAlive()
{
    return g_rowsAlive;
}

AccessibleRowList::AccessibleRowList(RowView *view) : QAccessibleWidget(view, QAccessible::List) { }

AccessibleRowList::~AccessibleRowList()
{
    DropAll();
}

RowView *AccessibleRowList::View() const
{
    // The constructor takes nothing but a RowView, so the cast needs no check.
    return static_cast<RowView *>(widget());
}

int AccessibleRowList::childCount() const
{
    const RowView *view = View();
    return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

QAccessibleInterface *AccessibleRowList::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A counter of requests, not a time: the larger the stamp, the more recently the row was asked
    // for.
    ++m_clock;
    for (Kept &kept : m_kept) {
        if (kept.row == index) {
            // A row asked for again keeps its object and id, and the new stamp moves it to the
            // back of the queue for removal.
            kept.used = m_clock;
            return QAccessible::accessibleInterface(kept.id);
        }
    }
    auto *row = new AccessibleRow(this, index);
    // Registering passes ownership to Qt, so a row object must be let go by its id and not with
    // delete.
    m_kept.push_back({index, QAccessible::registerAccessibleInterface(row), m_clock});
    Trim(index);
    return row;
}

// Counts the kept rows that are neither in view, current nor `keep`, and deletes the longest
// unused until SpareRows are left. If a reader walks rows 100 to 109, all out of view and none
// current, then at 108 the eight rows before it are spare and stay; at 109 there are nine, and 100
// goes. `keep` is the row child() is about to return, so it must survive.
void AccessibleRowList::Trim(int keep) const
{
    const RowView *view = View();
    // Is -1 when no row lies at the top of the viewport; then no row counts as shown.
    const int first = view->indexAt(QPoint(0, 0)).row();
    const QModelIndex lastShown = view->indexAt(QPoint(0, view->viewport()->height() - 1));
    // No row at the bottom edge means the rows end above it, so the last row is the last one
    // shown: 5 rows in a taller viewport give 4.
    const int last = lastShown.isValid() ? lastShown.row() : childCount() - 1;
    const int current = view->currentIndex().row();
    const auto spare = [&](const Kept &kept) {
        const bool shown = first >= 0 && kept.row >= first && kept.row <= last;
        return !shown && kept.row != current && kept.row != keep;
    };
    qsizetype spares = std::count_if(m_kept.begin(), m_kept.end(), spare);
    // More than SpareRows spares means at least one exists, so the search below always finds an
    // entry to erase.
    while (spares > SpareRows) {
        auto oldest = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (spare(*it) && (oldest == m_kept.end() || it->used < oldest->used))
                oldest = it;
        }
        // The id is copied first because erasing invalidates the iterator, and the entry goes
        // before the object, so the cache never holds the id of a deleted row.
        const QAccessible::Id id = oldest->id;
        m_kept.erase(oldest);
        QAccessible::deleteAccessibleInterface(id);
        --spares;
    }
}

void AccessibleRowList::DropAll()
{
    // The cache is emptied before the deletes, so a call that comes back into the list during one
    // finds no id that is about to die.
    std::vector<Kept> kept;
    kept.swap(m_kept);
    for (const Kept &row : kept)
        QAccessible::deleteAccessibleInterface(row.id);
}

void AccessibleRowList::RowsMoved()
{
    // A row object knows just its number: after an insertion at the top, the object for row 5
    // would read out what used to be row 4.
    DropAll();
}

void AccessibleRowList::RowsChanged(int first, int last, const QList<int> &roles)
{
    // In dataChanged an empty role list means that any role may have changed.
    const auto changed = [&roles](int role) { return roles.isEmpty() || roles.contains(role); };
    const bool named = changed(Qt::DisplayRole);
    const bool described = changed(Dictionary::MarkedRole);
    // A reader told of one row may ask for others, and rows may go meanwhile (their ids then
    // serve new objects): each is looked for again before it is told.
    for (const Kept &kept : std::vector<Kept>(m_kept)) {
        const bool stillKept = std::any_of(m_kept.begin(), m_kept.end(),
            [&kept](const Kept &now) { return now.id == kept.id && now.row == kept.row; });
        if (kept.row < first || kept.row > last || !stillKept)
            continue;
        QAccessibleInterface *row = QAccessible::accessibleInterface(kept.id);
        if (!row)
            continue;
        if (named) {
            QAccessibleEvent event(row, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (described) {
            // A red line is told by its description; a state of its own Qt has not.
            QAccessibleEvent event(row, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

int AccessibleRowList::indexOfChild(const QAccessibleInterface *child) const
{
    // The cast gives null for a foreign interface, and a row of another list is refused too, since
    // its number would mean nothing here.
    const auto *row = dynamic_cast<const AccessibleRow *>(child);
    return row && row->List() == this ? row->Row() : -1;
}

QAccessibleInterface *AccessibleRowList::childAt(int x, int y) const
{
    const RowView *view = View();
    // The point comes in screen coordinates, while indexAt() wants those of the viewport. A point
    // below the last row hits nothing and gives null.
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *AccessibleRowList::focusChild() const
{
    const RowView *view = View();
    if (!view->hasFocus() || !view->currentIndex().isValid())
        return nullptr;
    return child(view->currentIndex().row());
}

QAccessible::State AccessibleRowList::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const QAbstractItemView::SelectionMode mode = View()->selectionMode();
    // Single selection leaves both flags off.
    state.multiSelectable = mode == QAbstractItemView::MultiSelection;
    state.extSelectable = mode == QAbstractItemView::ExtendedSelection;
    state.readOnly = true;
    return state;
}

void AccessibleRows::FollowModel(RowView *view, QAbstractItemModel *model)
{
    ModelFollower *follower = nullptr;
    for (QObject *child : view->children()) {
        // ModelFollower has no Q_OBJECT macro, so qobject_cast cannot be used to find it. One
        // follower per view is reused; a second would announce each change twice.
        if ((follower = dynamic_cast<ModelFollower *>(child)))
            break;
    }
    if (!follower)
        follower = new ModelFollower(view);
    follower->Follow(model);
}

void AccessibleRows::TellCurrent(RowView *view)
{
    if (!ListOf(view) || !view->hasFocus() || !view->currentIndex().isValid())
        return;
    QAccessibleEvent focus(view, QAccessible::Focus);
    // The event names the view and a row number; Qt gets the row object through child() when the
    // event's interface is asked for.
    focus.setChild(view->currentIndex().row());
    QAccessible::updateAccessibility(&focus);
}

void AccessibleRows::TellSelection(RowView *view, int selected, int deselected)
{
    if (!ListOf(view))
        return;
    // When the selection goes from row 3 to row 4, `selected` is 4 and `deselected` is 3: the
    // addition of 4 is told first, then the removal of 3.
    for (const auto &[row, type] : {std::pair{selected, QAccessible::SelectionAdd},
             std::pair{deselected, QAccessible::SelectionRemove}}) {
        if (row < 0)
            continue;
        QAccessibleEvent event(view, type);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}
