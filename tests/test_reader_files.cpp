// The reader and the file system: files changed while read, where the user keeps them, the system's errors.

#include "reader_cases.h"

#include <QTest>

class TestReaderFiles : public QObject
{
    Q_OBJECT

private slots:
    // Another program changes the file while the second pass reads it: the load ends in an
    // error, or gives exactly the file's content at one moment, never a mix.
    void fileChangedWhileRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("piece"); // of the second pass, after which the file changes
        QTest::addColumn<int>("threads");
        for (const int threads : {1, 2}) {
            for (const QString &change : {u"truncated to half"_qs, u"truncated to 10 bytes"_qs, u"emptied"_qs,
                     u"rewritten in place"_qs, u"Ctrl-Z written"_qs, u"grown"_qs, u"replaced"_qs}) {
                for (const int piece : {0, 2}) {
                    QTest::addRow("%s after piece %d, %d threads", qPrintable(change), piece, threads)
                        << change << piece << threads;
                }
            }
        }
    }
    void fileChangedWhileRead()
    {
        QFETCH(QString, change);
        QFETCH(int, piece);
        QFETCH(int, threads);
        const TemporaryFolder dir;
        const QString path = dir.filePath(u"словарь.txt"_qs);
        const QByteArray before = MultiChunkDictionary().Bytes();
        WriteFile(path, before);
        // Written a while ago, as a list that another program regenerates would be: a write
        // during the read is then always a new time, however coarse the file system's clock.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(
                QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        // The same shape with other letters: every line keeps its length.
        QByteArray rewritten = before;
        for (char &c : rewritten) {
            if (uchar(c) >= 0xC0)
                c = char(0xC0 + (uchar(c) - 0xC0 + 7) % 64);
        }
        QByteArray after = before;
        std::mutex mutex;
        bool changed = false;
        bool renameRefused = false;
        ReadOptions options;
        options.threads = threads;
        options.pieceRead = [&](qint64 offset) {
            const std::lock_guard lock(mutex);
            if (changed || offset < piece * DictionaryFileChunkSize)
                return;
            changed = true;
            if (change.startsWith(u"truncated") || change == u"emptied") {
                const qint64 size = change == u"emptied" ? 0
                    : change.endsWith(u"half")           ? before.size() / 2
                                                         : 10;
                QVERIFY(QFile::resize(path, size));
                after = before.left(size);
            } else if (change == u"rewritten in place" || change == u"Ctrl-Z written") {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                if (change == u"Ctrl-Z written") {
                    QVERIFY(file.seek(before.size() - 1000));
                    QCOMPARE(file.write("\x1A"), 1);
                    after[before.size() - 1000] = '\x1A';
                } else {
                    QCOMPARE(file.write(rewritten), rewritten.size());
                    after = rewritten;
                }
            } else if (change == u"grown") {
                QFile file(path);
                QVERIFY(file.open(QIODevice::Append));
                const QByteArray more = CrLf + Kot + CrLf + Dom;
                QCOMPARE(file.write(more), more.size());
                after = before + more;
            } else if (change == u"replaced") {
                const QString other = dir.filePath(u"новый.txt"_qs);
                WriteFile(other, rewritten);
                if (PlatformFiles::RenameOver(other, path)) {
                    after = rewritten;
                } else {
#ifdef Q_OS_WIN
                    // Windows replaces no file that is open, even one shared for deleting.
                    renameRefused = true;
#else
                    QFAIL("the rename failed");
#endif
                }
            }
        };
        const DictionaryFile read = ReadDictionaryFile(path, {}, options);
        QVERIFY(changed);
        if (renameRefused) {
            QCOMPARE(LinesOf(read.lines), ReferenceParse(before).lines);
            // Refused only while the file was open for the read.
            QVERIFY(PlatformFiles::RenameOver(dir.filePath(u"новый.txt"_qs), path));
        }
        if (read.problem == FileProblem::Changed) {
            QCOMPARE(read.lines.Count(), 0);
            return;
        }
        QCOMPARE(read.problem, FileProblem::None);
        const QStringList lines = LinesOf(read.lines);
        QVERIFY2(lines == ReferenceParse(before).lines || lines == ReferenceParse(after).lines,
            "the lines are the file's at one moment");
        // Only the file replaced under its name can be read whole: the one opened is unchanged.
        QCOMPARE(change, u"replaced"_qs);
    }
    // Another program writes through a shared mapping whose pages it had written before: the
    // file keeps its size and its times, and only its bytes tell. The second pass reads what
    // the first one did, piece for piece, or the load ends with the "changed" error.
    void writerThatKeepsTheTimes_data()
    {
        QTest::addColumn<bool>("mapped"); // a file through a shared mapping, or bytes in memory
        QTest::addColumn<int>("threads");
        // The last pieces once the second pass has read its first piece, or the first piece
        // once it has read its last: the first passes then agree on what they read, and only a
        // look at the end sees that the file holds something else.
        QTest::addColumn<bool>("firstPiece");
        for (const bool firstPiece : {false, true}) {
            const char *what = firstPiece ? "the first piece last" : "the last pieces";
            QTest::addRow("bytes in memory, one thread, %s", what) << false << 1 << firstPiece;
            QTest::addRow("bytes in memory, two threads, %s", what) << false << 2 << firstPiece;
            QTest::addRow("a file through a shared mapping, one thread, %s", what) << true << 1 << firstPiece;
            QTest::addRow("a file through a shared mapping, two threads, %s", what)
                << true << 2 << firstPiece;
        }
    }
    void writerThatKeepsTheTimes()
    {
        QFETCH(bool, mapped);
        QFETCH(int, threads);
        QFETCH(bool, firstPiece);
        const QByteArray before = MultiChunkDictionary().Bytes();
        const QByteArray after = OtherLetters(before);
        const qsizetype from = firstPiece ? 0 : 3 * DictionaryFileChunkSize;
        const qsizetype to = firstPiece ? DictionaryFileChunkSize : after.size();
        const qint64 lastPiece = (before.size() - 1) / DictionaryFileChunkSize * DictionaryFileChunkSize;
        QByteArray bytes = before; // changed in place: the same size, no time
        bytes.detach();
        char *target = bytes.data();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"словарь.txt"_qs);
        // QFile maps the file shared on every system: the reader's own handle sees the writes.
        QFile mappedFile(path);
        const auto times = [&] {
            const QFileInfo info(path);
            return std::pair(info.lastModified(), info.metadataChangeTime());
        };
        std::pair<QDateTime, QDateTime> stamped;
        if (mapped) {
            WriteFile(path, before);
            QVERIFY(mappedFile.open(QIODevice::ReadWrite));
            uchar *map = mappedFile.map(0, before.size());
            QVERIFY(map);
            target = reinterpret_cast<char *>(map);
            // Every page written once: the writes during the read change no time.
            for (qsizetype at = 0; at < before.size(); at += 512)
                target[at] = before[at];
            stamped = times();
        }
        std::mutex mutex;
        bool changed = false;
        ReadOptions options;
        options.threads = threads;
        options.pieceRead = [&](qint64 offset) {
            const std::lock_guard lock(mutex);
            if (firstPiece && offset != lastPiece)
                return;
            if (!changed)
                std::memcpy(target + from, after.constData() + from, size_t(to - from));
            changed = true;
        };
        const DictionaryFile read
            = mapped ? ReadDictionaryFile(path, {}, options) : ParseDictionaryBytes(bytes, options);
        QVERIFY(changed);
        if (mapped && times() != stamped)
            qWarning("the system changed the file's times: they alone tell the change here");
        // Whichever pass meets the change, the end of the read does: no state of the data but the
        // one it holds as the read ends is ever taken.
        QCOMPARE(read.problem, FileProblem::Changed);
        QCOMPARE(read.lines.Count(), 0);
    }
    // Files a user has: named in Russian, deep in folders past the old 260-character limit of
    // Windows paths, marked read-only, or open in another program that writes to it.
    void readsWhereTheUserKeepsIt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a Cyrillic file name") << u"cyrillic"_qs;
        QTest::newRow("a path longer than 260 characters") << u"long path"_qs;
        QTest::newRow("a read-only file") << u"read-only"_qs;
