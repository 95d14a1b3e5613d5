#pragma once

class QFont;
class QLabel;
class QString;

// Gives `label` the text in `designFont` where it fits the label's rectangle at that size (word
// wrapped if the label wraps), else in the largest smaller pixel size of the same font at which
// it fits: the fixed layout is drawn for one font, and a wider stand-in must not hide the end.
void SetTextToFit(QLabel *label, const QString &text, const QFont &designFont);
