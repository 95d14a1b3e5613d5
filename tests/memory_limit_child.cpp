// Runs the window under a limit on its address space and reports what it showed, for
// test_memory_limits. Not a test itself: a sanitizer's runtime cannot start under such a limit,
// so the test that runs this program is skipped in sanitized builds.
//
//   memory_limit_child load FILE HEADROOM_MB [PART]   loads FILE over a small dictionary; with
//                                                     PART, memory runs out in that part of the
//                                                     grouping (0: the calling thread, 1: a helper)
//   memory_limit_child count FILE [BLOCKS]            counts over FILE with memory all but used up
//   memory_limit_child copy FILE [BLOCKS]             copies all of FILE's lines likewise
//   memory_limit_child save FILE WORD TARGET [BLOCKS] counts WORD over FILE, opens «Найденные
//                                                     слова» and saves them to TARGET likewise,
//                                                     then closes the windows
//   memory_limit_child nothreads FILE                 with no thread to be had, paints the windows,
//                                                     prepares fresh memory meant for threads and
//                                                     loads FILE
//   memory_limit_child sweep FILE WORD TARGET         no limit of its own (run it under `prlimit
//                                                     --as`): loads FILE, counts WORD, opens
//                                                     «Найденные слова», saves them to TARGET and
//                                                     says how far each step got
//
// BLOCKS: how many 64 KiB blocks of address space are left free (8 unless given). The boxes of
// those are shown and painted for real, then closed (a question with «Нет»).
//
// Prints "box: <text>" for every message box after the limit (its informative text after " / "),
// then "lines: <the dictionary's lines>" (for load) and "count: <the count of «кот»>", and exits
// 0 when the window came through.

#include "core/dictionary.h"
#include "core/dictionary_file.h"
#include "core/platform/large_buffer.h"
#include "store_lines.h"
#include "ui/UMain.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/dictionary_load.h"
#include "ui/thread_room.h"

#include <QFileDialog>

#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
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
                if (report) {
                    QString text = box->text();
                    if (!box->informativeText().isEmpty())
                        text += u"\n"_qs + box->informativeText();
                    Print(u"box"_qs, text.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\n', u" / "_qs));
                }
                QAbstractButton *answer = box->button(QMessageBox::Ok);
                (answer ? answer : box->button(QMessageBox::No))->click();
            });
        }
        return false;
    }
};

QWidget *FoundWordsWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"FoundWordsForm"_qs)
            return window;
    }
    return nullptr;
}

// Ctrl+L typed into the main window: «Найденные слова» opens.
QWidget *OpenFoundWords(TMainForm &form)
{
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return nullptr;
    QTest::keyClick(form.windowHandle(), Qt::Key_L, Qt::ControlModifier);
    QWidget *found = FoundWordsWindow();
    return found && QTest::qWaitForWindowExposed(found) ? found : nullptr;
}

// FILE's lines made the dictionary, as a load would make them.
bool LoadLines(TMainForm &form, const QString &path)
{
    DictionaryFile file = ReadDictionaryFile(path);
    if (!file.IsValid())
        return false;
    form.TheDictionary().ReplaceAll(std::move(file.lines));
    return true;
}

// The address space all but used up from here on, `freeBlocks` blocks of 64 KiB left, and the
// boxes reported.
bool Squeeze(BoxCloser &boxes, Ballast &ballast, int freeBlocks)
{
    if (!LimitAddressSpace(64))
        return false;
    boxes.report = true;
    ballast.Fill(freeBlocks);
    return true;
}

