#pragma once

#include <QSize>

class QFileDialog;
class QWidget;

// What the window manager's frame adds to a top-level window's size; before the window has
// first shown, when nobody knows yet, room for a title bar and borders.
QSize FrameExtra(const QWidget &window);

// Each time `dialog` shows, it is laid out to fit the screen it opens on: never larger than the
// screen's free area, and within that wide enough that the side panel's entries, the ready-made
// dictionaries' names and any file's size show whole rather than cut short.
void FitFileDialogToScreen(QFileDialog &dialog);
