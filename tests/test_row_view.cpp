// The general view of rows alone, over a plain model of its own: where rows are, what clicks
// and keys select, what Ctrl+C copies and what hovering a long line shows.
#include "core/display_text.h"
#include "core/row_texts.h"
#include "ui/row_view.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolTip>

namespace {

// Lines, some rows of which are headers that show a text but hold no line, as the found words'
// group headers do. Headers cannot be selected.
class PlainRows final : public QAbstractListModel, public RowTexts
{
public:
    void Set(QStringList lines, QSet<int> headers = {})
    {
        beginResetModel();
        m_lines = std::move(lines);
        m_headers = std::move(headers);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_lines.size());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
            return {};
        return DisplayText(QStringView(m_lines[index.row()]));
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return m_headers.contains(index.row()) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    std::optional<LineView> WholeText(int row) const override
    {
        if (m_headers.contains(row))
            return std::nullopt;
        return LineView(QStringView(m_lines[row]));
    }

private:
    QStringList m_lines;
    QSet<int> m_headers;
};

QStringList Numbers(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(u"строка %1"_qs.arg(i));
    return lines;
}

} // namespace

class TestRowView : public QObject
{
    Q_OBJECT

    PlainRows *model = nullptr;
    RowView *view = nullptr;

    // A point inside `row` in the window's coordinates, for input given to the window.
    QPoint At(int row)
    {
        const QRect rect = view->visualRect(model->index(row, 0));
        return view->viewport()->mapTo(view, rect.center());
    }

