#include "ui/enter_clicks.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

bool IsEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Enter works as Space does: the button goes down on the press and is clicked on the
// release, so a held key presses once and the dialog a click may open never sees its repeats.
class EnterClicks final : public QObject
{
public:
    explicit EnterClicks(QAbstractButton *button) : QObject(button), m_button(button) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!IsEnter(key))
            return false;
        if (!key->isAutoRepeat() && m_button->isEnabled()) {
            if (event->type() == QEvent::KeyPress) {
                m_button->setDown(true);
            } else if (m_button->isDown()) {
                // A release whose press went elsewhere (it closed a message box) clicks nothing.
                m_button->setDown(false);
                m_button->click();
            }
        }
        return true;
    }

private:
    QAbstractButton *m_button;
};

} // namespace

void ClickOnEnter(QAbstractButton *button)
{
    button->installEventFilter(new EnterClicks(button));
}
