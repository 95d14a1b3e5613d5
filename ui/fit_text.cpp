#include "ui/fit_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>

namespace {

// Below this, letters are no longer readable; the text is then shown at it all the same.
constexpr int SmallestPixelSize = 6;

} // namespace

void SetTextToFit(QLabel *label, const QString &text, const QFont &designFont)
{
    const QRect box = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    QFont font = designFont;
    int size = designFont.pixelSize();
    for (; size > SmallestPixelSize; --size) {
        font.setPixelSize(size);
        // Laid out as QLabel lays out plain text.
        if (box.contains(QFontMetrics(font).boundingRect(box, flags, text)))
            break;
    }
    font.setPixelSize(size);
    label->setFont(font);
    label->setText(text);
}
