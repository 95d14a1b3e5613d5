#pragma once

class QAbstractButton;

// Makes Enter and the keypad's Enter press `button` while it has the focus, as Space does
// (a Windows habit; Qt presses a button on Enter only inside a dialog).
void ClickOnEnter(QAbstractButton *button);