    void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, modifiers, At(row));
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view->windowHandle(), key, modifiers);
    }

    QList<int> SelectedRows()
    {
        QList<int> rows;
        for (const QModelIndex &index : view->selectionModel()->selectedIndexes())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // What Ctrl+C puts on the clipboard; the clipboard is cleared first.
    QString CopiedByCtrlC()
    {
        QGuiApplication::clipboard()->setText(u"прежнее"_qs);
        Press(Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    }

    QString ToolTipAt(QPoint pos)
    {
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

private slots:
    void init()
    {
        model = new PlainRows;
        view = new RowView;
        view->setModel(model);
        view->resize(240, 200);
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));
        view->setFocus();
    }

    void cleanup()
    {
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        delete view;
        delete model;
    }

    // Every row is one height, and its place comes from its number wherever the view is
    // scrolled to, over as many rows as a large dictionary has.
    void rowsArePlacedByTheirNumber()
    {
        model->Set(Numbers(200000));
        const int height = view->visualRect(model->index(0, 0)).height();
        QVERIFY(height > 0);
        const int page = view->viewport()->height() / height;
        // The scroll bar learns of the rows once the reset's delayed layout has run.
        QTRY_COMPARE(view->verticalScrollBar()->maximum(), 200000 - page);
        for (int top : {0, 1, 99999, 200000 - page}) {
            view->scrollTo(model->index(top, 0), QAbstractItemView::PositionAtTop);
            QCOMPARE(view->verticalScrollBar()->value(), top);
            for (int row = top; row < top + page; ++row) {
                const QRect rect = view->visualRect(model->index(row, 0));
                QCOMPARE(rect, QRect(0, (row - top) * height, view->viewport()->width(), height));
                QCOMPARE(view->indexAt(rect.center()).row(), row);
            }
        }

        // Ensuring a row is visible scrolls by as little as needed; centring puts it mid-page.
        view->scrollTo(model->index(0, 0), QAbstractItemView::PositionAtTop);
        view->scrollTo(model->index(page + 10, 0));
        QCOMPARE(view->verticalScrollBar()->value(), 11);
        view->scrollTo(model->index(150000, 0), QAbstractItemView::PositionAtCenter);
        QCOMPARE(view->verticalScrollBar()->value(), 150000 - page / 2);

        // Fewer rows than a page: nothing to scroll, and nothing below the last row.
        model->Set(Numbers(3));
        QTRY_COMPARE(view->verticalScrollBar()->maximum(), 0);
        QVERIFY(!view->indexAt(QPoint(5, 3 * height + 2)).isValid());
    }

    // Clicks, Shift- and Ctrl-clicks and keys select rows as in any list; Ctrl+C copies them
    // in row order, whatever order they were selected in.
    void clicksAndKeysSelectRows()
    {
        model->Set(Numbers(40));
        Click(2);
        QCOMPARE(SelectedRows(), QList<int>{2});
        Click(5, Qt::ShiftModifier);
        QCOMPARE(SelectedRows(), (QList<int>{2, 3, 4, 5}));
        Click(3, Qt::ControlModifier);
        QCOMPARE(SelectedRows(), (QList<int>{2, 4, 5}));
        Click(0, Qt::ControlModifier);
        QCOMPARE(CopiedByCtrlC(), u"строка 0\nстрока 2\nстрока 4\nстрока 5"_qs);

        Press(Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(SelectedRows(), QList<int>{1});
        Press(Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(view->currentIndex().row(), 39);
        QCOMPARE(SelectedRows().size(), 39);
        QVERIFY(view->visualRect(view->currentIndex()).bottom() < view->viewport()->height());
        Press(Qt::Key_Home);
        QCOMPARE(SelectedRows(), QList<int>{0});
        Press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(SelectedRows().size(), 40);
        QCOMPARE(CopiedByCtrlC(), Numbers(40).join(u'\n'));
    }

    // Ctrl+C takes each selected line whole, however much of it the row shows; rows that hold
    // no line are left out, an empty line is kept.
    void copyTakesWholeLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("headers");
        QTest::addColumn<QString>("copied"); // after Ctrl+A
        const QString longLine = QString(100000, u'о') + u"к"_qs;
        QTest::newRow("a long line") << QStringList{u"кот"_qs, longLine, u"дом"_qs} << QList<int>()
                                     << u"кот\n"_qs + longLine + u"\nдом"_qs;
        QTest::newRow("headers left out") << QStringList{u"3 буквы"_qs, u"кот"_qs, u"ток"_qs, u"2 буквы"_qs,
            u"от"_qs} << QList<int>{0, 3} << u"кот\nток\nот"_qs;
        QTest::newRow("an empty line kept")
            << QStringList{u"кот"_qs, QString(), u"дом"_qs} << QList<int>() << u"кот\n\nдом"_qs;
        QTest::newRow("only headers: the clipboard as it was")
            << QStringList{u"3 буквы"_qs} << QList<int>{0} << u"прежнее"_qs;
    }

    void copyTakesWholeLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, headers);
        QFETCH(QString, copied);
        model->Set(lines, QSet<int>(headers.begin(), headers.end()));
        QVERIFY(model->index(1, 0).data().toString().size() <= DisplayLength + 1);
        Press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(CopiedByCtrlC(), copied);
        QGuiApplication::clipboard()->setText(u"прежнее"_qs);
        view->CopyAll();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // Hovering a line cut short shows the text the row shows, in rows short enough for the
    // screen; a line that fits, a header and the space below the rows show nothing.
    void hoverPreviewsALongLine()
    {
        const QString longLine = QString(5000, u'о');
        model->Set({u"кот"_qs, longLine, u"3 буквы — 1 слово"_qs}, {2});
        const QString tip = ToolTipAt(view->visualRect(model->index(1, 0)).center());
        const QString shown = model->index(1, 0).data().toString();
        QVERIFY(!tip.isEmpty());
        QCOMPARE(QString(tip).remove(u'\n'), shown);
        for (QStringView part : QStringView(tip).split(u'\n'))
            QVERIFY(part.size() <= 80);

        for (const QPoint at : {view->visualRect(model->index(0, 0)).center(),
                 view->visualRect(model->index(2, 0)).center(), QPoint(5, view->viewport()->height() - 5)}) {
            ToolTipAt(at);
            QTRY_VERIFY(!QToolTip::isVisible());
            QCOMPARE(ToolTipAt(at), QString());
        }
    }
};

QTEST_MAIN(TestRowView)
#include "test_row_view.moc"
