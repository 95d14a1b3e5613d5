#pragma once

#include <QLineEdit>
#include <QStringView>

// The entry field for one word. It holds at most MaxLength characters, so that painting and
// editing it stay quick: typing stops there, and a paste that would make the text longer is
// refused whole with a message rather than cut. A paste (Shift+Insert, the middle button's
// selection paste, drag and drop) first loses everything from its first line break on; the
// rest goes in unchecked, as Windows' one-line fields take it.
class WordEdit final : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int MaxLength = 100000;

    explicit WordEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Whether `pasted`, once in, would leave the field within MaxLength, `replaced` of its
    // present characters giving way to it; tells the person when not.
    bool Fits(qsizetype pasted, qsizetype replaced);
    void RefuseLongPaste();
};

// `text` up to its first line break: CR, LF, VT, FF, NEL or a Unicode line or paragraph separator.
QStringView FirstLine(QStringView text);
