#include "UMain.h"

#include "application.h"
#include "dictionary.h"
#include "dictionary_file.h"
#include "dictionary_load.h"
#include "dictionary_view.h"
#include "enter_clicks.h"
#include "file_dialog_fit.h"
#include "file_messages.h"
#include "fit_text.h"
#include "messages.h"
#include "placements.h"
#include "ready_dictionaries.h"
#include "refusal.h"
#include "result_keys.h"
#include "word_edit.h"
#include "words.h"
#include "wrap_button.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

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

// The character a key press types, as a Windows edit control would receive it:
// Ctrl with a letter types the matching control character (Ctrl+C is U+0003).
QString TypedText(const QKeyEvent *event)
{
    const int key = event->key();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(char16_t(key - Qt::Key_A + 1)));
    if (control && key == Qt::Key_Backspace)
        return QString(QChar(char16_t(0x7F)));
    return event->text();
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    CreateControls();
    FormCreate();
}

void TMainForm::CreateControls()
{
    setWindowTitle(QStringLiteral("Словарь"));
    setFont(DesignFont(11));
    setFixedSize(558, 279);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    m_vocabulary = new Dictionary(this);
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
    MemVoc->SetDictionary(m_vocabulary);
    MemVoc->setFont(DesignFont(11));
    m_resultKeys = new ResultKeys(this, MemVoc);

    DiaOpen = new QFileDialog(this);
    DiaOpen->setObjectName(QStringLiteral("DiaOpen"));
    DiaOpen->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is returned too; reading it reports the error.
    DiaOpen->setFileMode(QFileDialog::AnyFile);
    OfferReadyDictionaries(*DiaOpen);
    FitFileDialogToScreen(*DiaOpen);

    for (QLineEdit *edit : {EdWord, EdWVoc}) {
        edit->installEventFilter(this);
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
    connect(BtnAdd, &QPushButton::clicked, this, command(&TMainForm::BtnAddClick));
    connect(BtnDel, &QPushButton::clicked, this, command(&TMainForm::BtnDelClick));
    connect(BtnClear, &QPushButton::clicked, this, command(&TMainForm::BtnClearClick));
    connect(BtnLoad, &QPushButton::clicked, this, command(&TMainForm::BtnLoadClick));
    connect(BtnMain, &QPushButton::clicked, this, command(&TMainForm::BtnMainClick));
    connect(BtnCon, &QPushButton::clicked, this, command(&TMainForm::BtnConClick));

    EdWord->setFocus();
}

void TMainForm::FormCreate()
{
    m_vocabulary->Clear();
    LblCount->setVisible(false);
    BtnCon->setVisible(false);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != EdWord && watched != EdWVoc)
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        // Focus movement is not typing.
        if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab)
            return false;
        for (QChar key : TypedText(keyEvent)) {
            EdWordKeyPress(key);
            if (key.isNull())
                return true;
        }
    } else if (event->type() == QEvent::InputMethod) {
        // Text composed by an input method is typed too, a character at a time. A Backspace
        // in it would be inserted as a character, not delete one, so only letters stay.
        auto *imEvent = static_cast<QInputMethodEvent *>(event);
        QString letters;
        for (QChar key : imEvent->commitString()) {
            EdWordKeyPress(key);
            if (!key.isNull() && key != u'\b')
                letters.append(key);
        }
        // With no letter left the commit is dropped whole, as a dropped key press is.
        if (letters.isEmpty())
            imEvent->setCommitString(QString());
        else if (letters.size() != imEvent->commitString().size())
            imEvent->setCommitString(letters, imEvent->replacementStart(), imEvent->replacementLength());
    }
    return false;
}

void TMainForm::EdWordKeyPress(QChar &key)
{
    key = FilterTypedChar(key);
}

void TMainForm::BtnAddClick()
{
    const QString word = EdWVoc->text();
    if (word.isEmpty())
        ShowMessage(this, Msg::EnterWord);
    else if (m_vocabulary->AddIfAbsent(word))
        MemVoc->scrollToBottom(); // the new word is the last line
    else
        ShowMessage(this, Msg::WordExists);
    EdWVoc->clear();
}

void TMainForm::BtnDelClick()
{
    const QString word = EdWVoc->text();
    if (word.isEmpty()) {
        ShowMessage(this, Msg::EnterWord);
    } else {
        const qsizetype line = m_vocabulary->IndexOf(word);
        if (line == -1)
            ShowMessage(this, Msg::NoSuchWord);
        else
            m_vocabulary->Delete(line);
    }
    EdWVoc->clear();
}

void TMainForm::BtnClearClick()
{
    m_vocabulary->Clear();
}

void TMainForm::BtnLoadClick()
{
    if (m_vocabulary->Count() > 0 && !ConfirmLoad(this))
        return;

    // The dictionary stays as it is until a new one has been read in full.
    if (!m_lastFile.isEmpty())
        DiaOpen->selectFile(m_lastFile);
    const bool chosen = DiaOpen->exec() == QDialog::Accepted && !DiaOpen->selectedFiles().isEmpty();
    // A name typed quickly and confirmed with Enter can leave the name completer's
    // popup open after the dialog has closed; it would swallow the next click.
    for (QCompleter *completer : DiaOpen->findChildren<QCompleter *>())
        completer->popup()->hide();
    if (!chosen)
        return;
    m_lastFile = DiaOpen->selectedFiles().constFirst();

    DictionaryFile file = m_load->Run(m_lastFile);
    if (file.problem == FileProblem::InvalidText) {
        ShowInvalidFile(this, InvalidFileDetails(file.invalid));
        // A UTF-8 list or one with LF-only line ends may still be read, if the person wants it.
        const RefusalReading reading = ExplainRefusal(file);
        if (!reading.Explained() || !AskYesNo(this, ReadingQuestion(reading)))
            return;
        file = m_load->Run(m_lastFile, reading.Format());
        if (file.problem == FileProblem::InvalidText) {
            ShowInvalidFile(this, InvalidFileDetails(file.invalid));
            return;
        }
    }
    if (file.problem == FileProblem::Cancelled)
        return; // the dictionary stays as it was, and that is all the user asked for
    if (!file.IsValid()) {
        ShowErrorBox(this, FileProblemMessage(file));
        return;
    }
    m_vocabulary->ReplaceAll(std::move(file.lines));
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
}

void TMainForm::BtnMainClick()
{
    const QString word = EdWord->text();
    if (word.isEmpty()) {
        ShowMessage(this, Msg::EnterWord);
        return;
    }
    if (m_vocabulary->Count() == 0) {
        ShowMessage(this, Msg::FillDictionary);
        return;
    }
    SetEditMode(false);

    PlacementCount result = CountPlacements(word, m_vocabulary->Store());
    m_vocabulary->SetMarks(std::move(result.matched));
    if (result.lastMarked >= 0)
        MemVoc->SelectAndShow(int(result.lastMarked));

    SetTextToFit(LblCount, Msg::CountCaption + QString::number(result.count), DesignFont(13, true));
}

void TMainForm::BtnConClick()
{
    SetEditMode(true);
    m_vocabulary->UnmarkAll();
    MemVoc->selectAll();
    EdWord->clear();
}
