#pragma once

#include <QWidget>

class Dictionary;
class DictionaryLoad;
class DictionaryView;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class QShortcut;
class ResultKeys;
class TFoundWordsForm;
class WordEdit;

// The program's one window: counting controls on the left, dictionary editing
// in the middle, the dictionary itself on the right.
//
// The window's design fixes these names (each control's objectName is its name):
//   UMain      this file pair, the window's unit
//   TMainForm  the window; FormCreate sets it up as the program starts
//   EdWord     the word whose letters are counted (left)
//   BtnMain    «Посчитать»: counts, marks the matches and shows the result mode
//   LblCount   the count's result
//   BtnCon     «Далее»: back from the result to the edit mode
//   EdWVoc     the word to add to or delete from the dictionary (middle)
//   BtnAdd, BtnDel, BtnClear, BtnLoad   add, delete, clear, load from a file
//   DiaOpen    the open file dialog of BtnLoad
//   MemVoc     the dictionary's view (right)
//   PopMen     the entry fields' context menu, empty: a right click opens nothing
// Handlers are the control's name and the event (BtnAddClick, EdWordKeyPress).
class TMainForm final : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    Dictionary &TheDictionary() const { return *m_dictionary; }

private:
    void CreateControls();
    void FormCreate();

    // The key-press handler of both entry fields: `key` becomes U+0000 when the
    // typed character is to be dropped.
    void EdWordKeyPress(QChar &key);
    void BtnAddClick();
    void BtnDelClick();
    void BtnClearClick();
    void BtnLoadClick();
    void BtnMainClick();
    void BtnConClick();

    // Edit mode (true) enables the editing controls; result mode shows the count.
    void SetEditMode(bool edit);

    // Ctrl+L in result mode: «Найденные слова» lists the count's words and comes to the front.
    void ShowFoundWords();
    // Gives «Найденные слова» the count's words, leaving it where it stands.
    void ListFoundWords();
    // A word chosen there, whose text started at `start` in the lines it was listed from: the
    // dictionary selects its line.
    void FoundWordChosen(qsizetype start, const QString &word);

    WordEdit *EdWord = nullptr;
    QPushButton *BtnAdd = nullptr;
    QPushButton *BtnDel = nullptr;
    QPushButton *BtnClear = nullptr;
    QPushButton *BtnLoad = nullptr;
    WordEdit *EdWVoc = nullptr;
    QFileDialog *DiaOpen = nullptr;
    QPushButton *BtnMain = nullptr;
    QLabel *LblCount = nullptr;
    QPushButton *BtnCon = nullptr;
    DictionaryView *MemVoc = nullptr;
    QMenu *PopMen = nullptr;

    Dictionary *m_dictionary = nullptr;
    DictionaryLoad *m_load = nullptr;
    ResultKeys *m_resultKeys = nullptr;
    QShortcut *m_foundWordsKey = nullptr;
    TFoundWordsForm *m_foundWords = nullptr; // made at the first Ctrl+L
    QString m_countedWord;
    quint64 m_listedEdition = 0; // the dictionary's edition when the found words were listed
    QString m_lastFile; // offered again the next time DiaOpen opens
    QString m_openStart; // where DiaOpen opens while no file was chosen, or its folder is gone
};
