/*
 * Runs tests against a real main window. init shows the window and has unanswered boxes recorded;
 * a test then works through the control accessors, the typing and clicking helpers and the colour
 * probe; cleanup destroys the window and fails the test over unused presets, recorded boxes or
 * windows still visible. The shared state is `form`, which the accessors use without a null check,
 * so they work only between init and cleanup, and the presets and records in Dialogs, which are
 * not tied to one window.
 */
#pragma once

#include "core/dictionary.h"
#include "store_lines.h"
#include "ui/UMain.h"
#include "ui/dialogs.h"
#include "ui/message_boxes.h"
#include "ui/window_texts.h"
#include "when_shown.h"

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <map>

// Types text key by key; QTest::keyClicks cannot carry Cyrillic text.
inline void Type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        // Letters keep Key_unknown, since a line edit inserts the event's text whatever its key.
        // The characters below get their real key code, because widgets act on the key for such
        // input as Backspace or Return.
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
            // The digit's offset from '0' picks the key: '7' gives Key_0 + 7, which is Key_7.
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
        // A null pointer would crash the caller without telling which control is missing; qFatal
        // names it and ends the whole run.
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

    // Not the negation of InResultMode: a window switched only in part, say with BtnAdd enabled
    // and BtnDel disabled, is in neither mode.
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
        // isVisible also needs the window itself to be shown, so this is false for a form that is
        // not shown.
        return !EdWord()->isEnabled() && !EdWVoc()->isEnabled() && LblCount()->isVisible()
            && Button("BtnCon")->isVisible();
    }

    // Clicks a button expecting exactly one plain message box with `text`.
    void ClickExpectingMessage(const char *button, const QString &text)
    {
        // The answer is set before the click, because mouseClick returns only after the button's
        // handler has run, box included.
        auto seen = Dialogs::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(Button(button), Qt::LeftButton);
        // A failed check returns from this helper only; the calling test goes on, already marked
        // as failed.
        QVERIFY2(seen->seen, button);
        QCOMPARE(seen->text, text);
        QCOMPARE(seen->icon, QMessageBox::NoIcon);
        QCOMPARE(seen->buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(seen->title, ApplicationTitle());
    }

    // The colour MemVoc's delegate paints a row's text with, unselected, or selected (then
    // with the colour the style fills the row with, the most common one, in `fill`): the row
    // painted in a large bold font, whose strokes cover whole pixels, and the pixel farthest from
    // the background taken. Invalid for a row that paints no text (an empty line).
    QColor LineColour(int row, bool selected = false, QColor *fill = nullptr)
    {
        QListView *view = MemVoc();
        const QModelIndex index = view->model()->index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(view);
        // initFrom takes over the view's current focus and mouse state, which would let the
        // pointer's position change the colours.
        option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (selected) {
            option.state |= QStyle::State_Selected;
            option.showDecorationSelected = true; // as a list view fills a selected row
        }
        option.widget = view;
        option.font = view->font();
        option.font.setPixelSize(40);
        option.font.setBold(true);
        // The metrics do not follow the font by themselves; those from initFrom would measure the
        // 40-pixel text by the view's own font.
        option.fontMetrics = QFontMetrics(option.font);
        option.rect = QRect(0, 0, 400, 50);
        QColor background = view->palette().color(QPalette::Base);
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        view->itemDelegateForIndex(index)->paint(&painter, option, index);
        painter.end();
        if (selected) {
            std::map<QRgb, int> counts;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    ++counts[image.pixel(x, y)];
            }
            // The image has 400 × 50 = 20000 pixels, and the fill is expected to cover more of
            // them than any colour of the text does.
            background = QColor(std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                return a.second < b.second;
            })->first);
            if (fill)
                *fill = background;
        }
        QColor farthest;
        int distance = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int d = std::abs(qRed(line[x]) - background.red())
                    + std::abs(qGreen(line[x]) - background.green())
                    + std::abs(qBlue(line[x]) - background.blue());
                // Stroke edges blend into the background: on white, full red is 0 + 255 + 255 =
                // 510 away, a half-blended (255, 128, 128) only 254. Without text nothing exceeds
                // 0, and `farthest` stays invalid.
                if (d > distance) {
                    distance = d;
                    farthest = QColor(line[x]);
                }
            }
        }
        return farthest;
    }
    QColor PlainColour() { return MemVoc()->palette().color(QPalette::Text); }

protected slots:
    void init()
    {
        // A box nobody answered is recorded rather than left waiting; cleanup fails the test.
        Dialogs::SetAnswerUnexpected(true);
        form = new TMainForm;
        // Qt's own dialog is made of widgets a test can find and drive; a native one is not.
        DiaOpen()->setOption(QFileDialog::DontUseNativeDialog);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    void cleanup()
    {
        // The window goes before any check, since a failed check returns at once, and since it
        // would itself count as a visible top-level widget below.
        delete form;
        form = nullptr;
        // Counted before ClearPresets and compared after it, so that a failure here leaves no
        // preset to answer a box in the next test.
        const qsizetype pending = Dialogs::PendingPresets();
        Dialogs::ClearPresets();
        QCOMPARE(pending, 0);
        for (const Dialogs::Shown &shown : Dialogs::TakeUnexpected())
            QFAIL(qPrintable(u"unexpected dialog: "_qs + shown.title + u": "_qs + shown.text));
        // Lets deferred deletions run, so that a widget already on its way out is not reported as
        // left open.
        QTest::qWait(20);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(u"left open: "_qs + w->metaObject()->className()));
    }
};
