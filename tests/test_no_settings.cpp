#include "core/dictionary.h"
#include "ui/UMain.h"
#include "ui/application.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// The program writes no settings: with the user's configuration folder empty, it stays empty
// after the dialogs have been opened, answered, cancelled, and the window closed. The real
// dialogs are driven, since what writes is Qt's own file dialog.
class TestNoSettings final : public QObject
{
    Q_OBJECT

public:
    explicit TestNoSettings(const QString &configFolder) : m_configFolder(configFolder) { }

private:
    QString m_configFolder;
    std::function<void(QWidget *)> m_onShown;
    int m_dialogsShown = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && m_onShown) {
            ++m_dialogsShown;
            QTimer::singleShot(0, dialog, [this, dialog] { m_onShown(dialog); });
        }
        return false;
    }

    QStringList FilesIn(const QString &folder)
    {
        QStringList found;
        QDirIterator it(
            folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

private slots:
    void initTestCase() { qApp->installEventFilter(this); }

    void dialogsLeaveTheConfigurationAlone()
    {
        QVERIFY(FilesIn(m_configFolder).isEmpty());
        QTemporaryDir files;
        const QString wordList = files.filePath(u"words.txt"_qs);
        {
            QFile file(wordList);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("abc\r\ndef\r\n");
        }
        auto *form = new TMainForm;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto *load = form->findChild<QPushButton *>(u"BtnLoad"_qs);
        auto *diaOpen = form->findChild<QFileDialog *>(u"DiaOpen"_qs);
        diaOpen->setOption(QFileDialog::DontUseNativeDialog);

        // Open the file dialog and cancel it.
        m_onShown = [](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); };
        QTest::mouseClick(load, Qt::LeftButton);
        QCOMPARE(m_dialogsShown, 1);

        // Choose a file: it loads.
        m_onShown = [&](QWidget *dialog) {
            auto *chooser = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(chooser);
            chooser->findChild<QLineEdit *>(u"fileNameEdit"_qs)->setText(wordList);
            QTest::keyClick(chooser->windowHandle(), Qt::Key_Return);
        };
        QTest::mouseClick(load, Qt::LeftButton);
        QCOMPARE(form->TheDictionary().Count(), 2);

        // The confirmation over a full dictionary, cancelled.
        m_onShown = [](QWidget *dialog) {
            QVERIFY(qobject_cast<QMessageBox *>(dialog));
            static_cast<QDialog *>(dialog)->reject();
        };
        QTest::mouseClick(load, Qt::LeftButton);
        QCOMPARE(m_dialogsShown, 3);
        m_onShown = nullptr;

        delete form;
        QCoreApplication::processEvents();
        QVERIFY2(FilesIn(m_configFolder).isEmpty(), qPrintable(FilesIn(m_configFolder).join(u", ")));
    }
};

int main(int argc, char **argv)
{
    // An empty configuration folder of the user's, before Qt first looks for it.
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    int result = 0;
    {
        SlovarApplication app(argc, argv);
        TestNoSettings test(config.path());
        result = QTest::qExec(&test, argc, argv);
    }
    // What the application object writes as it ends counts too.
    QDirIterator it(
        config.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    if (it.hasNext()) {
        qWarning("written after the end: %s", qPrintable(it.next()));
        return 1;
    }
    return result;
}
#include "test_no_settings.moc"
