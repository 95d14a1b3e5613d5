#pragma once

#include <QLineEdit>
#include <QStringView>

#include <functional>

// The entry field for one word. Each typed character (a key press, or text an input method
// commits) is first offered to the field's key-press handler, which may drop it. The field
// holds at most MaxLength characters, so that painting and editing it stay quick: typing stops
// there, and a paste that would make the text longer is refused whole with a message rather
// than cut. A paste (Shift+Insert, the middle button's selection paste, drag and drop) first
// loses everything from its first line break on (or what another paste rule drops); the rest
// goes in unchecked by the handler, as Windows' one-line fields take it.
class WordEdit final : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int MaxLength = 100000;

    // Told each typed character; setting `key` to U+0000 drops the key press that typed it.
    using KeyPressHandler = std::function<void(QChar &key)>;

    explicit WordEdit(QWidget *parent = nullptr);

    // No handler takes every character.
    void SetKeyPressHandler(KeyPressHandler handler) { m_keyPress = std::move(handler); }

    // What a paste puts in of the text pasted; FirstLine unless set.
    using PasteRule = std::function<QString(QStringView pasted)>;
    void SetPasteRule(PasteRule rule) { m_pasteRule = std::move(rule); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Whether the handler takes every character of a key press.
    bool TakesTyped(const QKeyEvent *event);

    // The step every paste shares: the first line of `pasted` (or what the paste rule keeps), when the field
    // can hold it with `replaced` of its characters giving way (ReplacedByItself: as many as the line has),
    // goes to `insertLine`; a longer one goes to `refuse`, and an empty one nowhere. Returns whether the line
    // went in.
    static constexpr qsizetype ReplacedByItself = -1;
    bool PasteFirstLine(QStringView pasted, qsizetype replaced,
        const std::function<void(const QString &)> &insertLine, const std::function<void()> &refuse);
    void RefuseLongPaste();

    KeyPressHandler m_keyPress;
    PasteRule m_pasteRule;
};

// `text` up to its first line break: CR, LF, VT, FF, NEL or a Unicode line or paragraph separator.
QStringView FirstLine(QStringView text);
