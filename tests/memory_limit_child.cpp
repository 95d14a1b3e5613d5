// Runs the window under a limit on its address space and reports what it showed, for
// test_memory_limits. Not a test itself: a sanitizer's runtime cannot start under such a limit,
// so the test that runs this program is skipped in sanitized builds.
//
//   memory_limit_child load FILE HEADROOM_MB
//
// Prints "box: <text>" for every message box, then "lines: <the dictionary's lines>" and
// "count: <the count of «кот»>", and exits 0 when the window came through.

#include "UMain.h"
#include "application.h"
#include "dictionary.h"
#include "modal_answer.h"
#include "store_lines.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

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

// Answers every message box with OK, reporting it once `report` is set; cancels the file
// dialog until `path` is set, then chooses it.
struct Answers
{
    bool report = false;
    QString path;
};

void AnswerEverything(const Answers &answers)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [&answers] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (answers.report)
                Print(u"box"_qs, box->text().replace(u"\r\n"_qs, u" / "_qs));
            box->button(QMessageBox::Ok)->click();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (answers.path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(answers.path);
            static_cast<QDialog *>(dialog)->accept();
        }
    });
    timer->start(10);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SlovarApplication app(argc, argv);
    if (argc != 4 || QByteArray(argv[1]) != "load") {
        std::fprintf(stderr, "usage: memory_limit_child load FILE HEADROOM_MB\n");
        return 2;
    }
    TMainForm form;
    form.findChild<QFileDialog *>(QStringLiteral("DiaOpen"))->setOption(QFileDialog::DontUseNativeDialog);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 3;
    form.Vocabulary().ReplaceAll({u"кот"_qs, u"ток"_qs, u"лес"_qs});
    Answers answers;
    AnswerEverything(answers);
    // The file dialog starts threads of its own the first time it opens: before the limit.
    auto *load = form.findChild<QPushButton *>(QStringLiteral("BtnLoad"));
    QTest::mouseClick(load, Qt::LeftButton);
    QTest::qWait(50);
    if (!LimitAddressSpace(QByteArray(argv[3]).toDouble()))
        return 4;

    answers.report = true;
    answers.path = QString::fromLocal8Bit(argv[2]);
    QTest::mouseClick(load, Qt::LeftButton);
    Print(u"lines"_qs, LinesOf(form.Vocabulary().Store()).join(u' '));

    form.findChild<QLineEdit *>(QStringLiteral("EdWord"))->setText(u"кот"_qs);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BtnMain")), Qt::LeftButton);
    Print(u"count"_qs, form.findChild<QLabel *>(QStringLiteral("LblCount"))->text().section(u'\n', -1));
    return 0;
}
