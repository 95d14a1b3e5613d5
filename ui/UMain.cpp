#include "ui/UMain.h"

#include "core/dictionary.h"
#include "core/dictionary_file.h"
#include "core/placements.h"
#include "core/refusal.h"
#include "core/words.h"
#include "ui/accessibility.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/dictionary_load.h"
#include "ui/dictionary_view.h"
#include "ui/enter_clicks.h"
#include "ui/file_dialogs.h"
#include "ui/fit_text.h"
#include "ui/found_words_window.h"
#include "ui/load_texts.h"
#include "ui/message_boxes.h"
#include "ui/platform/file_dialog_lifetime.h"
#include "ui/ready_dictionaries.h"
#include "ui/result_keys.h"
#include "ui/russian_file_details.h"
#include "ui/screen_fit.h"
#include "ui/window_texts.h"
#include "ui/word_edit.h"
#include "ui/wrap_button.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include <limits>

namespace {

QString DesignFamily()
{
    // Tahoma where the system has it, else a sans of about its width (the
    // fixed layout needs the result label to fit), else the system's sans.
    for (const QString &family :
        {u"Tahoma"_qs, u"Liberation Sans"_qs, u"Arimo"_qs, u"DejaVu Sans Condensed"_qs}) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont DesignFont(int pixelSize, bool bold = false)
{
    QFont font(DesignFamily());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    InstallAccessibleInterfaces();
    CreateControls();
    FormCreate();
}

TMainForm::~TMainForm()
{
    ReleaseFileDialog(DiaOpen);
}

void TMainForm::CreateControls()
{
    setWindowTitle(WindowText::Title);
    setFont(DesignFont(11));
    setFixedSize(558, 279);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    m_dictionary = new Dictionary(this);
    m_load = new DictionaryLoad(this);

    auto place = [this](QWidget *control, const char *name, int left, int top, int width, int height) {
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(left, top, width, height);
    };

    PopMen = new QMenu(this);
    PopMen->setObjectName(QStringLiteral("PopMen"));

    EdWord = new WordEdit(this);
    place(EdWord, "EdWord", 24, 80, 137, 21);

    BtnAdd = new WrapButton(QStringLiteral("Добавить слово"), this);
    place(BtnAdd, "BtnAdd", 224, 24, 105, 37);

    BtnDel = new WrapButton(QStringLiteral("Удалить слово"), this);
    place(BtnDel, "BtnDel", 224, 120, 105, 37);

    BtnClear = new WrapButton(QStringLiteral("Очистить словарь"), this);
    place(BtnClear, "BtnClear", 224, 175, 105, 37);

    BtnLoad = new WrapButton(QStringLiteral("Загрузить словарь из.."), this);
    place(BtnLoad, "BtnLoad", 224, 234, 105, 37);

    EdWVoc = new WordEdit(this);
    place(EdWVoc, "EdWVoc", 224, 80, 105, 21);

    BtnMain = new QPushButton(QStringLiteral("Посчитать"), this);
    place(BtnMain, "BtnMain", 48, 107, 89, 38);
    BtnMain->setToolTip(QStringLiteral("Посчитать кол-во размещений данного слова в словаре"));

    LblCount = new QLabel(this);
    place(LblCount, "LblCount", 24, 151, 137, 67);
    LblCount->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblCount->setWordWrap(true);
    LblCount->setTextFormat(Qt::PlainText);
    LblCount->setFont(DesignFont(13, true));

    BtnCon = new QPushButton(QStringLiteral("Далее"), this);
    place(BtnCon, "BtnCon", 48, 224, 89, 25);

    MemVoc = new DictionaryView(this);
    place(MemVoc, "MemVoc", 335, 0, 223, 279);
    MemVoc->SetDictionary(m_dictionary);
    MemVoc->setFont(DesignFont(11));
    m_resultKeys = new ResultKeys(this, MemVoc);
    m_foundWordsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    m_foundWordsKey->setEnabled(false);

    DiaOpen = MakeFileDialog(this);
    DiaOpen->setObjectName(QStringLiteral("DiaOpen"));
    DiaOpen->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is returned too; reading it reports the error.
    DiaOpen->setFileMode(QFileDialog::AnyFile);
    OfferReadyDictionaries(*DiaOpen);
    ShowFileDetailsInRussian(*DiaOpen);
    FitFileDialogToScreen(*DiaOpen);
    m_openStart = DiaOpen->directory().absolutePath();

    for (WordEdit *edit : {EdWord, EdWVoc}) {
        edit->SetKeyPressHandler([this](QChar &key) { EdWordKeyPress(key); });
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](QPoint at) {
            if (!PopMen->isEmpty())
                PopMen->popup(edit->mapToGlobal(at));
        });
    }

