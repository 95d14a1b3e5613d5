#pragma once

#include <QString>

class QFileDialog;

// The folder of the ready-made dictionaries, found relative to the program: the build makes
// it at the same place relative to the build tree's programs as the installation puts it
// relative to bin/. Empty when there is none.
QString ReadyDictionariesFolder();

// Adds that folder to the side panel of `dialog`, after the entries it has. The side panel
// names an entry after its folder, so it reads «Словари».
void OfferReadyDictionaries(QFileDialog &dialog);
