#pragma once

#include "UMain.h"
#include "dictionary.h"
#include "dictionary_view.h"
#include "messages.h"
#include "store_lines.h"
#include "when_shown.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

// Types text key by key; QTest::keyClicks cannot carry Cyrillic text.
inline void Type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        Qt::Key key = Qt::Key_unknown;
        switch (c.unicode()) {
        case u'\b':
            key = Qt::Key_Backspace;
            break;
        case u'\r':
            key = Qt::Key_Return;
            break;
        case 0x1b:
            key = Qt::Key_Escape;
            break;
        case u' ':
            key = Qt::Key_Space;
            break;
        case u'-':
            key = Qt::Key_Minus;
            break;
        default:
            if (c >= u'0' && c <= u'9')
                key = Qt::Key(Qt::Key_0 + (c.unicode() - u'0'));
        }
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// A fresh window for every test function, its controls found by name, and a
// check that no dialog was left open.
class WindowFixture : public QObject
{
    Q_OBJECT

protected:
    TMainForm *form = nullptr;

    template <typename T> T *Control(const char *name)
    {
        T *control = form->findChild<T *>(QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    QLineEdit *EdWord() { return Control<QLineEdit>("EdWord"); }
    QLineEdit *EdWVoc() { return Control<QLineEdit>("EdWVoc"); }
    QPushButton *Button(const char *name) { return Control<QPushButton>(name); }
    QLabel *LblCount() { return Control<QLabel>("LblCount"); }
    QListView *MemVoc() { return Control<QListView>("MemVoc"); }
    QFileDialog *DiaOpen() { return Control<QFileDialog>("DiaOpen"); }
    Dictionary &TheDictionary() { return form->TheDictionary(); }
    QStringList DictionaryLines() { return LinesOf(TheDictionary().Store()); }

    bool InEditMode()
    {
        for (const char *name : {"BtnAdd", "BtnDel", "BtnClear", "BtnLoad", "BtnMain"}) {
            if (!Button(name)->isEnabled())
                return false;
        }
        return EdWord()->isEnabled() && EdWVoc()->isEnabled() && LblCount()->isHidden()
            && Button("BtnCon")->isHidden();
    }

    bool InResultMode()
    {
        for (const char *name : {"BtnAdd", "BtnDel", "BtnClear", "BtnLoad", "BtnMain"}) {
            if (Button(name)->isEnabled())
                return false;
        }
        return !EdWord()->isEnabled() && !EdWVoc()->isEnabled() && LblCount()->isVisible()
            && Button("BtnCon")->isVisible();
    }

    // Clicks a button expecting exactly one plain message box with `text`.
    void ClickExpectingMessage(const char *button, const QString &text)
    {
        auto seen = Messages::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(Button(button), Qt::LeftButton);
        QVERIFY2(seen->seen, button);
        QCOMPARE(seen->text, text);
        QCOMPARE(seen->icon, QMessageBox::NoIcon);
        QCOMPARE(seen->buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(seen->title, ApplicationTitle());
    }

    // The colour the view paints a row's text with, unselected.
    QColor LineColour(int row) { return Control<DictionaryView>("MemVoc")->TextColour(row); }
    QColor PlainColour() { return MemVoc()->palette().color(QPalette::Text); }

protected slots:
    void init()
    {
        // A box nobody answered is recorded rather than left waiting; cleanup fails the test.
        Messages::SetAnswerUnexpected(true);
        form = new TMainForm;
        DiaOpen()->setOption(QFileDialog::DontUseNativeDialog);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    void cleanup()
    {
        delete form;
        form = nullptr;
        const qsizetype pending = Messages::PendingPresets();
        Messages::ClearPresets();
        QCOMPARE(pending, 0);
        for (const Messages::Shown &shown : Messages::TakeUnexpected())
            QFAIL(qPrintable(u"unexpected dialog: "_qs + shown.title + u": "_qs + shown.text));
        QTest::qWait(20);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(u"left open: "_qs + w->metaObject()->className()));
    }
};
