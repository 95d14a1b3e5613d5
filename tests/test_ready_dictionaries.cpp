#include "core/dictionary.h"
#include "core/dictionary_file.h"
#include "core/placements.h"
#include "core/words.h"
#include "store_lines.h"
#include "ui/UMain.h"
#include "ui/ready_dictionaries.h"
#include "ui/screen_fit.h"
#include "when_shown.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace {

const QString Folder = QString::fromUtf8(SLOVAR_DICTIONARIES_BUILD_FOLDER);
const QString Skipped = QString::fromUtf8(SLOVAR_DICTIONARIES_SKIPPED);

QString PathOf(const QString &name)
{
    return Folder + u'/' + name;
}

// The one place that calls the program's reader: the file's lines, or nothing when it is
// refused or cannot be read.
std::optional<QStringList> LoadWords(const QString &path)
{
    const DictionaryFile file = ReadDictionaryFile(path);
    if (!file.IsValid()) {
        // Callers see only that there is no list, so the reader's problem number is printed here,
        // where it is still known.
        qWarning("%s: problem %d", qPrintable(path), int(file.problem));
        return std::nullopt;
    }
    return LinesOf(file.lines);
}

// The generator's name=value report of what it kept and dropped.
QHash<QString, qsizetype> ReportedCounts()
{
    // A report that cannot be opened gives an empty hash. Tests that look up a key then get the
    // default they pass, or 0.
    QHash<QString, qsizetype> counts;
    QFile file(QString::fromUtf8(SLOVAR_DICTIONARIES_COUNTS));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return counts;
    while (!file.atEnd()) {
        // Lines that do not split into exactly two parts at '=' are passed over, so blank lines
        // and remarks do no harm.
        const QList<QByteArray> parts = file.readLine().trimmed().split('=');
        if (parts.size() == 2)
            counts.insert(QString::fromLatin1(parts[0]), parts[1].toLongLong());
    }
    return counts;
}

QString Folded(QStringView word)
{
    // Folds one UTF-16 unit at a time, so the result has as many units as the word.
    QString folded;
    folded.reserve(word.size());
    for (QChar c : word)
        folded.append(QChar(FoldUnit(c.unicode())));
    return folded;
}

// The count done plainly: distinct words, case ignored, whose letters are a sub-multiset
// of the word's letters.
qsizetype PlainCount(const QString &word, const QStringList &lines)
{
    // For «котонос» this holds к 1, о 3, т 1, н 1, с 1. The line «сон» fits; «кокон» fails at its
    // second к, where used becomes 2 against 1 available.
    QHash<QChar, int> available;
    for (QChar c : Folded(word))
        ++available[c];
    // A set of folded words, so lines that differ only in case are counted once.
    QSet<QString> matches;
    for (const QString &line : lines) {
        const QString folded = Folded(line);
        QHash<QChar, int> used;
        // An empty line would pass the loop below without a single check, so it is ruled out
        // first.
        bool fits = !folded.isEmpty();
        for (QChar c : folded) {
            // value() gives 0 for a letter the word lacks, so the first use of such a letter
            // already fails.
            if (++used[c] > available.value(c)) {
                fits = false;
                break;
            }
        }
        if (fits)
            matches.insert(folded);
    }
    return matches.size();
}

// The entries of the hunspell dictionary the files are made from, without their flags.
QStringList HunspellEntries()
{
    // A file that cannot be opened gives an empty list, which the test using it rejects before
    // comparing anything.
    QFile file(QString::fromUtf8(SLOVAR_HUNSPELL_RU_DIC));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList entries;
    file.readLine(); // the number of entries
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The flags follow a slash, so an entry such as «кот/N» is cut to «кот».
        QString word = line.section(u'/', 0, 0);
        // Cuts at the first white space as well, for entries where more text follows the word
        // without a slash before it.
        word = word.section(QRegularExpression(u"\\s"_qs), 0, 0);
        if (!word.isEmpty())
            entries.append(word);
    }
    return entries;
}

// True for an empty word too; HunspellEntries() has already left those out.
bool AllLetters(QStringView word)
{
    for (QChar c : word) {
        if (!IsWordLetter(c))
            return false;
    }
    return true;
}

} // namespace

class TestReadyDictionaries : public QObject
{
    Q_OBJECT

    const QString initialName = u"начальные формы.txt"_qs;
    const QString allName = u"все формы.txt"_qs;
    const QString nounsName = u"существительные.txt"_qs;

    // Read once: the big file takes a while.
    QHash<QString, QStringList> loaded;
    // A file that fails to load is remembered as an empty list and not tried again, so tests using
    // it fail on missing words and not on the load itself.
    const QStringList &Words(const QString &name)
    {
        auto it = loaded.find(name);
        if (it == loaded.end())
            it = loaded.insert(name, LoadWords(PathOf(name)).value_or(QStringList()));
        return *it;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() keeps the other test slots from running, so none of them has to
        // ask whether the files exist.
        if (!Skipped.isEmpty())
            QSKIP(qPrintable(u"the ready-made dictionaries were skipped: "_qs + Skipped));
        // The file dialog keeps its side panel in Qt's user settings: keep ours apart.
        QStandardPaths::setTestModeEnabled(true);
    }

