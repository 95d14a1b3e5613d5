#pragma once

#include <QWidget>

class Dictionary;
class DictionaryLoad;
class DictionaryView;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class ResultKeys;
class WordEdit;

// The program's one window: counting controls on the left, dictionary editing
// in the middle, the dictionary itself on the right.
class TMainForm final : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);

    Dictionary &Vocabulary() const { return *m_vocabulary; }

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

    Dictionary *m_vocabulary = nullptr;
    DictionaryLoad *m_load = nullptr;
    ResultKeys *m_resultKeys = nullptr;
    QString m_lastFile; // offered again the next time DiaOpen opens
};