    for (QPushButton *button : {BtnAdd, BtnDel, BtnClear, BtnLoad, BtnMain, BtnCon})
        ClickOnEnter(button);

    setTabOrder(EdWord, BtnAdd);
    setTabOrder(BtnAdd, BtnDel);
    setTabOrder(BtnDel, BtnClear);
    setTabOrder(BtnClear, BtnLoad);
    setTabOrder(BtnLoad, EdWVoc);
    setTabOrder(EdWVoc, BtnMain);
    setTabOrder(BtnMain, BtnCon);
    setTabOrder(BtnCon, MemVoc);

    // Qt Widgets is built without exception support: an exception leaving a handler would unwind
    // through its frames without running their destructors, leaking the click's event and
    // guards. Each command shows its own failure in the error box instead.
    const auto command = [this](void (TMainForm::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (...) {
                ShowCurrentException(this);
            }
        };
    };
    connect(m_foundWordsKey, &QShortcut::activated, this, command(&TMainForm::ShowFoundWords));
    connect(BtnAdd, &QPushButton::clicked, this, command(&TMainForm::BtnAddClick));
    connect(BtnDel, &QPushButton::clicked, this, command(&TMainForm::BtnDelClick));
    connect(BtnClear, &QPushButton::clicked, this, command(&TMainForm::BtnClearClick));
    connect(BtnLoad, &QPushButton::clicked, this, command(&TMainForm::BtnLoadClick));
    connect(BtnMain, &QPushButton::clicked, this, command(&TMainForm::BtnMainClick));
    connect(BtnCon, &QPushButton::clicked, this, command(&TMainForm::BtnConClick));

    NameMainWindowControls(*this);
    EdWord->setFocus();
}

void TMainForm::FormCreate()
{
    m_dictionary->Clear();
    LblCount->setVisible(false);
    BtnCon->setVisible(false);
}

void TMainForm::EdWordKeyPress(QChar &key)
{
    key = FilterTypedChar(key);
}

void TMainForm::BtnAddClick()
{
    const QString word = EdWVoc->text();
    if (word.isEmpty())
        ShowMessage(this, WindowText::EnterWord);
    else if (m_dictionary->AddIfAbsent(word))
        MemVoc->scrollToBottom(); // the new word is the last line
    else
        ShowMessage(this, WindowText::WordExists);
    EdWVoc->clear();
}

void TMainForm::BtnDelClick()
{
    const QString word = EdWVoc->text();
    if (word.isEmpty()) {
        ShowMessage(this, WindowText::EnterWord);
    } else {
        const qsizetype line = m_dictionary->IndexOf(word);
        if (line == -1)
            ShowMessage(this, WindowText::NoSuchWord);
        else
            m_dictionary->Delete(line);
    }
    EdWVoc->clear();
}

void TMainForm::BtnClearClick()
{
    m_dictionary->Clear();
}

