#pragma once

#include <QLabel>

// A label of one line whatever its text: a text wider than the label is cut short with an
// ellipsis, between its sentences where one fits (never inside a number), and hovering it shows
// the whole text. Its width follows the layout, never the text, so a changing text moves nothing
// around it.
class ElidedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void SetFullText(const QString &text);
    const QString &FullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Elide();

    QString m_fullText;
};
