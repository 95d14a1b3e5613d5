// Runs the window under a limit on its address space and reports what it showed, for
// test_memory_limits. Not a test itself: a sanitizer's runtime cannot start under such a limit,
// so the test that runs this program is skipped in sanitized builds.
//
//   memory_limit_child load FILE HEADROOM_MB   loads FILE over a small dictionary
//   memory_limit_child count FILE [BLOCKS]     counts over FILE with memory all but used up
//   memory_limit_child copy FILE [BLOCKS]      copies all of FILE's lines likewise
//
// BLOCKS: how many 64 KiB blocks of address space are left free (8 unless given). The boxes of
// those two are shown and painted for real, then closed.
//
// Prints "box: <text>" for every message box after the limit, then "lines: <the dictionary's
// lines>" (for load) and "count: <the count of «кот»>", and exits 0 when the window came
// through.

#include "UMain.h"
#include "application.h"
#include "dialogs.h"
#include "dictionary.h"
#include "dictionary_file.h"
#include "store_lines.h"

#include <QFileDialog>

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

double VirtualMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

bool LimitAddressSpace(double headroomMb)
{
    const auto limit = rlim_t((VirtualMemoryMb() + headroomMb) * 1024 * 1024);
    const rlimit value{limit, limit};
    return setrlimit(RLIMIT_AS, &value) == 0;
}

void Print(const QString &key, const QString &value)
{
    std::printf("%s: %s\n", qPrintable(key), value.toUtf8().constData());
    std::fflush(stdout);
}

// Takes all the address space left, in blocks small enough for the heap, then gives `blocks`
// back: not enough for anything that grows with the dictionary.
class Ballast
{
public:
    void Fill(int blocks)
    {
        constexpr size_t block = 64 * 1024;
        // Room for every block first: growing the list once memory has run out would fail.
        m_blocks.reserve(size_t(1) << 16);
        while (void *taken = std::malloc(block))
            m_blocks.push_back(taken);
        for (int i = 0; i < blocks && !m_blocks.empty(); ++i) {
            std::free(m_blocks.back());
            m_blocks.pop_back();
        }
    }
    void Release()
    {
        for (void *taken : m_blocks)
            std::free(taken);
        m_blocks.clear();
    }

private:
    std::vector<void *> m_blocks;
};

void Count(TMainForm &form, const QString &word)
{
    form.findChild<QLineEdit *>(QStringLiteral("EdWord"))->setText(word);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BtnMain")), Qt::LeftButton);
    Print(u"count"_qs, form.findChild<QLabel *>(QStringLiteral("LblCount"))->text().section(u'\n', -1));
}

// Every message box opens and paints as it would for a person (that is what must not fail under
// the limit), then is closed with OK; once `report` is on, its text is printed.
class BoxCloser final : public QObject
{
public:
    BoxCloser() { qApp->installEventFilter(this); }
    bool report = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show) {
            QTimer::singleShot(0, box, [this, box] {
                box->repaint();
                if (report)
                    Print(u"box"_qs, box->text().replace(u"\r\n"_qs, u" / "_qs));
                box->button(QMessageBox::Ok)->click();
            });
        }
        return false;
    }
};

// Runs a count or a copy with the address space all but used up, then again with it free.
int Squeezed(TMainForm &form, BoxCloser &boxes, const QByteArray &mode, const QString &path, int freeBlocks)
{
    DictionaryFile file = ReadDictionaryFile(path);
    if (!file.IsValid())
        return 5;
    form.TheDictionary().ReplaceAll(std::move(file.lines));
    // A box made once before, so that its fonts and icons are loaded.
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BtnMain")), Qt::LeftButton);
    auto *view = form.findChild<QAbstractItemView *>(QStringLiteral("MemVoc"));
    view->setFocus();
    QTest::qWait(50);
    if (!LimitAddressSpace(64))
        return 4;
    boxes.report = true;
    Ballast ballast;
    ballast.Fill(freeBlocks);
    if (mode == "count") {
        Count(form, u"кот"_qs);
    } else {
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    }
    ballast.Release();
    if (auto *next = form.findChild<QPushButton *>(QStringLiteral("BtnCon")); next->isVisible())
        QTest::mouseClick(next, Qt::LeftButton);
    Count(form, u"кот"_qs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SlovarApplication app(argc, argv);
    const QByteArray mode = argc >= 3 ? QByteArray(argv[1]) : QByteArray();
    if (!(mode == "load" && argc == 4)
        && !((mode == "count" || mode == "copy") && (argc == 3 || argc == 4))) {
        std::fprintf(stderr,
            "usage: memory_limit_child load FILE HEADROOM_MB | count FILE [BLOCKS] | copy FILE [BLOCKS]\n");
        return 2;
    }
    BoxCloser boxes;
    TMainForm form;
    form.findChild<QFileDialog *>(QStringLiteral("DiaOpen"))->setOption(QFileDialog::DontUseNativeDialog);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 3;
    if (mode != "load")
        return Squeezed(
            form, boxes, mode, QString::fromLocal8Bit(argv[2]), argc == 4 ? QByteArray(argv[3]).toInt() : 8);
    form.TheDictionary().ReplaceAll({u"кот"_qs, u"ток"_qs, u"лес"_qs});
    // A load's boxes made once before the limit, so that their fonts and icons are loaded.
    auto *load = form.findChild<QPushButton *>(QStringLiteral("BtnLoad"));
    Dialogs::SetNextFileCancel();
    QTest::mouseClick(load, Qt::LeftButton);
    QTest::qWait(50);
    if (!LimitAddressSpace(QByteArray(argv[3]).toDouble()))
        return 4;

    Dialogs::SetNextFileName(QString::fromLocal8Bit(argv[2]));
    boxes.report = true;
    QTest::mouseClick(load, Qt::LeftButton);
    Print(u"lines"_qs, LinesOf(form.TheDictionary().Store()).join(u' '));

    Count(form, u"кот"_qs);
    return 0;
}