    // The dialog is given no folder of its own: it opens where the program was started, which on
    // Windows is «Словари» from the Start-menu entry, and the program's folder, holding
    // «Словари», from the zip. First of all: once a file dialog has shown a folder, Qt opens the
    // next one there.
    void fileDialogStartsInTheWorkingFolder()
    {
        const QString before = QDir::currentPath();
        const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
        QVERIFY(QDir::setCurrent(Folder));
        TMainForm form;
        auto *dialog = form.findChild<QFileDialog *>(u"DiaOpen"_qs);
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().canonicalPath(), QDir(Folder).canonicalPath());
        // Found where the program looks for it: beside it on Windows, under share/ elsewhere.
        QCOMPARE(ReadyDictionariesFolder(), QDir(Folder).canonicalPath());
    }

    void eachFileLoads_data()
    {
        // countKey is the list's name in the generator's report. The bounds are needed besides it:
        // a faulty generator could write a short file and report the same short count.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("countKey");
        QTest::addColumn<qsizetype>("atLeast");
        QTest::addColumn<qsizetype>("atMost");
        QTest::addColumn<QStringList>("present");

        QTest::newRow("initial forms")
            << initialName << u"initial"_qs << qsizetype(140'000) << qsizetype(160'000)
            << QStringList{u"кот"_qs, u"достопримечательность"_qs, u"ёж"_qs};
        QTest::newRow("all forms") << allName << u"all"_qs << qsizetype(1'200'000) << qsizetype(1'400'000)
                                   << QStringList{u"кот"_qs, u"достопримечательность"_qs, u"котами"_qs,
                                          u"достопримечательностями"_qs, u"ежами"_qs};
        QTest::newRow("nouns") << nounsName << u"nouns"_qs << qsizetype(30'000) << qsizetype(60'000)
                               << QStringList{u"кот"_qs, u"достопримечательность"_qs, u"ёжик"_qs};
    }

    void eachFileLoads()
    {
        QFETCH(QString, name);
        QFETCH(QString, countKey);
        QFETCH(qsizetype, atLeast);
        QFETCH(qsizetype, atMost);
        QFETCH(QStringList, present);

        // Read directly and not through Words(), which would turn a refused file into an empty
        // list and hide the reason.
        const std::optional<QStringList> words = LoadWords(PathOf(name));
        QVERIFY2(words, qPrintable(name + u" is refused or cannot be read"_qs));
        // The default of -1 can equal no list's size, so a missing key fails the comparison below.
        const qsizetype reported = ReportedCounts().value(countKey, -1);
        QCOMPARE(words->size(), reported);
        QVERIFY2(reported >= atLeast && reported <= atMost, qPrintable(QString::number(reported)));

        // A set drops repeats, so equal sizes prove that no line occurs twice. It also makes the
        // lookups below quick.
        const QSet<QString> distinct(words->cbegin(), words->cend());
        QCOMPARE(distinct.size(), words->size()); // no duplicates
        QVERIFY(!distinct.contains(QString())); // no empty lines
        for (const QString &word : present)
            QVERIFY2(distinct.contains(word), qPrintable(word));
    }

    // Checked against the source itself: every entry made of letters, without its flags, and
    // nothing else; the entries left out are the ones reported as dropped.
    void initialFormsAreTheEntriesMadeOfLetters()
    {
        const QStringList entries = HunspellEntries();
        QVERIFY(!entries.isEmpty());
        // Repeated entries merge here, while dropped counts each entry left out, repeats included.
        QSet<QString> expected;
        qsizetype dropped = 0;
        for (const QString &entry : entries) {
            if (AllLetters(entry))
                expected.insert(entry);
            else
                ++dropped;
        }
        const QStringList &words = Words(initialName);
        // Compared as sets, so the order of the file's lines is not checked; repeats are caught by
        // eachFileLoads().
        QCOMPARE(QSet<QString>(words.cbegin(), words.cend()), expected);
        const QHash<QString, qsizetype> counts = ReportedCounts();
        // The total is taken before repeats merge and before entries are dropped.
        QCOMPARE(counts.value(u"entries"_qs), entries.size());
        QCOMPARE(counts.value(u"initial_dropped"_qs), dropped);
    }

    void allFormsHoldEveryInitialForm()
    {
        const QStringList &all = Words(allName);
        // Well over a hundred thousand words are looked up among more than a million, which a
        // search through the list would make far too slow.
        const QSet<QString> forms(all.cbegin(), all.cend());
        for (const QString &word : Words(initialName))
            QVERIFY2(forms.contains(word), qPrintable(word));
    }

    void nounsAreCommonNounsInTheirFirstForm_data()
    {
        // Each example is an entry of the initial forms; the second column says whether the noun
        // list must keep it.
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("noun");
        // One of each kind of flags taken, and of each kind of entry left out.
        QTest::newRow("noun flag N") << u"снег"_qs << true;
        QTest::newRow("noun flag G") << u"вождь"_qs << true;
        QTest::newRow("irregular plural, singular") << u"марсианин"_qs << true;
        QTest::newRow("feminine in -а") << u"барщина"_qs << true;
        QTest::newRow("instrumental listed as an entry") << u"саранчой"_qs << false;
        QTest::newRow("plural only") << u"штаны"_qs << false;
        QTest::newRow("plural of an irregular noun") << u"перья"_qs << false;
        QTest::newRow("possessive adjective") << u"волчий"_qs << false;
        QTest::newRow("comparative") << u"поудобнее"_qs << false;
        QTest::newRow("adjective") << u"зелёный"_qs << false;
        QTest::newRow("verb") << u"бежать"_qs << false;
        QTest::newRow("proper name") << u"Москва"_qs << false;
    }

    void nounsAreCommonNounsInTheirFirstForm()
    {
        QFETCH(QString, word);
        QFETCH(bool, noun);
        const QStringList &initial = Words(initialName);
        const QStringList &nouns = Words(nounsName);
        // Without this check a row expecting false would pass for a misspelt example, which is in
        // neither list.
        QVERIFY2(initial.contains(word), "the example must be an entry of the dictionary");
        QCOMPARE(nouns.contains(word), noun);
    }

    void nounsAreEntriesWithoutCapitals()
    {
        const QStringList &initial = Words(initialName);
        const QSet<QString> entries(initial.cbegin(), initial.cend());
        for (const QString &noun : Words(nounsName)) {
            QVERIFY2(entries.contains(noun), qPrintable(noun));
            // front() needs a word that is not empty; eachFileLoads() checks that the list has no
            // empty lines.
            QVERIFY2(!noun.front().isUpper(), qPrintable(noun));
        }
    }

    void countAgreesWithPlainCount_data()
    {
        // One word is tried on a small and on a large list. The other starts with a capital, so it
        // also shows that case is ignored in the word itself.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::newRow("котонос, initial forms") << initialName << u"котонос"_qs;
        QTest::newRow("котонос, all forms") << allName << u"котонос"_qs;
        QTest::newRow("Достопримечательность, nouns") << nounsName << u"Достопримечательность"_qs;
    }

    void countAgreesWithPlainCount()
    {
        QFETCH(QString, name);
        QFETCH(QString, word);
        const QStringList &words = Words(name);
        QVERIFY(!words.isEmpty());
        const qsizetype expected = PlainCount(word, words);
        // Keeps the comparison below from passing when both counts are zero or nearly so.
        QVERIFY2(expected >= 10, "кот, нос, сок, ток and more are in every file");
        QCOMPARE(CountPlacements(word, words).count, expected);
    }

    void fileDialogOffersTheFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows' own file dialog, which the program shows there, has no side panel of the "
              "program's: the dictionaries are one step away through the working folder instead");
