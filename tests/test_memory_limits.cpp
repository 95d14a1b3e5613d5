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
};

QTEST_APPLESS_MAIN(TestMemoryLimits)
#include "test_memory_limits.moc"
