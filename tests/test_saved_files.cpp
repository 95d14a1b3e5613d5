// Where a save lands and what it leaves: links followed as the system follows them, nothing
// left behind by a kill, the old file's attributes kept, and the reason of a failure told
// truly. The rows need a POSIX system; the ones about other users need root to act as one.
#include "core/found_words_file.h"
#include "platform_files.h"
#include "ui/save_texts.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#ifndef Q_OS_WIN
#include <csignal>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

constexpr char NoPosix[] = "these rows are about POSIX links, kills and attributes";

const QByteArray SavedBytes = "кот\r\nток\r\n";

[[maybe_unused]] SaveResult Save(const QString &path, const QByteArray &bytes = SavedBytes)
{
    return SaveFile(path, [&](QIODevice &device) {
        return device.write(bytes) == bytes.size() ? FileError::None : FileError::WriteError;
    });
}

[[maybe_unused]] QStringList EntriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

#ifndef Q_OS_WIN
// This process acting as another, ordinary user while it lives (root's rights dropped), so
// that the rights of folders and files bind it. Not set when the process is no root.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        m_set = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
    }
    ~AsOrdinaryUser()
    {
        if (m_set) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;
    bool IsSet() const { return m_set; }

    static constexpr uid_t Nobody = 65534;

private:
    bool m_set = false;
};

bool IsLink(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Every temporary file a save has open in `folder`, named or not, as /proc shows the process's
// descriptors.
bool HoldsFileIn(pid_t pid, const QString &folder)
{
    const QDir descriptors(u"/proc/%1/fd"_qs.arg(pid));
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(descriptors.filePath(fd)).startsWith(folder + u'/'))
            return true;
    }
    return false;
}
#endif

} // namespace