#endif
        const QList<QUrl> standard = QFileDialog().sidebarUrls();
        const QUrl folder = QUrl::fromLocalFile(QDir(Folder).canonicalPath());
        QCOMPARE(ReadyDictionariesFolder(), folder.toLocalFile());

        // Twice: the second dialog finds the entry in the settings the first one left.
        for (int round = 0; round < 2; ++round) {
            TMainForm form;
            auto *dialog = form.findChild<QFileDialog *>(u"DiaOpen"_qs);
            QVERIFY(dialog);
            const QList<QUrl> urls = dialog->sidebarUrls();
            QCOMPARE(urls.count(folder), 1);
            for (const QUrl &url : standard)
                QVERIFY2(urls.contains(url), qPrintable(url.toString()));

            // The side panel names the entry after the folder.
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            QListView *sidebar = PartsOf(*dialog).sidebar;
            QVERIFY(sidebar);
            QStringList names;
            for (int row = 0; row < sidebar->model()->rowCount(); ++row)
                names.append(sidebar->model()->index(row, 0).data().toString());
            QVERIFY2(names.contains(u"Словари"_qs), qPrintable(names.join(u", "_qs)));
        }
    }

    void fileChosenInTheDialogLoads()
    {
        TMainForm form;
        auto *dialog = form.findChild<QFileDialog *>(u"DiaOpen"_qs);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The real dialog, the name typed into its name field and confirmed as Open does.
        WhenShown<QFileDialog> chooser([path = PathOf(initialName)](QFileDialog *shown) {
            shown->findChild<QLineEdit *>(u"fileNameEdit"_qs)->setText(path);
            // QFileDialog makes accept() protected, but it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(shown)->accept();
        });
        // The chooser is set up before the click because the dialog is opened and answered while
        // the click is still being handled.
        QTest::mouseClick(form.findChild<QPushButton *>(u"BtnLoad"_qs), Qt::LeftButton);
        QVERIFY(chooser.Fired());
        // Compares the window's dictionary with the report, which ties the whole path from the
        // dialog to the loaded lines.
        QCOMPARE(form.TheDictionary().Count(), ReportedCounts().value(u"initial"_qs));
    }
};

QTEST_MAIN(TestReadyDictionaries)
#include "test_ready_dictionaries.moc"
