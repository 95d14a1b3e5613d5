#pragma once

#include <QSize>

class QFileDialog;
class QListView;
class QSplitter;
class QTreeView;
class QWidget;

// What the window manager's frame adds to a top-level window's size; before the window has
// first shown, when nobody knows yet, room for a title bar and borders.
QSize FrameExtra(const QWidget &window);

// The parts of Qt's own (not the system's) file dialog that fitting it needs: the side panel,
// the detailed file list and the splitter between them. Qt has no API for them, so they are
// found by the object names its qfiledialog.ui gives them, here and nowhere else. Null where the
// dialog has no such part.
struct FileDialogParts
{
    QListView *sidebar = nullptr;
    QTreeView *files = nullptr;
    QSplitter *splitter = nullptr;
};
FileDialogParts PartsOf(const QFileDialog &dialog);

// Each time `dialog` shows, it is laid out to fit the screen it opens on: never larger than the
// screen's free area, and within that wide enough that the side panel's entries, the ready-made
// dictionaries' names and any file's size show whole rather than cut short.
void FitFileDialogToScreen(QFileDialog &dialog);
