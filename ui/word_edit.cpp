#include "ui/word_edit.h"

#include "ui/message_boxes.h"
#include "ui/window_texts.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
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

namespace {

// The characters a key press types, as a Windows edit control would receive them:
// Ctrl with a letter types the matching control character (Ctrl+C is U+0003).
QString TypedText(const QKeyEvent *event)
{
    const int key = event->key();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(char16_t(key - Qt::Key_A + 1)));
    if (control && key == Qt::Key_Backspace)
        return QString(QChar(char16_t(0x7F)));
    return event->text();
}

} // namespace

WordEdit::WordEdit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(MaxLength);
}

bool WordEdit::TakesTyped(const QKeyEvent *event)
{
    // Focus movement is not typing.
    if (!m_keyPress || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return true;
    for (QChar key : TypedText(event)) {
        m_keyPress(key);
        if (key.isNull())
            return false;
    }
    return true;
}

void WordEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Text composed by an input method is typed too, a character at a time. A Backspace
    // in it would be inserted as a character, not delete one, so only letters stay.
    if (m_keyPress) {
        QString letters;
        for (QChar key : event->commitString()) {
            m_keyPress(key);
            if (!key.isNull() && key != u'\b')
                letters.append(key);
        }
        // With no letter left the commit is dropped whole, as a dropped key press is.
        if (letters.isEmpty())
            event->setCommitString(QString());
        else if (letters.size() != event->commitString().size())
            event->setCommitString(letters, event->replacementStart(), event->replacementLength());
    }
    QLineEdit::inputMethodEvent(event);
}

bool WordEdit::PasteFirstLine(QStringView pasted, qsizetype replaced,
    const std::function<void(const QString &)> &insertLine, const std::function<void()> &refuse)
{
    const QString line = m_pasteRule ? m_pasteRule(pasted) : FirstLine(pasted).toString();
    if (line.isEmpty())
        return false;
    if (replaced == ReplacedByItself)
        replaced = line.size();
    if (text().size() - replaced + line.size() > MaxLength) {
        refuse();
        return false;
    }
    insertLine(line);
    return true;
}

void WordEdit::RefuseLongPaste()
{
    ShowMessage(window(), WindowText::WordTooLong);
}

void WordEdit::keyPressEvent(QKeyEvent *event)
{
    if (!TakesTyped(event))
        return; // dropped, and taken: it goes to no other control either
    if (!event->matches(QKeySequence::Paste) || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    PasteFirstLine(
        QGuiApplication::clipboard()->text(), selectedText().size(),
        [this](const QString &line) { insert(line); }, [this] { RefuseLongPaste(); });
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
    PasteFirstLine(
        clipboard->text(QClipboard::Selection), 0, [this](const QString &line) { insert(line); },
        [this] { RefuseLongPaste(); });
}

void WordEdit::dropEvent(QDropEvent *event)
{
    const QString dropped = event->mimeData()->text();
    if (dropped.isNull() || isReadOnly()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // Text moved within the field leaves its old place.
    const bool moved = event->source() == this && event->dropAction() == Qt::MoveAction;
    const auto forward = [&](const QString &line) {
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
    };
    // Not inside the drop: the program that dragged the text waits for its answer.
    const auto refuseLater = [this] { QTimer::singleShot(0, this, &WordEdit::RefuseLongPaste); };
    if (!PasteFirstLine(dropped, moved ? ReplacedByItself : 0, forward, refuseLater)) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}
