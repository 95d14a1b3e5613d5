#pragma once

#include <QAccessibleWidget>

#include <vector>

class QAbstractItemModel;
class RowView;

// What a screen reader sees of a RowView: a list whose children are its rows. Every row is
// counted, but a row's object is made only when a reader asks for it, and only the rows in view,
// the current row and a few others recently asked for are kept: Qt's own list interface keeps
// every row object it has made until the model resets, which a reader walking a million lines
// would fill. A row that cannot be selected (a group's header) is a row header; a marked
// (red) line says so in its description.
class AccessibleRowList final : public QAccessibleWidget
{
public:
    // Rows kept beside those in view and the current one.
    static constexpr int SpareRows = 8;

    explicit AccessibleRowList(RowView *view);
    ~AccessibleRowList() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessible::State state() const override;

    RowView *View() const;

    // The rows changed place or number: every row object goes.
    void RowsMoved();
    // Rows `first` to `last` may show other text (`roles` of the model's dataChanged) or marks:
    // the row objects alive among them say so.
    void RowsChanged(int first, int last, const QList<int> &roles);

private:
    struct Kept
    {
        int row;
        QAccessible::Id id;
        quint64 used; // when it was last asked for
    };
    void DropAll();
    // Lets go of rows out of view beyond the spare ones, the longest unused first; never `keep`.
    void Trim(int keep) const;

    mutable std::vector<Kept> m_kept;
    mutable quint64 m_clock = 0;
};

// How many row objects exist, in all lists together.
int AccessibleRowsAlive();

// The hooks RowView calls. Each does nothing while no reader listens.
namespace AccessibleRows {
// The view shows `model` now: its rows are followed from here on.
void FollowModel(RowView *view, QAbstractItemModel *model);
// The current row moved, or the view took the focus: a reader hears the current row.
void TellCurrent(RowView *view);
// Rows were selected or deselected, the first at `selected` and `deselected` (-1: none).
void TellSelection(RowView *view, int selected, int deselected);
} // namespace AccessibleRows
