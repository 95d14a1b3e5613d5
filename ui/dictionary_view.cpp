#include "ui/dictionary_view.h"

#include "core/dictionary.h"
#include "core/matched_lines.h"
#include "ui/accessibility_texts.h"
#include "ui/window_texts.h"

#include <QColor>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// WCAG's relative luminance of a colour.
double Luminance(const QColor &colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pure red (clRed) on a light palette. On a dark one (the base darker than the text) pure red
// is hard to read, so the red is lightened until it stands out from the base as text should
// (4.5:1), or as far as a red goes.
QColor MarkedColour(const QPalette &palette)
{
    const QColor red(255, 0, 0);
    const QColor base = palette.color(QPalette::Base);
    if (Luminance(base) >= Luminance(palette.color(QPalette::Text)))
        return red;
    for (int light = 0; light <= 200; light += 5) {
        const QColor lighter(255, light, light);
        if (Contrast(lighter, base) >= 4.5)
            return lighter;
    }
    return QColor(255, 200, 200);
}

// A selected marked line where the style keeps the text's colour on its selection (Windows'
// style, on a light tint of the highlight; others write selected text in the highlighted text's
// colour): on a light palette a red just dark enough to read against the base (4.5:1), so that it
// still reads on the tint.
QColor SelectedMarkedColour(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    if (Luminance(base) < Luminance(palette.color(QPalette::Text)))
        return MarkedColour(palette);
    for (int red = 255; red >= 160; red -= 5) {
        const QColor darker(red, 0, 0);
        if (Contrast(darker, base) >= 4.5)
            return darker;
    }
    return QColor(160, 0, 0);
}

// Paints a marked line red, and the selection only while the view has the focus:
// otherwise selected rows look like the others, so a selected match still shows red.
class DictionaryDelegate final : public RowDelegate
{
public:
    explicit DictionaryDelegate(QAbstractItemView *view) : RowDelegate(view), m_view(view) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain(option);
        if (!m_view->hasFocus())
            plain.state &= ~QStyle::State_Selected;
        RowDelegate::paint(painter, plain, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        RowDelegate::initStyleOption(option, index);
        if (index.data(Dictionary::MarkedRole).toBool())
            option->palette.setColor(QPalette::Text,
                option->state.testFlag(QStyle::State_Selected) ? SelectedMarkedColour(option->palette)
                                                                : MarkedColour(option->palette));
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

DictionaryView::DictionaryView(QWidget *parent) : RowView(parent)
{
    SetRowDelegate(new DictionaryDelegate(this));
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

void DictionaryView::SetKeyHint(const QString &hint)
{
    m_keyHint = hint;
    QString described = hint;
    described.replace(u'\n', u"; "_qs);
    setAccessibleDescription(hint.isEmpty() ? AccessibleText::DictionaryHelp : described);
}

// A hover that no line's own text answered (the delegate shows a long line's) comes here.
bool DictionaryView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QString text = DictionarySizeText(m_dictionary ? m_dictionary->Count() : 0);
        if (!m_keyHint.isEmpty())
            text += u'\n' + m_keyHint;
        QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return RowView::event(event);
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
        RowView::dataChanged(topLeft, bottomRight, roles);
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
    // Where the count left the view, its last-marked line, the search starts from the top (or
    // the bottom): the count's order is not the dictionary's.
    const bool fromEnd = m_countEnd >= 0 && CurrentLine() == m_countEnd;
    const int from = fromEnd || !current.isValid() ? -1 : current.row();
    const int row = rows ? rows->NextMarkedRow(from, forward) : -1;
    if (row < 0)
        return false;
    m_countEnd = -1;
    setFocus(Qt::ShortcutFocusReason);
    SelectAndShow(row);
    return true;
}

void DictionaryView::SetOnlyMatches(bool only)
{
    if (only == m_onlyMatches || !m_dictionary)
        return;
    const qsizetype line = CurrentLine();
    const qsizetype countEnd = m_countEnd; // the same line in either model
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
    if (CurrentLine() == countEnd)
        m_countEnd = countEnd;
}

void DictionaryView::ShowCountEnd(qsizetype line)
{
    if (!m_dictionary || line < 0 || line >= m_dictionary->Count())
        return;
    SelectAndShow(Shown()->RowOfLine(line));
    m_countEnd = line;
}

void DictionaryView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    RowView::currentChanged(current, previous);
    if (m_countEnd >= 0 && CurrentLine() != m_countEnd)
        m_countEnd = -1;
}

void DictionaryView::ShowLine(qsizetype line)
{
    if (!m_dictionary || line < 0 || line >= m_dictionary->Count())
        return;
    if (m_onlyMatches && !m_dictionary->IsMarked(line))
        SetOnlyMatches(false);
    SelectAndShow(Shown()->RowOfLine(line), PositionAtCenter);
}