class TestSavedFiles : public QObject
{
    Q_OBJECT

private slots:
    // Each row builds links in a fresh folder (a line "link NAME -> TARGET", "file NAME",
    // "folder NAME"), saves to `saved`, and names the file that must then hold the list (none
    // for a refused save); every other file keeps its bytes and every link stays a link.
    void linksLeadWhereTheSystemLeads_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<int>("problem");
        QTest::newRow("relative, through a linked folder, with ..")
            << QStringList{u"folder data/docs"_qs, u"folder data/archive"_qs, u"folder archive"_qs,
                   u"file data/archive/current.txt"_qs, u"file archive/current.txt"_qs,
                   u"link docs -> data/docs"_qs, u"link data/docs/current.txt -> ../archive/current.txt"_qs}
            << u"docs/current.txt"_qs << u"data/archive/current.txt"_qs << int(FileError::None);
        QTest::newRow("a folder link inside a link's target")
            << QStringList{u"folder a/b"_qs, u"folder c"_qs, u"file c/list.txt"_qs, u"file list.txt"_qs,
                   u"link up -> a/b"_qs, u"link here.txt -> up/../../c/list.txt"_qs}
            << u"here.txt"_qs << u"c/list.txt"_qs << int(FileError::None);
        QTest::newRow("dangling: the file it names is made there")
            << QStringList{u"folder sub"_qs, u"link new.txt -> sub/made.txt"_qs} << u"new.txt"_qs
            << u"sub/made.txt"_qs << int(FileError::None);
        QTest::newRow("dangling through a missing folder and ..")
            << QStringList{u"link new.txt -> nowhere/../made"_qs} << u"new.txt"_qs << QString()
            << int(FileError::FolderNotFound);
        QTest::newRow("dangling, relative to a linked folder")
            << QStringList{u"folder real/inner"_qs, u"link short -> real/inner"_qs,
                   u"link real/inner/new.txt -> ../made.txt"_qs}
            << u"short/new.txt"_qs << u"real/made.txt"_qs << int(FileError::None);
        QTest::newRow("a chain of three") << QStringList{u"folder x"_qs, u"file end.txt"_qs,
            u"link one -> x/two"_qs, u"link x/two -> ../three"_qs, u"link three -> end.txt"_qs}
                                          << u"one"_qs << u"end.txt"_qs << int(FileError::None);
        QTest::newRow("a loop") << QStringList{u"link a -> b"_qs, u"link b -> a"_qs} << u"a"_qs << QString()
                                << int(FileError::LinkLoop);
        QTest::newRow("a link to itself")
            << QStringList{u"link self -> self"_qs} << u"self"_qs << QString() << int(FileError::LinkLoop);
        QTest::newRow("no link") << QStringList{u"file plain.txt"_qs} << u"plain.txt"_qs << u"plain.txt"_qs
                                 << int(FileError::None);
    }

    void linksLeadWhereTheSystemLeads()
    {
#ifdef Q_OS_WIN
        QSKIP(NoPosix);
#else
        QFETCH(QStringList, setup);
        QFETCH(QString, saved);
        QFETCH(QString, holder);
        QFETCH(int, problem);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QDir dir(top.path());
        QStringList files, links;
        for (const QString &step : setup) {
            const QString what = step.section(u' ', 1, 1);
            if (step.startsWith(u"folder "_qs)) {
                QVERIFY(dir.mkpath(what));
            } else if (step.startsWith(u"file "_qs)) {
                WriteFile(dir.filePath(what), what.toUtf8());
                files << what;
            } else {
                const QByteArray target = QFile::encodeName(step.section(u" -> "_qs, 1));
                QCOMPARE(::symlink(target.constData(), QFile::encodeName(dir.filePath(what)).constData()), 0);
                links << what;
            }
        }
        const QStringList before = EntriesOf(dir.path());

        const SaveResult result = Save(dir.filePath(saved));
        QCOMPARE(int(result.problem), problem);
        if (!holder.isEmpty())
            QCOMPARE(ReadAll(dir.filePath(holder)), SavedBytes);
        else
            QCOMPARE(EntriesOf(dir.path()), before); // nothing made anywhere
        for (const QString &file : std::as_const(files)) {
            if (file != holder)
                QCOMPARE(ReadAll(dir.filePath(file)), file.toUtf8());
        }
        for (const QString &link : std::as_const(links))
            QVERIFY2(IsLink(dir.filePath(link)), qPrintable(link));
#endif
    }

    // A save killed at any moment leaves no file of its own beside the target: the new file
    // has no name until it is whole.
    void aKilledSaveLeavesNothing()
    {
#ifdef Q_OS_WIN
        QSKIP(NoPosix);
#else
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(u"list.txt"_qs);
        WriteFile(target, "old\r\n");
        const QByteArray big(24 * 1024 * 1024, 'a');
        int trials = 0;
        int wholeCopies = 0;
        for (; trials < 40; ++trials) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                for (;;)
                    Save(target, big);
            }
            // Killed while a save has its new file open, a little later each time.
            bool holding = false;
            for (int wait = 0; wait < 2000 && !holding; ++wait) {
                holding = HoldsFileIn(child, dir.path());
                if (!holding)
                    ::usleep(1000);
            }
            ::usleep(useconds_t(QRandomGenerator::global()->bounded(30000)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            QVERIFY(holding);
            // Killed between naming the whole new file and putting it in place, a moment long, a
            // save leaves that whole copy, which the next save there removes.
            QStringList left = EntriesOf(dir.path());
            left.removeOne(u"list.txt"_qs);
            QVERIFY2(left.isEmpty()
                    || (left.size() == 1 && left[0].startsWith(u".slovar-whole-"_qs)
                        && QFileInfo(dir.filePath(left[0])).size() == big.size()),
                qPrintable(left.join(u' ')));
            wholeCopies += left.size();
            const qint64 size = QFileInfo(target).size();
            QVERIFY2(size == 5 || size == big.size(), qPrintable(QString::number(size)));
            if (!left.isEmpty()) {
                QVERIFY(Save(target, big).IsSaved());
                QCOMPARE(EntriesOf(dir.path()), QStringList{u"list.txt"_qs});
            }
        }
        QCOMPARE(trials, 40);
        if (wholeCopies > 0)
            qInfo("%d of 40 kills left a whole copy for the next save to remove", wholeCopies);
#endif
    }

    // The old file's extended attributes and access ACL pass to the new one; its mode too.
    void attributesAndAclsAreKept()
    {
#ifdef Q_OS_WIN
        QSKIP(NoPosix);
#else
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(u"list.txt"_qs);
        WriteFile(target, "old\r\n");
        const QByteArray name = QFile::encodeName(target);
        if (::setxattr(name.constData(), "user.slovar.note", "kept", 4, 0) != 0)
            QSKIP("this file system takes no extended attributes of users");
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        // user::rw-, user:nobody:r--, group::r--, mask::r--, other::---, as setfacl writes it.
        const auto entry = [](quint16 tag, quint16 perm, quint32 id) {
            QByteArray bytes(8, '\0');
            std::memcpy(bytes.data(), &tag, 2);
            std::memcpy(bytes.data() + 2, &perm, 2);
            std::memcpy(bytes.data() + 4, &id, 4);
            return bytes;
        };
        const quint32 none = quint32(-1);
        QByteArray acl(4, '\0');
        const quint32 version = 2;
        std::memcpy(acl.data(), &version, 4);
        acl += entry(0x01, 6, none) + entry(0x02, 4, 65534) + entry(0x04, 4, none) + entry(0x10, 4, none)
            + entry(0x20, 0, none);
        const bool withAcl
            = ::setxattr(name.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0)
            == 0;
        char before[256];
        const ssize_t aclSize
            = withAcl ? ::getxattr(name.constData(), "system.posix_acl_access", before, sizeof before) : 0;
        struct stat old;
        QCOMPARE(::stat(name.constData(), &old), 0);

        QVERIFY(Save(target).IsSaved());
        struct stat now;
        QCOMPARE(::stat(name.constData(), &now), 0);
        QVERIFY(now.st_ino != old.st_ino);
        QCOMPARE(now.st_mode, old.st_mode);
        char value[16] = {};
        QCOMPARE(::getxattr(name.constData(), "user.slovar.note", value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value, 4), QByteArray("kept"));
        if (withAcl) {
            char after[256];
            QCOMPARE(::getxattr(name.constData(), "system.posix_acl_access", after, sizeof after), aclSize);
            QCOMPARE(QByteArray(after, int(aclSize)), QByteArray(before, int(aclSize)));
        }
#endif
    }

    // Each failure says what it is in Russian: the folder's rights, a read-only file system,
    // another's file in a sticky folder, a file of the kernel's, the end of a pipe.
    void reasonsTellTheTruth_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a writable file in a folder that is not")
            << u"folder not writable"_qs << int(FileError::FolderNoPermission)
            << u"нет прав на запись в папку"_qs;
        QTest::newRow("a new file in a folder that is not writable")
            << u"new in folder not writable"_qs << int(FileError::FolderNoPermission)
            << u"нет прав на запись в папку"_qs;
        QTest::newRow("a file that is not writable")
            << u"file not writable"_qs << int(FileError::NoPermission) << u"нет прав на запись"_qs;
        QTest::newRow("another's file in a sticky folder")
            << u"sticky"_qs << int(FileError::NotOwnerInStickyFolder)
            << u"в этой папке можно заменять только свои файлы"_qs;
        QTest::newRow("a read-only file system")
            << u"read-only mount"_qs << int(FileError::ReadOnlyFileSystem)
            << u"диск доступен только для чтения"_qs;
        QTest::newRow("a file of /proc")
            << u"/proc/self/comm"_qs << int(FileError::NotRegularFile) << u"это не обычный файл"_qs;
        QTest::newRow("a link to a pipe's end")
            << u"pipe"_qs << int(FileError::IsFifo) << u"это именованный канал, а не обычный файл"_qs;
        QTest::newRow("over the limit on a file's size")
            << u"size limit"_qs << int(FileError::FileTooLarge) << u"файл больше, чем позволяет система"_qs;
    }

    void reasonsTellTheTruth()
    {
#ifdef Q_OS_WIN
        QSKIP(NoPosix);
#else
        QFETCH(QString, kind);
        QFETCH(int, problem);
        QFETCH(QString, reason);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        QString folder = top.filePath(u"folder"_qs);
        QVERIFY(QDir().mkdir(folder));
        QString path = folder + u"/list.txt"_qs;
        WriteFile(path, "old\r\n");
        const QByteArray local = QFile::encodeName(folder);
        const bool root = ::geteuid() == 0;
        bool mounted = false;
        int pipeEnds[2] = {-1, -1};
        const auto undo = qScopeGuard([&] {
            ::chmod(local.constData(), 0700);
            if (mounted)
                ::umount2(local.constData(), MNT_DETACH);
            for (const int end : pipeEnds) {
                if (end >= 0)
                    ::close(end);
            }
        });
        // The ordinary user needs a way in; root's files are made open to it where it is to write.
        QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        bool asOther = false;
        if (kind == u"folder not writable" || kind == u"new in folder not writable") {
            QCOMPARE(::chmod(local.constData(), 0555), 0);
            if (kind.startsWith(u"new"_qs))
                path = folder + u"/new.txt"_qs;
            asOther = true;
        } else if (kind == u"file not writable") {
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
            asOther = true;
        } else if (kind == u"sticky") {
            if (!root)
                QSKIP("a file of another user's needs root to make");
            QCOMPARE(::chmod(local.constData(), 01777), 0);
            asOther = true;
        } else if (kind == u"read-only mount") {
            if (::mount("tmpfs", local.constData(), "tmpfs", 0, "size=256k") != 0)
                QSKIP("this process may not mount a file system of its own");
            mounted = true;
            WriteFile(path, "old\r\n");
            QCOMPARE(::mount("tmpfs", local.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        } else if (kind.startsWith(u'/')) {
            path = kind;
        } else if (kind == u"pipe") {
            QCOMPARE(::pipe(pipeEnds), 0);
            path = folder + u"/out"_qs;
            QVERIFY(QFile::link(u"/proc/self/fd/%1"_qs.arg(pipeEnds[1]), path));
        }
        // A file of /proc and a pipe are not read: a pipe's read would wait for ever.
        const bool ownFile = !kind.startsWith(u'/') && kind != u"pipe";
        const QStringList before = EntriesOf(folder);
        const QByteArray old = ownFile ? ReadAll(path) : QByteArray();

        SaveResult result;
        if (kind == u"size limit") {
            PlatformFiles::FileSizeLimit limit(4);
            QVERIFY(limit.IsSet());
            result = Save(path);
        } else if (asOther) {
            AsOrdinaryUser other;
            if (root)
                QVERIFY(other.IsSet());
            result = Save(path);
        } else {
            result = Save(path);
        }
        QCOMPARE(int(result.problem), problem);
        QCOMPARE(SaveFailedMessage(result), u"Не удалось сохранить файл «%1»: %2"_qs.arg(path, reason));
        if (ownFile)
            QCOMPARE(ReadAll(path), old);
        QCOMPARE(EntriesOf(folder), before);
#endif
    }
};

QTEST_MAIN(TestSavedFiles)
#include "test_saved_files.moc"