#ifdef Q_OS_WIN
        QTest::newRow("held open for writing by a program that lets others read") << u"held"_qs;
#endif
    }
    void readsWhereTheUserKeepsIt()
    {
        QFETCH(QString, where);
        const TemporaryFolder dir;
        QString folder = dir.path();
        if (where == u"long path") {
            for (int depth = 0; folder.size() < 300; ++depth)
                folder += u"/папка_"_qs + QString::number(depth) + QString(40, u'ж');
            QVERIFY(QDir().mkpath(folder));
        }
        const QString path = folder + u"/Мой словарь ёлок.txt"_qs;
        QVERIFY(path.size() > (where == u"long path" ? 300 : 0));
        WriteFile(path, Kot + CrLf + Dom);
#ifdef Q_OS_WIN
        std::unique_ptr<PlatformFiles::HeldFile> held;
        if (where == u"held") {
            held = std::make_unique<PlatformFiles::HeldFile>(path, true);
            QVERIFY(held->IsHeld());
        }
#endif
        if (where == u"read-only")
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        const DictionaryFile read = ReadDictionaryFile(path);
        QCOMPARE(read.problem, FileProblem::None);
        QCOMPARE(LinesOf(read.lines), (QStringList{u"кот"_qs, u"дом"_qs}));
        if (where == u"read-only")
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    void fileErrors_data()
    {
        // The portable file access, which stands in for the POSIX one when the build asks for
        // it, tells fewer kinds apart: Qt names no FIFO, device, loop of links or long name.
        const auto posixOr = []([[maybe_unused]] FileError posix, [[maybe_unused]] FileError portable) {
#ifdef SLOVAR_PORTABLE_PLATFORM
            return portable;
#else
            return posix;
#endif
        };
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FileError>("error");
        QTest::newRow("missing file") << u"missing"_qs << FileError::NotFound;
        QTest::newRow("missing folder") << u"missing folder"_qs << FileError::NotFound;
        QTest::newRow("file used as a folder") << u"under a file"_qs << FileError::NotFound;
        QTest::newRow("empty name") << u"empty"_qs << FileError::NotFound;
        QTest::newRow("directory") << u"directory"_qs << FileError::IsDirectory;
        QTest::newRow("FIFO") << u"fifo"_qs << posixOr(FileError::IsFifo, FileError::NotRegularFile);
        QTest::newRow("socket") << u"socket"_qs << FileError::NotRegularFile;
        QTest::newRow("/dev/null") << u"/dev/null"_qs
                                   << posixOr(FileError::IsDevice, FileError::NotRegularFile);
        QTest::newRow("/dev/zero") << u"/dev/zero"_qs
                                   << posixOr(FileError::IsDevice, FileError::NotRegularFile);
        QTest::newRow("no read permission") << u"unreadable"_qs << FileError::NoPermission;
        QTest::newRow("loop of links") << u"loop"_qs << posixOr(FileError::LinkLoop, FileError::NotFound);
        QTest::newRow("name too long")
            << u"long name"_qs << posixOr(FileError::NameTooLong, FileError::NotFound);
#if !defined(Q_OS_WIN) && !defined(SLOVAR_PORTABLE_PLATFORM)
        // A file of the kernel's says it is empty, then reads as text: no file a dictionary is in.
        QTest::newRow("a file of /proc") << u"/proc/self/status"_qs << FileError::NotRegularFile;
#endif
#ifdef Q_OS_WIN
        QTest::newRow("the NUL device") << u"nul"_qs << FileError::IsDevice;
        QTest::newRow("held by a program that lets no one in") << u"held"_qs << FileError::InUse;
#endif
    }
    void fileErrors()
    {
        QFETCH(QString, kind);
        QFETCH(FileError, error);
        const TemporaryFolder dir;
        QString path;
        std::unique_ptr<PlatformFiles::BoundSocket> socket;
#ifdef Q_OS_WIN
        std::unique_ptr<PlatformFiles::HeldFile> held;
        if (kind == u"fifo")
            QSKIP(PlatformFiles::NoFifo);
        if (kind == u"socket")
            QSKIP(PlatformFiles::NoSocket);
        if (kind.startsWith(u"/dev/"))
            QSKIP(PlatformFiles::NoDev);
        if (kind == u"loop")
            QSKIP(PlatformFiles::NoLinkLoop);
        if (kind == u"unreadable")
            QSKIP(PlatformFiles::NoUnreadable);
#endif

        if (kind == u"missing") {
            path = dir.filePath(u"нет.txt"_qs);
        } else if (kind == u"missing folder") {
            path = dir.filePath(u"нет/словарь.txt"_qs);
        } else if (kind == u"under a file") {
            WriteFile(dir.filePath(u"file"_qs), Kot);
            path = dir.filePath(u"file/словарь.txt"_qs);
        } else if (kind == u"empty") {
            path = QString();
        } else if (kind == u"directory") {
            path = dir.path();
        } else if (kind == u"fifo") {
            path = dir.filePath(u"fifo"_qs);
            QVERIFY(PlatformFiles::MakeFifo(path));
        } else if (kind == u"socket") {
            path = dir.filePath(u"socket"_qs);
            socket = std::make_unique<PlatformFiles::BoundSocket>(path);
            QVERIFY(socket->IsBound());
        } else if (kind.startsWith(u"/dev/") || kind.startsWith(u"/proc/")) {
            path = kind;
#ifdef Q_OS_WIN
        } else if (kind == u"nul") {
            path = u"\\\\.\\NUL"_qs;
        } else if (kind == u"held") {
            path = dir.filePath(u"занят.txt"_qs);
            WriteFile(path, Kot);
            held = std::make_unique<PlatformFiles::HeldFile>(path, false);
            QVERIFY(held->IsHeld());
#endif
        } else if (kind == u"unreadable") {
            if (!PlatformFiles::PermissionsBind())
                QSKIP("root can read any file");
            path = dir.filePath(u"закрыт.txt"_qs);
            WriteFile(path, Kot);
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        } else if (kind == u"loop") {
            path = dir.filePath(u"петля"_qs);
            QVERIFY(QFile::link(path, path));
        } else if (kind == u"long name") {
            path = dir.filePath(QString(300, u'я'));
        } else {
            QFAIL("unknown kind");
        }

        const DictionaryFile read = ReadDictionaryFile(path);
        QCOMPARE(read.problem, FileProblem::FileAccess);
        QCOMPARE(read.fileError, error);
        QCOMPARE(read.path, path);
        QCOMPARE(read.lines.Count(), 0);
        QVERIFY(!ReadDictionaryFile(path).IsValid());
    }
};

QTEST_APPLESS_MAIN(TestReaderFiles)
#include "test_reader_files.moc"
