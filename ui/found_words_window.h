#pragma once

#include "core/found_words.h"
#include "ui/word_edit.h"

#include <QWidget>

class FoundWordsModel;
class RowView;
class QFileDialog;
class ElidedLabel;
class QLabel;
class QPushButton;
class QSpinBox;

// «Найденные слова»: the words of a count grouped by length, longest first, with a count for
// each length, filters by length and by letters, copying and saving. A window of its own beside
// the main one; it keeps its list until it is given another.
//
// Its controls (each control's objectName is its name):
//   LblSummary       «Найдено: …», and «Показано: …» while a filter hides words: one line, cut
//                    short where it does not fit, with the whole text on hover
//   SpnFrom, SpnTo   «Длина от … до …»
//   EdLetters        «Содержит буквы»: takes letters and the usual edit keys; a paste keeps its
//                    letters only
//   MemFound         the list: a header row for each length, then its words; the keys move over
//                    the words only, and the first word is current whenever the list changes
//   LblNothing       «Ничего не найдено.», in the list's place when the count found nothing
//   BtnCopy, BtnSave «Копировать», «Сохранить…»
//   DiaSave          the save file dialog, made at a save and gone before the file is written
// Esc closes the window.
class TFoundWordsForm final : public QWidget
{
    Q_OBJECT

public:
    explicit TFoundWordsForm(QWidget *mainWindow);
    ~TFoundWordsForm() override;

    // Lists the words that `word` found, every one shown, the filters open to all of them.
    void SetWords(const QString &word, FoundWords words);

    // Moves the window beside `mainWindow` (a frame's geometry): to its right where the screen
    // has room, else to its left, else as far right as it fits.
    void PlaceBeside(const QRect &mainWindow);

signals:
    // Enter or a double click on a word: the main window shows it. `start` is where the word's
    // text started in the lines it was listed from (FoundWords::Start).
    void WordChosen(qsizetype start, const QString &word);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    // The list shown anew: its first word current.
    void ListChanged();
    void FilterChanged();
    void ShowSummary();
    void MemFoundActivated(const QModelIndex &index);
    void BtnCopyClick();
    void BtnSaveClick();
    // Asks where, writes the shown words there and says why when it could not.
    void Save();

    ElidedLabel *LblSummary = nullptr;
    QSpinBox *SpnFrom = nullptr;
    QSpinBox *SpnTo = nullptr;
    WordEdit *EdLetters = nullptr;
    RowView *MemFound = nullptr;
    QLabel *LblNothing = nullptr;
    QPushButton *BtnCopy = nullptr;
    QPushButton *BtnSave = nullptr;
    QFileDialog *DiaSave = nullptr;

    QWidget *m_mainWindow;
    FoundWordsModel *m_model = nullptr;
    QString m_word;
    // Where DiaSave opens and the type it offers: the documents folder and the first type until
    // a list is saved, then where it went and the type it was saved as, for the rest of the run.
    QString m_saveFolder;
    QString m_saveType;
};