// Runs a count or a copy with the address space all but used up, then again with it free.
int Squeezed(TMainForm &form, BoxCloser &boxes, const QByteArray &mode, const QString &path, int freeBlocks)
{
    if (!LoadLines(form, path))
        return 5;
    // A box made once before, so that its fonts and icons are loaded.
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BtnMain")), Qt::LeftButton);
    auto *view = form.findChild<QAbstractItemView *>(QStringLiteral("MemVoc"));
    view->setFocus();
    QTest::qWait(50);
    Ballast ballast;
    if (!Squeeze(boxes, ballast, freeBlocks))
        return 4;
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

// Saves the found words of `word` with the address space all but used up; then closes the
// windows.
int SqueezedSave(TMainForm &form, BoxCloser &boxes, const QString &path, const QString &word,
    const QString &target, int freeBlocks)
{
    if (!LoadLines(form, path))
        return 5;
    Count(form, word);
    QWidget *found = OpenFoundWords(form);
    if (!found)
        return 6;
    auto *save = found->findChild<QPushButton *>(QStringLiteral("BtnSave"));
    // The save dialog made once, and a box, before the limit.
    Dialogs::SetNextFileCancel();
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::qWait(50);
    // Squeezed as the save dialog goes, which the save deletes before it writes: what the
    // dialog frees would otherwise be room enough for the save. Each of its parts, as it goes,
    // takes what the one before freed.
    Ballast ballast;
    bool squeezed = false;
    Dialogs::SetNextFileName(target, [&] {
        auto *dialog = found->findChild<QFileDialog *>(QStringLiteral("DiaSave"));
        QList<QObject *> parts = dialog->findChildren<QObject *>();
        parts.prepend(dialog);
        for (QObject *part : std::as_const(parts)) {
            QObject::connect(part, &QObject::destroyed, [&] {
                if (!squeezed)
                    squeezed = Squeeze(boxes, ballast, freeBlocks);
                else
                    ballast.Fill(freeBlocks);
            });
        }
    });
    QTest::mouseClick(save, Qt::LeftButton);
    ballast.Release();
    if (!squeezed)
        return 4;
    found->close();
    form.close();
    QTest::qWait(50);
    Print(u"closed"_qs, u"yes"_qs);
    return 0;
}

// No thread can be made: the windows still paint (Qt's painting waits for threads of its
// pool) and a load says that memory ran out.
int WithoutThreads(TMainForm &form, BoxCloser &boxes, const QString &path)
{
    if (!LoadLines(form, path))
        return 5;
    Count(form, u"кот"_qs);
    QWidget *found = OpenFoundWords(form);
    if (!found)
        return 6;
    QTest::qWait(300); // the pool's threads, unless kept, have ended by now
    const size_t fresh = size_t(96) << 20; // enough for three threads
    const std::unique_ptr<char[]> memory(new char[fresh]);
    Ballast ballast;
    if (!Squeeze(boxes, ballast, 64)) // a few megabytes in the heap, no room for a thread's stack
        return 4;
    bool made = false;
    try {
        std::thread([] {}).join();
        made = true;
    } catch (const std::exception &) { }
    Print(u"thread"_qs, made ? u"made"_qs : u"none"_qs);
    form.repaint();
    found->repaint();
    // A translucent fill of many rows, which Qt's raster engine splits over its pool.
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(255, 0, 0, 128));
    }
    Print(u"painted"_qs, u"yes"_qs);
    // The parts run one after the other on this thread: none waits for another.
    const bool prepared = PrepareLargeBuffers({LargeBuffer{memory.get(), fresh, fresh}}, 4, [](double) { return true; });
    Print(u"prepared"_qs, prepared ? u"yes"_qs : u"no"_qs);
    if (auto *next = form.findChild<QPushButton *>(QStringLiteral("BtnCon")); next->isVisible())
        QTest::mouseClick(next, Qt::LeftButton);
    Dialogs::SetNextFileName(path);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BtnLoad")), Qt::LeftButton);
    ballast.Release();
    Count(form, u"кот"_qs);
    return 0;
}

