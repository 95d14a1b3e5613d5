// Runs the window under a limit on its address space and reports what it showed, for
// test_memory_limits. Not a test itself: a sanitizer's runtime cannot start under such a limit,
// so the test that runs this program is skipped in sanitized builds.
//
//   memory_limit_child load FILE HEADROOM_MB   loads FILE over a small dictionary
//   memory_limit_child count FILE              counts over FILE with memory all but used up
//   memory_limit_child copy FILE               copies all of FILE's lines likewise
//
// Prints "box: <text>" for every message box after the limit, then "lines: <the dictionary's
// lines>" (for load) and "count: <the count of «кот»>", and exits 0 when the window came
// through.

#include "UMain.h"
#include "application.h"
#include "dictionary.h"
#include "dictionary_file.h"
#include "store_lines.h"
#include "when_shown.h"

#include <QFileDialog>

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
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

// Reports the boxes the program showed since the last call; none of them waited for an answer.
void ReportBoxes(const QList<Messages::Shown> &boxes)
{
    for (const Messages::Shown &box : boxes)
        Print(u"box"_qs, QString(box.text).replace(u"\r\n"_qs, u" / "_qs));
}

// Takes all the address space left, in blocks small enough for the heap, then gives a little
// back: enough for a message box, not for anything that grows with the dictionary.
class Ballast
{
public:
    void Fill()
    {
        constexpr size_t block = 64 * 1024;
        while (void *taken = std::malloc(block))
            m_blocks.push_back(taken);
        for (int i = 0; i < 8 && !m_blocks.empty(); ++i) {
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

// Runs a count or a copy with the address space all but used up, then again with it free.
int Squeezed(TMainForm &form, const QByteArray &mode, const QString &path)
{
    DictionaryFile file = ReadDictionaryFile(path);
    if (!file.IsValid())
        return 5;
    form.TheDictionary().ReplaceAll(std::move(file.lines));
    // A box made once before, so that its fonts and icons are loaded.
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BtnMain")), Qt::LeftButton);
    Messages::TakeUnexpected();
    auto *view = form.findChild<QAbstractItemView *>(QStringLiteral("MemVoc"));
    view->setFocus();
    QTest::qWait(50);
    if (!LimitAddressSpace(64))
        return 4;
    Ballast ballast;
    ballast.Fill();
    if (mode == "count") {
        Count(form, u"кот"_qs);
    } else {
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    }
    ballast.Release();
    ReportBoxes(Messages::TakeUnexpected());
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
    if (!(mode == "load" && argc == 4) && !((mode == "count" || mode == "copy") && argc == 3)) {
        std::fprintf(stderr, "usage: memory_limit_child load FILE HEADROOM_MB | count FILE | copy FILE\n");
        return 2;
    }
    // Every box is answered as it comes, so that none waits for a person.
    Messages::SetAnswerUnexpected(true);
    TMainForm form;
    form.findChild<QFileDialog *>(QStringLiteral("DiaOpen"))->setOption(QFileDialog::DontUseNativeDialog);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 3;
    if (mode != "load")
        return Squeezed(form, mode, QString::fromLocal8Bit(argv[2]));
    form.TheDictionary().ReplaceAll({u"кот"_qs, u"ток"_qs, u"лес"_qs});
    // A load's boxes made once before the limit, so that their fonts and icons are loaded.
    auto *load = form.findChild<QPushButton *>(QStringLiteral("BtnLoad"));
    Messages::SetNextAnswer(QMessageBox::Ok);
    Messages::SetNextFileCancel();
    QTest::mouseClick(load, Qt::LeftButton);
    QTest::qWait(50);
    if (!LimitAddressSpace(QByteArray(argv[3]).toDouble()))
        return 4;

    const auto confirmation = Messages::SetNextAnswer(QMessageBox::Ok);
    Messages::SetNextFileName(QString::fromLocal8Bit(argv[2]));
    QTest::mouseClick(load, Qt::LeftButton);
    ReportBoxes({*confirmation});
    ReportBoxes(Messages::TakeUnexpected());
    Print(u"lines"_qs, LinesOf(form.TheDictionary().Store()).join(u' '));

    Count(form, u"кот"_qs);
    return 0;
}
