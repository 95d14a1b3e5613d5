#include "ui/platform/file_dialog_lifetime.h"

#include <QFileDialog>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// While it lives, HKEY_CURRENT_USER of this process is a handle of another kind than a key:
// every registry call through it fails, reading and creating alike. Only this thread makes
// file dialogs, and nothing else of the program uses the registry meanwhile.
class UserKeyWithheld final
{
public:
    UserKeyWithheld()
        : m_standIn(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_withheld(m_standIn && RegOverridePredefKey(HKEY_CURRENT_USER, HKEY(m_standIn)) == ERROR_SUCCESS)
    { }
    ~UserKeyWithheld()
    {
        // The stand-in is not closed here: wine takes it over and closes it when the key is
        // given back, and a second close could close a handle made meanwhile. Where the system
        // keeps a copy instead, one small handle a dialog stays open.
        if (m_withheld)
            RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        else if (m_standIn)
            CloseHandle(m_standIn);
    }
    UserKeyWithheld(const UserKeyWithheld &) = delete;
    UserKeyWithheld &operator=(const UserKeyWithheld &) = delete;

private:
    HANDLE m_standIn;
    bool m_withheld;
};

} // namespace

QFileDialog *MakeFileDialog(QWidget *parent)
{
    const UserKeyWithheld withheld;
    return new QFileDialog(parent);
}

void ReleaseFileDialog(QFileDialog *dialog)
{
    if (!dialog)
        return;
    // Never destroyed, so never written. One dialog a window, made once.
    dialog->hide();
    dialog->setParent(nullptr);
}
