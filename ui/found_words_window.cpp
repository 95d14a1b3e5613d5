#include "ui/found_words_window.h"

#include "core/found_words_file.h"
#include "core/words.h"
#include "ui/accessibility.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/elided_label.h"
#include "ui/enter_clicks.h"
#include "ui/file_dialogs.h"
#include "ui/found_words_model.h"
#include "ui/found_words_texts.h"
#include "ui/message_boxes.h"
#include "ui/platform/file_dialog_lifetime.h"
#include "ui/row_view.h"
#include "ui/russian_file_details.h"
#include "ui/save_texts.h"
#include "ui/screen_fit.h"
#include "ui/thread_room.h"
#include "ui/word_edit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {

QString LettersOf(QStringView text)
{
    QString letters;
    for (QChar c : text) {
        if (IsWordLetter(c))
            letters.append(c);
    }
    return letters;
}

// «Содержит буквы» holds letters only, however text comes in: WordEdit's own pastes keep the
// letters before they insert them, and this catches the rest (the context menu's «Вставить»).
class LettersOnly final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        if (std::all_of(input.cbegin(), input.cend(), IsWordLetter))
            return Acceptable;
        pos = int(LettersOf(QStringView(input).first(std::clamp<qsizetype>(pos, 0, input.size()))).size());
        input = LettersOf(input);
        return Acceptable;
    }
};

// A group's header: its text in bold, and beside it a bar as long, next to the longest, as
// the group has words shown. Words are rows as in any RowView.
class FoundWordsDelegate final : public RowDelegate
{
public:
    using RowDelegate::RowDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!index.data(FoundWordsModel::HeaderRole).toBool()) {
            RowDelegate::paint(painter, option, index);
            return;
        }
        const QRect row = option.rect;
        // The words' own text margin, so that a header starts where its words do.
        const QWidget *view = option.widget;
        const QStyle *style = view ? view->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int barSpace = row.width() * 2 / 5;
        const QRect textRect(
            row.left() + margin, row.top(), row.width() - barSpace - 2 * margin, row.height());
        QFont bold = option.font;
        bold.setBold(true);
        painter->save();
        painter->fillRect(row, option.palette.alternateBase());
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        const QString text
            = QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
        const double share = index.data(FoundWordsModel::ShareRole).toDouble();
        const int barLength = std::max(1, int(share * (barSpace - margin)));
        const int barHeight = std::max(2, row.height() / 2);
        painter->fillRect(QRect(row.right() - barSpace + 1, row.top() + (row.height() - barHeight) / 2,
                              barLength, barHeight),
            option.palette.highlight());
        painter->restore();
    }
};

} // namespace

TFoundWordsForm::TFoundWordsForm(QWidget *mainWindow) : QWidget(nullptr), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("FoundWordsForm"));
    setAttribute(Qt::WA_QuitOnClose, false);
    CentreBoxesOnWindow(this); // a failed save is told where «Сохранить…» was pressed
    InstallAccessibleInterfaces();
    CreateControls();
    // It goes when the main window goes: closed with it and deleted with it.
    mainWindow->installEventFilter(this);
    connect(mainWindow, &QObject::destroyed, this, [this] { delete this; });
}

TFoundWordsForm::~TFoundWordsForm()
{
    ReleaseFileDialog(DiaSave);
}

