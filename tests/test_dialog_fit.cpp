/*
 * Presses the main form's load button and measures the file dialog that opens against a screen of
 * 640 × 400 logical pixels. The checks can't follow the click in the test body, since the dialog
 * must still be open when they run. So the test stores them in m_onShown before the click; the
 * event filter on the application takes them when a file dialog is shown, runs them from the event
 * loop and then rejects the dialog. The flag `shown` proves afterwards that they ran.
 */
#include "UMain.h"
#include "application.h"
#include "ready_dictionaries.h"
#include "screen_fit.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

// The load's file dialog on a small screen at twice the scale (run with QT_SCALE_FACTOR=2 on a
// 1280 × 800 screen): it stays on the screen, and the side panel, the ready-made dictionaries'
// names and their sizes show whole.
class TestDialogFit final : public QObject
{
    Q_OBJECT

    std::function<void(QFileDialog *)> m_onShown;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && m_onShown) {
            // The zero timer lets the show event finish before the checks measure anything, and a
            // dialog destroyed meanwhile cancels them. Emptying m_onShown here keeps a second show
            // event from running them twice.
            QTimer::singleShot(0, dialog, [dialog, act = std::exchange(m_onShown, nullptr)] {
                act(dialog);
                // A failed check returns only from the callback, so the dialog is closed after a
                // failure too.
                dialog->reject();
            });
        }
        return false;
    }

    // The least width the text needs, in logical pixels; margins and the gap beside the icon are
    // not counted.
    static int TextWidth(const QAbstractItemView *view, const QString &text, bool withIcon)
    {
        return view->fontMetrics().horizontalAdvance(text) + (withIcon ? view->iconSize().width() : 0);
    }

private slots:
    void initTestCase()
    {
        qApp->installEventFilter(this);
        // At twice the scale 1280 × 800 becomes 640 × 400. A panel that takes part of the screen
        // fails the run here.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(640, 400));
    }

    void fileDialogFitsTheScreen()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *diaOpen = form.findChild<QFileDialog *>(u"DiaOpen"_qs);
        // A native dialog has no Qt child widgets to measure.
        diaOpen->setOption(QFileDialog::DontUseNativeDialog);
        const QString ready = ReadyDictionariesFolder();
        if (!ready.isEmpty())
            diaOpen->setDirectory(ready);
        bool shown = false;
        m_onShown = [&](QFileDialog *dialog) {
            shown = true;
            const QRect screen = dialog->screen()->availableGeometry();
            QVERIFY2(screen.contains(dialog->frameGeometry()),
                qPrintable(u"%1,%2 %3×%4"_qs.arg(dialog->frameGeometry().x())
                               .arg(dialog->frameGeometry().y())
                               .arg(dialog->frameGeometry().width())
                               .arg(dialog->frameGeometry().height())));
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->isVisible())
                    QVERIFY(screen.contains(QRect(button->mapToGlobal(QPoint()), button->size())));
            }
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
            // Long size texts are checked whatever files the ready folder holds, and also when
            // there is none.
            for (const QString &size : {u"1023 bytes"_qs, u"1023.99 KiB"_qs, u"999.99 MiB"_qs})
                QVERIFY2(TextWidth(files, size, false) <= header->sectionSize(1), qPrintable(size));
        };
        QTest::mouseClick(form.findChild<QPushButton *>(u"BtnLoad"_qs), Qt::LeftButton);
        QVERIFY(shown);
    }
};

int main(int argc, char **argv)
{
    SlovarApplication app(argc, argv);
    TestDialogFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_dialog_fit.moc"
