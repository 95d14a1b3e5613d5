#include "word_edit.h"

#include "messages.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

QStringView FirstLine(QStringView text)
{
    const auto isBreak = [](QChar c) {
        switch (c.unicode()) {
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
        }
    };
    return text.first(std::find_if(text.begin(), text.end(), isBreak) - text.begin());
}

WordEdit::WordEdit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(MaxLength);
}

bool WordEdit::Fits(qsizetype pasted, qsizetype replaced)
{
    return text().size() - replaced + pasted <= MaxLength;
}

void WordEdit::RefuseLongPaste()
{
    ShowMessage(window(), Msg::WordTooLong);
}

void WordEdit::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Paste) || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    const QString line = FirstLine(QGuiApplication::clipboard()->text()).toString();
    if (line.isEmpty())
        return;
    if (!Fits(line.size(), selectedText().size())) {
        RefuseLongPaste();
        return;
    }
    insert(line);
}

void WordEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (event->button() != Qt::MiddleButton || !clipboard->supportsSelection() || isReadOnly()) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    // As QLineEdit does it: the press has put the cursor where the text goes.
    event->accept();
    deselect();
    const QString line = FirstLine(clipboard->text(QClipboard::Selection)).toString();
    if (line.isEmpty())
        return;
    if (!Fits(line.size(), 0)) {
        RefuseLongPaste();
        return;
    }
    insert(line);
}

void WordEdit::dropEvent(QDropEvent *event)
{
    const QString dropped = event->mimeData()->text();
    if (dropped.isNull() || isReadOnly()) {
        QLineEdit::dropEvent(event);
        return;
    }
    const QString line = FirstLine(dropped).toString();
    // Text moved within the field leaves its old place.
    const bool moved = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (line.isEmpty() || !Fits(line.size(), moved ? line.size() : 0)) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        // Not inside the drop: the program that dragged the text waits for its answer.
        if (!line.isEmpty())
            QTimer::singleShot(0, this, &WordEdit::RefuseLongPaste);
        return;
    }
    QMimeData cut;
    cut.setText(line);
    QDropEvent forwarded(event->position(), event->possibleActions(), &cut, event->buttons(),
        event->modifiers(), event->type());
    forwarded.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&forwarded);
    event->setAccepted(forwarded.isAccepted());
    // A move would delete the lines that were cut off from where they came.
    if (line.size() < dropped.size() && forwarded.dropAction() == Qt::MoveAction
        && event->possibleActions().testFlag(Qt::CopyAction))
        event->setDropAction(Qt::CopyAction);
    else
        event->setDropAction(forwarded.dropAction());
}