void TFoundWordsForm::CreateControls()
{
    resize(440, 560);
    const auto named = [](QWidget *control, const char *name) {
        control->setObjectName(QString::fromLatin1(name));
        return control;
    };

    // One line whatever it says, so that the controls below stay put as the filters change it.
    LblSummary = new ElidedLabel(this);
    named(LblSummary, "LblSummary");

    SpnFrom = new QSpinBox(this);
    named(SpnFrom, "SpnFrom");
    SpnTo = new QSpinBox(this);
    named(SpnTo, "SpnTo");
    EdLetters = new WordEdit(this);
    named(EdLetters, "EdLetters");
    // Not one of the window's design fields: letters go in, and the usual edit keys (Ctrl+A, C, X,
    // V, Z, which type control characters) work as in any field.
    EdLetters->SetKeyPressHandler([](QChar &key) {
        if (key.unicode() >= 0x20 && key.unicode() != 0x7F)
            key = FilterTypedChar(key);
    });
    EdLetters->SetPasteRule(LettersOf);
    EdLetters->setValidator(new LettersOnly(EdLetters));
    auto *lblFrom = new QLabel(FoundText::LengthFrom, this);
    lblFrom->setBuddy(SpnFrom);
    auto *lblTo = new QLabel(FoundText::LengthTo, this);
    lblTo->setBuddy(SpnTo);
    auto *lblLetters = new QLabel(FoundText::Letters, this);
    lblLetters->setBuddy(EdLetters);

    MemFound = new RowView(this);
    named(MemFound, "MemFound");
    m_model = new FoundWordsModel(this);
    MemFound->setModel(m_model);
    MemFound->SetRowDelegate(new FoundWordsDelegate(MemFound));
    MemFound->SetEmptyText(FoundText::NothingShown); // the filters hide every word
    LblNothing = new QLabel(FoundText::NothingFound, this);
    named(LblNothing, "LblNothing");
    LblNothing->setAlignment(Qt::AlignCenter);

    BtnCopy = new QPushButton(FoundText::Copy, this);
    named(BtnCopy, "BtnCopy");
    BtnSave = new QPushButton(FoundText::Save, this);
    named(BtnSave, "BtnSave");
    for (QPushButton *button : {BtnCopy, BtnSave})
        ClickOnEnter(button);

    auto *filters = new QHBoxLayout;
    filters->addWidget(lblFrom);
    filters->addWidget(SpnFrom);
    filters->addWidget(lblTo);
    filters->addWidget(SpnTo);
    filters->addSpacing(12);
    filters->addWidget(lblLetters);
    filters->addWidget(EdLetters, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnCopy);
    buttons->addWidget(BtnSave);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblSummary);
    layout->addLayout(filters);
    layout->addWidget(MemFound, 1);
    layout->addWidget(LblNothing, 1);
    layout->addLayout(buttons);

    setTabOrder(SpnFrom, SpnTo);
    setTabOrder(SpnTo, EdLetters);
    setTabOrder(EdLetters, MemFound);
    setTabOrder(MemFound, BtnCopy);
    setTabOrder(BtnCopy, BtnSave);

    // «от» raised past «до» takes «до» with it, and «до» lowered past «от» takes «от».
    connect(SpnFrom, &QSpinBox::valueChanged, this, [this](int from) {
        if (from > SpnTo->value()) {
            const QSignalBlocker quiet(SpnTo);
            SpnTo->setValue(from);
        }
        FilterChanged();
    });
    connect(SpnTo, &QSpinBox::valueChanged, this, [this](int to) {
        if (to < SpnFrom->value()) {
            const QSignalBlocker quiet(SpnFrom);
            SpnFrom->setValue(to);
        }
        FilterChanged();
    });
    connect(EdLetters, &QLineEdit::textChanged, this, &TFoundWordsForm::FilterChanged);
    connect(MemFound, &QAbstractItemView::activated, this, &TFoundWordsForm::MemFoundActivated);
    connect(BtnCopy, &QPushButton::clicked, this, &TFoundWordsForm::BtnCopyClick);
    connect(BtnSave, &QPushButton::clicked, this, &TFoundWordsForm::BtnSaveClick);
    NameFoundWordsControls(*this);
}

void TFoundWordsForm::SetWords(const QString &word, FoundWords words)
{
    m_word = word;
    setWindowTitle(FoundWordsTitle(word));
    const int shortest = int(words.Shortest());
    const int longest = int(words.Longest());
    m_model->SetWords(std::move(words));
    {
        // The filters open to the whole list, which the model shows already.
        const QSignalBlocker quietFrom(SpnFrom);
        const QSignalBlocker quietTo(SpnTo);
        const QSignalBlocker quietLetters(EdLetters);
        for (QSpinBox *spin : {SpnFrom, SpnTo})
            spin->setRange(shortest, longest);
        SpnFrom->setValue(shortest);
        SpnTo->setValue(longest);
        EdLetters->clear();
    }
    const bool any = !m_model->Words().IsEmpty();
    for (QWidget *control :
        {static_cast<QWidget *>(SpnFrom), static_cast<QWidget *>(SpnTo), static_cast<QWidget *>(EdLetters),
            static_cast<QWidget *>(BtnCopy), static_cast<QWidget *>(BtnSave)})
        control->setEnabled(any);
    MemFound->setVisible(any);
    LblNothing->setVisible(!any);
    if (any)
        MemFound->setFocus(Qt::OtherFocusReason);
    ListChanged();
}

void TFoundWordsForm::ListChanged()
{
    MemFound->SelectFirst();
    ShowSummary();
}

