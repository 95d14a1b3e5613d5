#include "ui/elided_label.h"

#include <QEvent>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    // Plain, so that markup in a text is shown as typed and measured as shown.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The layout gives the width; the text only the height of one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::SetFullText(const QString &text)
{
    m_fullText = text;
    // A reader is given the whole text, and told each time it is set.
    setAccessibleName(text);
    Elide();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Elide();
}

void ElidedLabel::Elide()
{
    const int width = contentsRect().width();
    const QFontMetrics metrics = fontMetrics();
    QString shown = m_fullText;
    if (metrics.horizontalAdvance(m_fullText) > width) {
        // Whole sentences, as many as fit before the ellipsis, so that no number is cut.
        shown.clear();
        for (qsizetype end = m_fullText.indexOf(u". "); end >= 0; end = m_fullText.indexOf(u". ", end + 2)) {
            const QString head = m_fullText.left(end + 1) + u" …"_qs;
            if (metrics.horizontalAdvance(head) > width)
                break;
            shown = head;
        }
        if (shown.isEmpty())
            shown = metrics.elidedText(m_fullText, Qt::ElideRight, width);
    }
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}