void TMainForm::BtnLoadClick()
{
    if (m_dictionary->Count() > 0 && !ConfirmLoad(this))
        return;

    // The dictionary stays as it is until a new one has been read in full.
    OfferLastFile(*DiaOpen, m_lastFile, m_openStart);
    const QString chosen = Dialogs::ChooseFile(*DiaOpen);
    if (chosen.isNull())
        return;
    m_lastFile = chosen;

    DictionaryFile file = m_load->Run(m_lastFile);
    if (file.problem == FileProblem::InvalidText) {
        ShowInvalidFile(this, InvalidFileDetails(file.invalid, file.refusal));
        // A UTF-8 list or one with LF-only line ends may still be read, if the person wants it.
        // The read has found out which: nothing here reads the file.
        const RefusalReading reading = file.refusal;
        if (!reading.Explained() || !AskYesNo(this, ReadingQuestion(reading)))
            return;
        file = m_load->Run(m_lastFile, reading.Format());
        if (file.problem == FileProblem::InvalidText) {
            ShowInvalidFile(this, InvalidFileDetails(file.invalid, file.refusal));
            return;
        }
    }
    if (file.problem == FileProblem::Cancelled)
        return; // the dictionary stays as it was, and that is all the user asked for
    if (!file.IsValid()) {
        ShowErrorBox(this, FileProblemMessage(file));
        return;
    }
    m_dictionary->ReplaceAll(std::move(file.lines));
    MemVoc->scrollToTop(); // a new dictionary opens at its first line
}

void TMainForm::SetEditMode(bool edit)
{
    // The control with the focus may be about to be disabled or hidden: the
    // focus then stays with the window rather than jumping to another control.
    if (QWidget *focused = focusWidget(); focused && focused != MemVoc)
        setFocus(Qt::OtherFocusReason);

    for (QWidget *control : {static_cast<QWidget *>(EdWord), static_cast<QWidget *>(EdWVoc),
             static_cast<QWidget *>(BtnAdd), static_cast<QWidget *>(BtnDel), static_cast<QWidget *>(BtnClear),
             static_cast<QWidget *>(BtnLoad), static_cast<QWidget *>(BtnMain)})
        control->setEnabled(edit);
    LblCount->setVisible(!edit);
    BtnCon->setVisible(!edit);
    m_resultKeys->SetEnabled(!edit);
    m_foundWordsKey->setEnabled(!edit);
}

void TMainForm::BtnMainClick()
{
    const QString word = EdWord->text();
    if (word.isEmpty()) {
        ShowMessage(this, WindowText::EnterWord);
        return;
    }
    if (m_dictionary->Count() == 0) {
        ShowMessage(this, WindowText::FillDictionary);
        return;
    }
    SetEditMode(false);

    PlacementCount result = CountPlacements(word, m_dictionary->Store());
    m_dictionary->SetMarks(std::move(result.matched));
    MemVoc->ShowCountEnd(result.lastMarked);

    const QString caption = WindowText::CountCaption + QString::number(result.count);
    SetTextToFit(LblCount, caption, DesignFont(13, true));
    TellCount(*LblCount, caption);
    m_countedWord = word;
    // An open list follows the count where it stands: the person goes on in this window.
    if (m_foundWords && m_foundWords->isVisible())
        ListFoundWords();
}

void TMainForm::ListFoundWords()
{
    // Result mode: the marks are the count's, on the dictionary as it was counted.
    m_foundWords->SetWords(
        m_countedWord, FoundWords(m_dictionary->Store(), m_dictionary->ShareText(), m_dictionary->Marks()));
    m_listedEdition = m_dictionary->Edition();
}

void TMainForm::ShowFoundWords()
{
    if (!m_foundWords) {
        m_foundWords = new TFoundWordsForm(this);
        connect(m_foundWords, &TFoundWordsForm::WordChosen, this, &TMainForm::FoundWordChosen);
    }
    // Beside the main window where it is now, each time the list opens; while it stays open, it
    // stays where the person put it.
    if (!m_foundWords->isVisible())
        m_foundWords->PlaceBeside(frameGeometry());
    ListFoundWords();
    m_foundWords->show();
    m_foundWords->raise();
    m_foundWords->activateWindow();
}

void TMainForm::FoundWordChosen(qsizetype start, const QString &word)
{
    // While the dictionary is as it was listed, the word's own line, the one the count marked;
    // after a change, the first line equal to it.
    const qsizetype line = m_dictionary->LineOfListedWord(m_listedEdition, start, word);
    raise();
    activateWindow();
    if (line < 0) {
        MemVoc->clearSelection();
        return;
    }
    MemVoc->setFocus(Qt::OtherFocusReason);
    MemVoc->ShowLine(line);
}

void TMainForm::BtnConClick()
{
    SetEditMode(true);
    m_dictionary->UnmarkAll();
    MemVoc->selectAll();
    EdWord->clear();
}