void TFoundWordsForm::PlaceBeside(const QRect &mainWindow)
{
    const QScreen *screen = m_mainWindow->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // Never larger than the screen's free area, frame included.
    const QSize extra = FrameExtra(*this);
    resize(size().boundedTo(room.size() - extra));
    constexpr int gap = 8;
    const int frameWidth = width() + extra.width();
    const int frameHeight = height() + extra.height();
    int left = mainWindow.right() + 1 + gap;
    if (left + frameWidth > room.right() + 1)
        left = mainWindow.left() - gap - frameWidth >= room.left() ? mainWindow.left() - gap - frameWidth
                                                                   : room.right() + 1 - frameWidth;
    const int top = std::min(mainWindow.top(), room.bottom() + 1 - frameHeight);
    move(std::max(left, room.left()), std::max(top, room.top()));
}

void TFoundWordsForm::FilterChanged()
{
    m_model->SetFilter({SpnFrom->value(), SpnTo->value(), EdLetters->text()});
    ListChanged();
}

void TFoundWordsForm::ShowSummary()
{
    LblSummary->SetFullText(FoundSummary(m_model->Words()));
}

void TFoundWordsForm::MemFoundActivated(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (const std::optional<LineView> word = m_model->WholeText(index.row()))
        emit WordChosen(m_model->StartAt(index.row()), word->toString());
}

bool TFoundWordsForm::eventFilter(QObject *watched, QEvent *event)
{
    // The main window closing closes this one too.
    if (watched == m_mainWindow && event->type() == QEvent::Close)
        close();
    return QWidget::eventFilter(watched, event);
}

void TFoundWordsForm::closeEvent(QCloseEvent *event)
{
    // Closed, it lets go of its words: the next Ctrl+L lists the count afresh.
    m_model->SetWords(FoundWords());
    QWidget::closeEvent(event);
}

void TFoundWordsForm::keyPressEvent(QKeyEvent *event)
{
    // As every other secondary window: Esc, which no control here takes, closes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFoundWordsForm::BtnCopyClick()
{
    MemFound->CopyAll();
}

void TFoundWordsForm::BtnSaveClick()
{
    // Nothing may unwind through Qt's frames (built without exception support): the save
    // catches its own failures, and what else escapes is shown here.
    try {
        Save();
    } catch (...) {
        ShowCurrentException(this);
    }
}

void TFoundWordsForm::Save()
{
    // Made at a save: a file dialog takes longer to make than the rest of the window.
    if (!DiaSave) {
        DiaSave = MakeFileDialog(this);
        DiaSave->setObjectName(QStringLiteral("DiaSave"));
        DiaSave->setAcceptMode(QFileDialog::AcceptSave);
        QStringList filters;
        for (const SaveType &type : SaveTypes())
            filters.append(type.nameFilter);
        DiaSave->setNameFilters(filters);
        DiaSave->setDefaultSuffix(QStringLiteral("txt"));
        ShowFileDetailsInRussian(*DiaSave);
        FitFileDialogToScreen(*DiaSave);
        if (m_saveFolder.isEmpty()) { // the first save of the run
            m_saveFolder = DocumentsFolder();
            m_saveType = SaveTypes().front().nameFilter;
        }
    }
    // Never the program's own folder, which an uninstaller owns, nor wherever it was started.
    DiaSave->setDirectory(m_saveFolder);
    DiaSave->selectNameFilter(m_saveType);
    DiaSave->selectFile(ShortWord(m_word) + u".txt"_qs);
    const QString path = Dialogs::ChooseFile(*DiaSave);
    if (path.isEmpty())
        return;
    m_saveType = DiaSave->selectedNameFilter();
    // The type by where the chosen filter stands among the dialog's, which SaveTypes set in order.
    const SaveType &type = SaveTypeAt(DiaSave->nameFilters().indexOf(DiaSave->selectedNameFilter()));
    // Gone before a byte is written, the next save makes another: its file-system model lists
    // and watches folders on a thread of its own, which ends the program if memory runs out
    // there while the words are written. Deleting the dialog waits for that thread to end.
    ReleaseFileDialog(std::exchange(DiaSave, nullptr));
    const FoundWords &words = m_model->Words();
    // Whatever grows with the words is made inside SaveFile, which catches running out of memory.
    const SaveResult saved = SaveFile(path, [&](QIODevice &device) { return type.write(device, words); });
    if (saved.IsSaved())
        m_saveFolder = QFileInfo(path).absolutePath(); // the next list goes beside it
    else
        ShowErrorBox(this, SaveFailedMessage(saved));
    KeepRoomForOtherThreads(); // what the dialog's thread used while the list was written
}
