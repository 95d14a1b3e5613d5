#pragma once

#include <QPushButton>

// A push button whose caption wraps onto several lines at word boundaries
// when it is wider than the button; text() stays the caption as given.
class WrapButton final : public QPushButton
{
    Q_OBJECT

public:
    explicit WrapButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