// A person's steps under whatever limit the process was started with: each ends in its result
// or in a box, and the windows close.
int Steps(TMainForm &form, BoxCloser &boxes, const QString &path, const QString &word, const QString &target)
{
    Print(u"started at"_qs, QString::number(VirtualMemoryMb(), 'f', 0) + u" MB"_qs);
    boxes.report = true;
    Dialogs::SetNextFileName(path);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BtnLoad")), Qt::LeftButton);
    Print(u"lines"_qs, QString::number(form.TheDictionary().Count()));
    if (form.TheDictionary().Count() > 0) {
        Count(form, word);
        if (!form.findChild<QLabel *>(QStringLiteral("LblCount"))->text().isEmpty()) {
            if (QWidget *found = OpenFoundWords(form)) {
                Print(u"found"_qs, found->findChild<QLabel *>(QStringLiteral("LblSummary"))->text());
                Dialogs::SetNextFileName(target);
                QTest::mouseClick(found->findChild<QPushButton *>(QStringLiteral("BtnSave")), Qt::LeftButton);
                Print(u"saved"_qs, QString::number(QFileInfo(target).size()));
                found->close();
            }
        }
    }
    form.close();
    QTest::qWait(50);
    Print(u"closed"_qs, u"yes"_qs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    UseOneHeapArena(); // as the program's main does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray mode = argc >= 3 ? QByteArray(argv[1]) : QByteArray();
    if (!(mode == "load" && (argc == 4 || argc == 5))
        && !((mode == "count" || mode == "copy") && (argc == 3 || argc == 4))
        && !(mode == "save" && (argc == 5 || argc == 6)) && !(mode == "nothreads" && argc == 3)
        && !(mode == "sweep" && argc == 5)) {
        std::fprintf(stderr,
            "usage: memory_limit_child load FILE HEADROOM_MB [PART] | count FILE [BLOCKS] | copy FILE "
            "[BLOCKS]"
            " | save FILE WORD TARGET [BLOCKS] | nothreads FILE | sweep FILE WORD TARGET\n");
        return 2;
    }
    // The threads of Qt's pool end soon after their work, as they do after half a minute idle.
    if (mode == "nothreads")
        QThreadPool::globalInstance()->setExpiryTimeout(20);
    SlovarApplication app(argc, argv);
    BoxCloser boxes;
    TMainForm form;
    form.findChild<QFileDialog *>(QStringLiteral("DiaOpen"))->setOption(QFileDialog::DontUseNativeDialog);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 3;
    const QString file = QString::fromLocal8Bit(argv[2]);
    if (mode == "count" || mode == "copy")
        return Squeezed(form, boxes, mode, file, argc == 4 ? QByteArray(argv[3]).toInt() : 8);
    if (mode == "save") {
        return SqueezedSave(form, boxes, file, QString::fromLocal8Bit(argv[3]),
            QString::fromLocal8Bit(argv[4]), argc == 6 ? QByteArray(argv[5]).toInt() : 8);
    }
    if (mode == "nothreads")
        return WithoutThreads(form, boxes, file);
    if (mode == "sweep")
        return Steps(form, boxes, file, QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    form.TheDictionary().ReplaceAll({u"кот"_qs, u"ток"_qs, u"лес"_qs});
    if (argc == 5) {
        // Memory runs out in one part of the grouping, on two threads.
        const int part = QByteArray(argv[4]).toInt();
        form.findChild<DictionaryLoad *>()->SetReader(
            [part](const QString &path, const ReadProgress &progress, TextFormat format) {
                ReadOptions options;
                options.format = format;
                options.threads = 2;
                options.groupingPart = [part](int started) {
                    if (started == part)
                        throw std::bad_alloc();
                };
                return ReadDictionaryFile(path, progress, options);
            });
    }
    // A load's boxes made once before the limit, so that their fonts and icons are loaded.
    auto *load = form.findChild<QPushButton *>(QStringLiteral("BtnLoad"));
    Dialogs::SetNextFileCancel();
    QTest::mouseClick(load, Qt::LeftButton);
    QTest::qWait(50);
    if (!LimitAddressSpace(QByteArray(argv[3]).toDouble()))
        return 4;

    Dialogs::SetNextFileName(file);
    boxes.report = true;
    QTest::mouseClick(load, Qt::LeftButton);
    Print(u"lines"_qs, LinesOf(form.TheDictionary().Store()).join(u' '));

    Count(form, u"кот"_qs);
    return 0;
}
