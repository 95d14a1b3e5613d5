#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifndef MEMORY_LIMIT_CHILD
#error "MEMORY_LIMIT_CHILD names the program that runs under the limit"
#endif

class TestMemoryLimits : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Runs the window under an address-space limit; its report, one "key: value" a line.
    QMap<QString, QStringList> RunChild(const QStringList &arguments)
    {
        QProcess child;
        child.start(QStringLiteral(MEMORY_LIMIT_CHILD), arguments);
        QMap<QString, QStringList> report;
        if (!child.waitForFinished(120000)) {
            child.kill();
            qWarning("the child did not finish");
            return report;
        }
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            qWarning("the child failed (%d): %s\n%s", child.exitCode(), qPrintable(output),
                child.readAllStandardError().constData());
            return report;
        }
        for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts))
            report[line.section(u": "_qs, 0, 0)].append(line.section(u": "_qs, 1));
        return report;
    }

private slots:
    void initTestCase()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's runtime cannot start under an address-space limit");
#endif
#ifdef Q_OS_WIN
        QSKIP("Windows has no address-space limit for a process (RLIMIT_AS); a job object's "
              "memory limit is another thing, and wine does not enforce it");
#endif
        QVERIFY(dir.isValid());
    }

    void loadTooBigForMemory()
    {
        // 100 MB of letters need 200 MB as text; the window has 150 MB to spare.
        const QString path = dir.filePath(u"big.txt"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray line = QByteArray(998, '\xEE') + "\r\n"; // «о»
        for (int i = 0; i < 100 * 1000; ++i)
            QVERIFY(file.write(line) == line.size());
        file.close();

        const auto report = RunChild({u"load"_qs, path, u"150"_qs});
        // The confirmation, then the error.
        QCOMPARE(report.value(u"box"_qs).size(), 2);
        const QString box = report.value(u"box"_qs).value(1);
        QVERIFY2(box.contains(u"недостаточно памяти"_qs), qPrintable(box));
        QVERIFY2(box.contains(path), qPrintable(box));
        // The dictionary it had, and it still counts.
        QCOMPARE(report.value(u"lines"_qs), QStringList{u"кот ток лес"_qs});
        QCOMPARE(report.value(u"count"_qs), QStringList{u"2"_qs});
    }

    void countAndCopyWithMemoryAllButUsedUp_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("freeBlocks"); // of 64 KiB, left when memory runs out
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("counts");
        // The failed count leaves the window in result mode with the label as it was (empty);
        // then, with memory to spare, the window counts as ever: «кот» and «ток». The box shows
        // however little is left, even nothing.
        for (const int blocks : {8, 2, 1, 0}) {
            QTest::addRow("count, %d blocks free", blocks)
                << u"count"_qs << blocks << u"Недостаточно памяти."_qs << QStringList{QString(), u"2"_qs};
            QTest::addRow("copy, %d blocks free", blocks)
                << u"copy"_qs << blocks << u"Недостаточно памяти, чтобы скопировать слова."_qs
                << QStringList{u"2"_qs};
        }
    }

    void countAndCopyWithMemoryAllButUsedUp()
    {
        QFETCH(QString, mode);
        QFETCH(int, freeBlocks);
        QFETCH(QString, message);
        QFETCH(QStringList, counts);
        // Eight million lines: a count's bit per line is a megabyte, a copy of them all 64.
        const QString path = dir.filePath(u"lines.txt"_qs);
        if (!QFile::exists(path)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray four(
                "\xEA\xEE\xF2\r\n\xF2\xEE\xEA\r\n\xEB\xE5\xF1\r\n\xE4\xEE\xEC\r\n"); // кот ток лес дом
            const QByteArray block = four.repeated(1000);
            for (int i = 0; i < 2000; ++i)
                QVERIFY(file.write(block) == block.size());
        }
        // With almost nothing left, building the box failed only now and then: a few runs.
        for (int run = 0; run < (freeBlocks <= 1 ? 4 : 1); ++run) {
            const auto report = RunChild({mode, path, QString::number(freeBlocks)});
            QCOMPARE(report.value(u"box"_qs), QStringList{message});
            QCOMPARE(report.value(u"count"_qs), counts);
        }
    }
};

QTEST_APPLESS_MAIN(TestMemoryLimits)
#include "test_memory_limits.moc"
