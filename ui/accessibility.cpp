#include "ui/accessibility.h"

#include "ui/accessibility_texts.h"
#include "ui/accessible_rows.h"
#include "ui/row_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>

namespace {

QAccessibleInterface *ProgramInterfaces(const QString &className, QObject *object)
{
    // Asked for each class from the object's own up; answered for the object's own class only.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Plain QWidgets as top-level windows would be a "filler": say they are windows.
    // By class name: the windows include this file's header, not the other way round.
    if (className == QLatin1String("TMainForm") || className == QLatin1String("TFoundWordsForm"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (auto *view = qobject_cast<RowView *>(widget))
        return new AccessibleRowList(view);
    return nullptr;
}

void Describe(QWidget &window, const char *name, const QString &accessibleName, const QString &description)
{
    auto *control = window.findChild<QWidget *>(QString::fromLatin1(name));
    if (!control)
        return;
    if (!accessibleName.isEmpty())
        control->setAccessibleName(accessibleName);
    if (!description.isEmpty())
        control->setAccessibleDescription(description);
}

} // namespace

void InstallAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(ProgramInterfaces);
        RowView::SetWatcher({&AccessibleRows::FollowModel, &AccessibleRows::TellCurrent,
            &AccessibleRows::TellSelection});
        return true;
    }();
    Q_UNUSED(installed);
}

void NameMainWindowControls(QWidget &mainWindow)
{
    using namespace AccessibleText;
    Describe(mainWindow, "EdWord", CountWord, CountWordHelp);
    Describe(mainWindow, "EdWVoc", DictionaryWord, DictionaryWordHelp);
    Describe(mainWindow, "BtnAdd", {}, AddHelp);
    Describe(mainWindow, "BtnDel", {}, DeleteHelp);
    Describe(mainWindow, "BtnClear", {}, ClearHelp);
    Describe(mainWindow, "BtnLoad", {}, LoadHelp);
    Describe(mainWindow, "BtnCon", {}, ContinueHelp);
    Describe(mainWindow, "LblCount", CountResult, {});
    Describe(mainWindow, "MemVoc", DictionaryList, DictionaryHelp);
}

void NameFoundWordsControls(QWidget &foundWords)
{
    using namespace AccessibleText;
    Describe(foundWords, "MemFound", FoundList, FoundListHelp);
    Describe(foundWords, "EdLetters", {}, LettersHelp);
    Describe(foundWords, "BtnCopy", {}, CopyHelp);
    Describe(foundWords, "BtnSave", {}, SaveHelp);
}

void NameLoadProgress(QProgressDialog &dialog, QProgressBar &bar)
{
    bar.setAccessibleName(AccessibleText::LoadBar);
    dialog.setAccessibleDescription(dialog.labelText());
}

void TellCount(QLabel &label, const QString &caption)
{
    // The caption's line break only places the number; read, it is one line. Setting the name
    // tells a reader each time, so a count equal to the last one is heard too.
    label.setAccessibleName(caption.simplified());
}
