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
