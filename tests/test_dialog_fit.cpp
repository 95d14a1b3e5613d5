/*
 * Opens the load and save dialogs by clicking through the real main form and checks their geometry
 * while they are up. A test puts its checks into m_onShown and then clicks the button; the event
 * filter on the application sees the dialog's show event, runs the checks and rejects the dialog.
 * After the click each test looks at its own flag, because a dialog that never came up would run
 * no check at all. m_onShown has to be set before the click and serves one dialog only.
 */
#include "core/dictionary.h"
#include "ui/UMain.h"
#include "ui/application.h"
#include "ui/ready_dictionaries.h"
#include "ui/screen_fit.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

// The file dialogs on a small screen at twice the scale (run with QT_SCALE_FACTOR=2 on a
// 1280 × 800 screen): they stay on the screen; the load's side panel, the ready-made
// dictionaries' names and their sizes show whole.
class TestDialogFit final : public QObject
{
    Q_OBJECT

    std::function<void(QFileDialog *)> m_onShown;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && m_onShown) {
            // std::exchange empties m_onShown as the timer is set, so a second show event finds
            // nothing to run. The zero timer puts the checks off until the event loop turns again,
            // after the show event is delivered; with the dialog as context object, the call is
            // dropped if the dialog is destroyed first.
            QTimer::singleShot(0, dialog, [dialog, act = std::exchange(m_onShown, nullptr)] {
                act(dialog);
                // Reached even when a check fails, since QVERIFY returns only from the function it
                // stands in.
                dialog->reject();
            });
        }
        // False lets the event go on to its receiver: the filter only watches.
        return false;
    }

    // The dialog and every control it shows lie within the screen's free area.
    static void VerifyOnScreen(QFileDialog *dialog)
    {
        const QRect screen = dialog->screen()->availableGeometry();
        const QRect frame = dialog->frameGeometry();
        QVERIFY2(screen.contains(frame),
            qPrintable(
                u"%1,%2 %3×%4"_qs.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        for (QWidget *control : dialog->findChildren<QWidget *>()) {
            // Buttons and combo boxes in view are checked, hidden ones are not. mapToGlobal turns
            // the control's own top-left corner into the screen coordinates that availableGeometry
            // uses.
            if (control->isVisible()
                && (qobject_cast<QPushButton *>(control) || qobject_cast<QComboBox *>(control)))
                QVERIFY2(screen.contains(QRect(control->mapToGlobal(QPoint()), control->size())),
                    qPrintable(control->objectName()));
        }
    }

    // Counts the text and, on request, the icon, but no margins or gaps, so this is the least
    // width an entry needs.
    static int TextWidth(const QAbstractItemView *view, const QString &text, bool withIcon)
    {
        return view->fontMetrics().horizontalAdvance(text) + (withIcon ? view->iconSize().width() : 0);
    }

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        QSKIP("the program shows Windows' own file dialog there, which the system fits to the screen");
#endif
        qApp->installEventFilter(this);
        // 1280 × 800 at scale 2 is 640 × 400 in Qt's units. A failure here makes Qt Test skip the
        // tests, which would mean little on a screen of another size.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(640, 400));
    }

    void fileDialogFitsTheScreen()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *diaOpen = form.findChild<QFileDialog *>(u"DiaOpen"_qs);
        // The checks reach into the widgets of Qt's own dialog, which a native dialog does not
        // have.
        diaOpen->setOption(QFileDialog::DontUseNativeDialog);
        const QString ready = ReadyDictionariesFolder();
        if (!ready.isEmpty())
            diaOpen->setDirectory(ready);
        bool shown = false;
        m_onShown = [&](QFileDialog *dialog) {
            shown = true;
            VerifyOnScreen(dialog);
            const auto [sidebar, files, splitter] = PartsOf(*dialog);
            QVERIFY(sidebar && files && splitter);
            for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
                const QString entry = sidebar->model()->index(row, 0).data().toString();
                QVERIFY2(TextWidth(sidebar, entry, true) <= sidebar->viewport()->width(), qPrintable(entry));
            }
            const QHeaderView *header = files->header();
            if (!ready.isEmpty()) {
                for (const QFileInfo &file : QDir(ready).entryInfoList(QDir::Files)) {
                    QVERIFY2(TextWidth(files, file.fileName(), true) <= header->sectionSize(0),
                        qPrintable(file.fileName()));
                    const QString size = QLocale::system().formattedDataSize(file.size());
                    QVERIFY2(TextWidth(files, size, false) <= header->sectionSize(1), qPrintable(size));
                }
            }
            // These sizes are tried whatever the folder holds, so the size column is checked even
            // when no ready-made folder was found.
            for (const QString &size : {u"1023 bytes"_qs, u"1023.99 KiB"_qs, u"999.99 MiB"_qs})
                QVERIFY2(TextWidth(files, size, false) <= header->sectionSize(1), qPrintable(size));
        };
        QTest::mouseClick(form.findChild<QPushButton *>(u"BtnLoad"_qs), Qt::LeftButton);
        QVERIFY(shown);
    }

    // «Сохранить…» of «Найденные слова»: its file types and «Отмена» on the screen too.
    void saveDialogFitsTheScreen()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.TheDictionary().ReplaceAll({u"кот"_qs, u"сок"_qs, u"ток"_qs});
        form.findChild<QLineEdit *>(u"EdWord"_qs)->setText(u"кот"_qs);
        QTest::mouseClick(form.findChild<QPushButton *>(u"BtnMain"_qs), Qt::LeftButton);
        QTest::keyClick(form.windowHandle(), Qt::Key_L, Qt::ControlModifier);
        QWidget *found = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == u"FoundWordsForm")
                found = window;
        }
        QVERIFY(found && found->isVisible());
        bool shown = false;
        m_onShown = [&](QFileDialog *dialog) {
            shown = true;
            // shown is already set here, so a wrong name is reported as such and not as a missing
            // dialog.
            QCOMPARE(dialog->objectName(), u"DiaSave"_qs);
            VerifyOnScreen(dialog);
        };
        QTest::mouseClick(found->findChild<QPushButton *>(u"BtnSave"_qs), Qt::LeftButton);
        QVERIFY(shown);
    }
};

int main(int argc, char **argv)
{
    // main is written out because QTEST_MAIN would create a plain application object instead of
    // the program's own class.
    SlovarApplication app(argc, argv);
    TestDialogFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_dialog_fit.moc"
