/*
 * Refits a Qt file dialog at each Show event, through an event filter. The columns and the side
 * panel grow to their widest measured text, and the dialog's width grows with them. The result is
 * then cut down to the screen's free area less the window frame, centred and kept on the screen. A
 * dialog without the expected parts goes through the cutting and centring only.
 */
#include "ui/screen_fit.h"

#include "ui/ready_dictionaries.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {

// Text width plus what an item view puts around it: the icon, its gap and the margins.
int ItemWidth(const QAbstractItemView &view, const QString &text, bool withIcon)
{
    // With a focus margin of 2, `margin` is 6: a 16-pixel icon adds 28, the text's own sides 12,
    // and one average character is left to spare.
    const int margin = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    const int icon = withIcon ? view.iconSize().width() + 2 * margin : 0;
    return view.fontMetrics().horizontalAdvance(text) + icon + 2 * margin
        + view.fontMetrics().averageCharWidth();
}

// The widest size text the file list can show, as its model writes sizes.
int WidestSize(const QTreeView &files)
{
    int widest = 0;
    // A number has four digits before the decimal point just below 1024 of its unit, so such sizes
    // make the long texts.
    for (qint64 bytes : {qint64(1023), qint64(1023) << 10, (qint64(1023) << 20) + 1023 * 1023,
             (qint64(1023) << 30) + (qint64(1023) << 20)}) {
        // The system's locale and the default one may differ, so the wider text of the two counts.
        widest = std::max({widest, ItemWidth(files, QLocale::system().formattedDataSize(bytes), false),
            ItemWidth(files, QLocale().formattedDataSize(bytes), false)});
    }
    return widest;
}

int WidestReadyDictionaryName(const QTreeView &files)
{
    const QString folder = ReadyDictionariesFolder();
    int widest = 0;
    // QDir takes an empty path for the current directory, whose files would be measured instead.
    if (!folder.isEmpty()) {
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            widest = std::max(widest, ItemWidth(files, name, true));
    }
    return widest;
}

int WidestSidebarEntry(const QListView &sidebar)
{
    int widest = 0;
    const QAbstractItemModel *model = sidebar.model();
    // Without a model the width is 0, and Fit keeps the panel as wide as it is.
    for (int row = 0; model && row < model->rowCount(); ++row)
        widest = std::max(widest, ItemWidth(sidebar, model->index(row, 0).data().toString(), true));
    return widest;
}

class FitWhenShown final : public QObject
{
public:
    // The dialog is the parent and deletes this object, so nobody else has to keep or free it.
    explicit FitWhenShown(QFileDialog &dialog) : QObject(&dialog), m_dialog(dialog)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show)
            Fit();
        // The event is only watched: false lets the dialog handle it as usual.
        return false;
    }

private:
    void Fit()
    {
        const auto [sidebar, files, splitter] = PartsOf(m_dialog);
        QScreen *screen = m_dialog.parentWidget() ? m_dialog.parentWidget()->screen() : m_dialog.screen();
        if (!screen)
            return;
        int width = m_dialog.width();
        if (files && sidebar && splitter && splitter->count() == 2) {
            QHeaderView *header = files->header();
            // Columns: name, size, kind, date.
            const int name = std::max(header->sectionSize(0), WidestReadyDictionaryName(*files));
            const int size = std::max(header->sectionSize(1), WidestSize(*files));
            // Worked out before resizeSection changes the old widths: columns of 200 and 60 that
            // need 260 and 80 add 80.
            width += name - header->sectionSize(0) + size - header->sectionSize(1);
            header->resizeSection(0, name);
            header->resizeSection(1, size);
            const int side = std::max(splitter->sizes().constFirst(), WidestSidebarEntry(*sidebar));
            width += side - splitter->sizes().constFirst();
            splitter->setSizes({side, files->width() + (width - m_dialog.width())});
        }
        const QRect free = screen->availableGeometry();
        const QSize extra = FrameExtra(m_dialog);
        const int frameWidth = extra.width();
        const int frameHeight = extra.height();
        const QSize room(free.width() - frameWidth, free.height() - frameHeight);
        // A minimum size larger than the room would override the resize below, so it is lowered
        // first.
        m_dialog.setMinimumSize(m_dialog.minimumSize().boundedTo(room));
        const QSize fitted = QSize(width, m_dialog.height()).boundedTo(room);
        m_dialog.resize(fitted);
        // move() places the frame's corner, not the contents', so the rectangle includes the
        // frame.
        QRect frame(QPoint(), fitted + QSize(frameWidth, frameHeight));
        const QWidget *parent = m_dialog.parentWidget();
        frame.moveCenter(parent && parent->isVisible() ? parent->frameGeometry().center() : free.center());
        // right() is the last pixel inside, hence the + 1. The frame is no larger than the free
        // area, so the upper bound never falls below the lower, as std::clamp requires.
        frame.moveLeft(std::clamp(frame.left(), free.left(), free.right() + 1 - frame.width()));
        frame.moveTop(std::clamp(frame.top(), free.top(), free.bottom() + 1 - frame.height()));
        m_dialog.move(frame.topLeft());
    }

    QFileDialog &m_dialog;
};

} // namespace

FileDialogParts PartsOf(const QFileDialog &dialog)
{
    return {dialog.findChild<QListView *>(QStringLiteral("sidebar")),
        dialog.findChild<QTreeView *>(QStringLiteral("treeView")),
        dialog.findChild<QSplitter *>(QStringLiteral("splitter"))};
}

QSize FrameExtra(const QWidget &window)
{
    // Zero until the window has a frame; the guess then stands, and later it remains the least
    // value returned.
    const QSize known = window.frameGeometry().size() - window.size();
    const QSize guess(8, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
    return known.expandedTo(guess);
}

void FitFileDialogToScreen(QFileDialog &dialog)
{
    new FitWhenShown(dialog);
}
