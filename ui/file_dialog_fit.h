#pragma once

class QFileDialog;

// Each time `dialog` shows, it is laid out to fit the screen it opens on: never larger than the
// screen's free area, and within that wide enough that the side panel's entries, the ready-made
// dictionaries' names and any file's size show whole rather than cut short.
void FitFileDialogToScreen(QFileDialog &dialog);
