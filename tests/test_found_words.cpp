/*
 * Checks the list of words found for a given word, from the counting of a dictionary to the files
 * saved from it. Most tests build a Listed: dictionary lines go in, CountPlacements marks the
 * lines that match, and a FoundWords made from those marks goes into the model, whose filter then
 * decides which words and headers have rows. What the model shows is compared with ReferenceRows,
 * a slower and simpler account of the same rules. The later tests save the shown words through
 * SaveFile, as a dictionary or as a headed list, and compare the bytes, the error and the state of
 * the folder. On Linux some of those cases mount a small file system of their own, and are skipped
 * where the process may not do so.
 */
#include "core/dictionary.h"
#include "core/dictionary_file.h"
#include "core/display_text.h"
#include "core/found_words.h"
#include "core/found_words_file.h"
#include "core/placements.h"
#include "model_rows.h"
#include "platform_files.h"
#include "store_lines.h"
#include "test_files.h"
#include "ui/found_words_model.h"
#include "ui/found_words_texts.h"
#include "ui/message_boxes.h"
#include "ui/save_texts.h"
#include "word_choices.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <new>

#include <memory>

#ifndef Q_OS_WIN
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

// The words of a count, listed by a model over a dictionary of `lines`.
struct Listed
{
    Dictionary dictionary;
    PlacementCount count;
    FoundWordsModel model;

    // The order matters: the count's marks are line numbers in the dictionary's store, so the
    // lines go in first, and the words are then picked by those marks from the same store and its
    // shared text.
    Listed(const QStringList &lines, const QString &word)
    {
        dictionary.ReplaceAll(lines);
        count = CountPlacements(word, dictionary.Store());
        model.SetWords(FoundWords(dictionary.Store(), dictionary.ShareText(), count.matched));
    }

    // Reads the marked lines from the dictionary as it is now, so it holds only while no line has
    // been added or deleted since the count; a deletion would shift the lines under the marks.
    QStringList Matched() const
    {
        QStringList words;
        count.matched.ForEach([&](qsizetype line) { words.append(dictionary.Line(line).toString()); });
        return words;
    }
};

// The plain way: the matched words in dictionary order, filtered word by word, sorted longest
// first (a stable sort keeps dictionary order within a length), a header before each length.
QStringList ReferenceRows(QStringList words, qsizetype from, qsizetype to, const QString &letters)
{
    // Both sides are case-folded, so «АО» as the filter finds «оса» as well as «КОСА».
    const QString folded = letters.toCaseFolded();
    // Each filter letter must occur in the word at least as often as in the filter: «оо» keeps
    // «око», with two, and drops «кол», with one. An empty filter keeps every word, since all_of
    // over nothing is true.
    const auto holds = [&](const QString &word) {
        const QString w = word.toCaseFolded();
        return std::all_of(
            folded.begin(), folded.end(), [&](QChar c) { return w.count(c) >= folded.count(c); });
    };
    // Both ends of the length range are included, so from 2 to 2 leaves just the two-letter words.
    words.removeIf([&](const QString &w) { return w.size() < from || w.size() > to || !holds(w); });
    // Only the size is compared; with a plain sort, words of one length could change places and
    // the rows would no longer match the dictionary's order.
    std::stable_sort(
        words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList rows;
    // Each pass takes one run of equal length, from i up to j. For «кот», «ток», «от» the first
    // run is i = 0, j = 2, giving a header for two words and then the words; the next starts at 2.
    // A length with no words left gets no header, and an empty list gives no rows.
    for (qsizetype i = 0; i < words.size();) {
        qsizetype j = i;
        while (j < words.size() && words[j].size() == words[i].size())
            ++j;
        rows.append(GroupHeader(words[i].size(), j - i));
        rows.append(words.mid(i, j - i));
        i = j;
    }
    return rows;
}

// The words that pass the current filter, in list order and without the headers, which makes them
// comparable with a saved dictionary.
QStringList ShownWords(const FoundWords &words)
{
    QStringList shown;
    words.ForEachShown([&](qsizetype, LineView word) { shown.append(word.toString()); });
    return shown;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row when a slot of the same name ending
// in _data supplies rows. QCOMPARE, QVERIFY and QSKIP return from the slot at once, so whatever
// must be undone has to be undone by a destructor or before the check.
class TestFoundWords : public QObject
{
    Q_OBJECT

private slots:
    void listsTheMatches_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("from"); // 0: the shortest match
        QTest::addColumn<int>("to"); // 0: the longest match
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("summary");

        // «СТОКА» matches 11 of these 14 lines: «сад» needs a «д», and «КОТ» and the last «ток»
        // equal earlier lines but for case, so they are not counted again. Seven of the 11 have
        // three letters or more, which is the 7 in the row "from 3".
        const QStringList lines{u"сад"_qs, u"кот"_qs, u"Ток"_qs, u"от"_qs, u"коса"_qs, u"сок"_qs, u"ос"_qs,
            u"кто"_qs, u"оса"_qs, u"КОТ"_qs, u"стока"_qs, u"а"_qs, u"о"_qs, u"ток"_qs};
        const QString word = u"СТОКА"_qs;
        QTest::newRow("no match") << lines << u"юя"_qs << 0 << 0 << QString() << u"Найдено: 0."_qs;
        // With a single length the summary names it alone, without a range.
        QTest::newRow("one length only") << QStringList{u"кот"_qs, u"лес"_qs, u"ток"_qs} << u"кот"_qs << 0
                                         << 0 << QString() << u"Найдено: 2. Длина: 3."_qs;
        // Three spellings of one word count once, which with «от» makes 2.
        QTest::newRow("equal words in another case")
            << QStringList{u"Кот"_qs, u"кот"_qs, u"КОТ"_qs, u"от"_qs} << u"кот"_qs << 0 << 0 << QString()
            << u"Найдено: 2. Длина: от 2 до 3."_qs;
        QTest::newRow("every length")
            << lines << word << 0 << 0 << QString() << u"Найдено: 11. Длина: от 1 до 5."_qs;
        // The limits equal the shortest and longest match, so nothing is hidden and the summary
        // must not add how many are shown.
        QTest::newRow("the whole range is no filter")
            << lines << word << 1 << 5 << QString() << u"Найдено: 11. Длина: от 1 до 5."_qs;
        QTest::newRow("from 3") << lines << word << 3 << 0 << QString()
                                << u"Найдено: 11. Длина: от 1 до 5. Показано: 7 из 11."_qs;
        QTest::newRow("only 2") << lines << word << 2 << 2 << QString()
                                << u"Найдено: 11. Длина: от 1 до 5. Показано: 2 из 11."_qs;
        QTest::newRow("a letter") << lines << word << 0 << 0 << u"к"_qs
                                  << u"Найдено: 11. Длина: от 1 до 5. Показано: 6 из 11."_qs;
        QTest::newRow("letters in capitals")
            << lines << word << 0 << 0 << u"АО"_qs << u"Найдено: 11. Длина: от 1 до 5. Показано: 3 из 11."_qs;
        // The searched word has one «о», so no match can hold two: the list goes empty while the
        // total stays 11.
        QTest::newRow("a letter twice holds none")
            << lines << word << 0 << 0 << u"оо"_qs << u"Найдено: 11. Длина: от 1 до 5. Показано: 0 из 11."_qs;
        QTest::newRow("both filters")
            << lines << word << 2 << 3 << u"ок"_qs << u"Найдено: 11. Длина: от 1 до 5. Показано: 4 из 11."_qs;
        // «колокол» and «ОкОлО» have three «о», «око» two and «кол» one, so «оо» shows 3 of 4 and
        // the next row's «оОо» shows 2.
        QTest::newRow("a letter twice")
            << QStringList{u"колокол"_qs, u"кол"_qs, u"око"_qs, u"ОкОлО"_qs} << u"колокол"_qs << 0 << 0
            << u"оо"_qs << u"Найдено: 4. Длина: от 3 до 7. Показано: 3 из 4."_qs;
        QTest::newRow("a letter three times")
            << QStringList{u"колокол"_qs, u"кол"_qs, u"око"_qs, u"ОкОлО"_qs} << u"колокол"_qs << 0 << 0
            << u"оОо"_qs << u"Найдено: 4. Длина: от 3 до 7. Показано: 2 из 4."_qs;
        // Filter units need not be letters: of the three matches only «т--к» has two hyphens.
        QTest::newRow("a unit other than a letter")
            << QStringList{u"к-т"_qs, u"кт"_qs, u"т--к"_qs} << u"к--т"_qs << 0 << 0 << u"--"_qs
            << u"Найдено: 3. Длина: от 2 до 4. Показано: 1 из 3."_qs;
        QTest::newRow("Latin letters")
            << QStringList{u"Cat"_qs, u"act"_qs, u"at"_qs, u"кот"_qs} << u"tacкот"_qs << 0 << 0 << u"C"_qs
            << u"Найдено: 4. Длина: от 2 до 3. Показано: 2 из 4."_qs;
    }

    void listsTheMatches()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, word);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, letters);
        QFETCH(QString, summary);

        Listed listed(lines, word);
        // Attached before the filter is set, so that it also follows the signals of that change;
        // in this mode a broken model rule is reported as a failure of the test.
        QAbstractItemModelTester tester(
            &listed.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const FoundWords &words = listed.model.Words();
        QCOMPARE(words.Count(), listed.count.count);
        // The 0 of the data rows can be resolved only now, since the shortest and longest match
        // are known after the count.
        const qsizetype shortest = from > 0 ? from : words.Shortest();
        const qsizetype longest = to > 0 ? to : words.Longest();
        listed.model.SetFilter({shortest, longest, letters});

        // The model's rows are checked against the reference, and then the summary and the number
        // shown against the same filtered words, so the three cannot drift apart.
        QCOMPARE(Rows(listed.model), ReferenceRows(listed.Matched(), shortest, longest, letters));
        QCOMPARE(FoundSummary(words), summary);
        QCOMPARE(words.ShownCount(), qsizetype(ShownWords(words).size()));
        // A header can be neither selected nor copied: it has no whole text. A word row has both,
        // and its whole text equals the shown one because the words here are short.
        for (int row = 0; row < listed.model.rowCount(); ++row) {
            const QModelIndex index = listed.model.index(row, 0);
            const bool header = index.data(FoundWordsModel::HeaderRole).toBool();
            QCOMPARE(index.flags().testFlag(Qt::ItemIsSelectable), !header);
            QCOMPARE(listed.model.WholeText(row).has_value(), !header);
            if (!header)
                QCOMPARE(listed.model.WholeText(row).value().toString(), Rows(listed.model)[row]);
        }
    }

    // Many matches in many lengths, so that the shown words cross the 64-bit words of the
    // filter's bits, against the same plain reference.
    void randomFiltersAgainstTheReference()
    {
        // The fixed seed gives the same dictionaries and filters on each run, so a failure can be
        // repeated.
        QRandomGenerator random(20);
        // Some letters are here in both cases, so lines equal but for case turn up by chance and
        // the count has to merge them.
        const QString alphabet = u"аАбвВгдеёкоО"_qs;
        for (int round = 0; round < 40; ++round) {
            QStringList lines;
            // The upper bound of bounded() is exclusive: 1 to 599 lines, each of 0 to 8 letters,
            // so empty lines and repeated ones occur too.
            const int count = random.bounded(1, 600);
            for (int i = 0; i < count; ++i) {
                QString line;
                for (int n = random.bounded(0, 9); n > 0; --n)
                    line += alphabet[random.bounded(int(alphabet.size()))];
                lines.append(line);
            }
            // Repeating the alphabet three times gives three of each letter, or six where it
            // stands in both cases. Most short lines therefore match, while one such as «бббб»,
            // with four «б», does not.
            Listed listed(lines, alphabet.repeated(3));
            const FoundWords &words = listed.model.Words();
            // The filters are set one after another on the same model, so anything left over from
            // an earlier one would show in the next comparison.
            for (int filter = 0; filter < 5; ++filter) {
                const qsizetype from = random.bounded(1, 6);
                // The range is never reversed, but it can reach 10, past the longest possible line
                // of 8, and the letters may be none at all.
                const qsizetype to = from + random.bounded(0, 6);
                QString letters;
                for (int n = random.bounded(0, 5); n > 0; --n)
                    letters += alphabet[random.bounded(int(alphabet.size()))];
                listed.model.SetFilter({from, to, letters});
                const QStringList expected = ReferenceRows(listed.Matched(), from, to, letters);
                QCOMPARE(Rows(listed.model), expected);
                // A header row for each group that shows a word, and its words right after it.
                QList<qsizetype> headed;
                QList<qsizetype> showing;
                // A negative match marks a header row. Each word row must belong to the group of
                // the last header before it, and the first row of all must be a header.
                for (qsizetype row = 0; row < words.RowCount(); ++row) {
                    const FoundWords::Row at = words.RowAt(row);
                    if (at.match < 0) {
                        headed.append(at.group);
                    } else {
                        QVERIFY(!headed.isEmpty());
                        QCOMPARE(at.group, headed.last());
                    }
                }
                // Groups are gathered in ascending order, so the comparison fails on a header that
                // is missing, repeated, out of order or standing over a group with nothing shown.
                for (qsizetype g = 0; g < qsizetype(words.Groups().size()); ++g) {
                    if (words.Groups()[size_t(g)].shown > 0)
                        showing.append(g);
                }
                QCOMPARE(headed, showing);
            }
        }
    }

    void keepsItsWordsWhateverTheDictionaryDoes()
    {
        Listed listed({u"кот"_qs, u"лес"_qs, u"ток"_qs, u"от"_qs, u"сад"_qs}, u"кото"_qs);
        // A copy, taken before the changes below, which must go on giving the same words whatever
        // happens to the dictionary's lines.
        const FoundWords words = listed.model.Words();
        const QStringList before = ShownWords(words);
        QCOMPARE(before, (QStringList{u"кот"_qs, u"ток"_qs, u"от"_qs}));

        Dictionary &d = listed.dictionary;
        d.AddIfAbsent(u"окот"_qs);
        d.AddIfAbsent(u"кто"_qs);
        d.Delete(d.Count() - 1); // the last line, whose room would be written again
        d.AddIfAbsent(u"дом"_qs);
        // After this the lines are «лес», «ток», «от», «сад», «окот», «дом»: each line after the
        // deleted «кот» has moved up by one, hence 4 and 5 below, and «кто» is gone.
        d.Delete(0);
        QCOMPARE(ShownWords(words), before);
        QCOMPARE(d.IndexOf(u"окот"), 4);
        QCOMPARE(d.IndexOf(u"дом"), 5);
        QCOMPARE(d.IndexOf(u"кто"), -1);

        // Counted again with lines in both the shared text and the one added after it.
        const PlacementCount again = CountPlacements(u"доммот"_qs, d.Store());
        // «доммот» matches «от», a line from the start, and «дом», one added later; «ток» and
        // «окот» fail for want of a «к».
        const FoundWords later(d.Store(), d.ShareText(), again.matched);
        d.AddIfAbsent(u"мот"_qs);
        for (int i = 0; i < 4; ++i)
            d.Delete(0); // past half garbage: the text is packed again
        // «от» was among the four lines just deleted, yet the list made before that still has it,
        // while the dictionary is down to three lines.
        QCOMPARE(ShownWords(later), (QStringList{u"дом"_qs, u"от"_qs}));
        QCOMPARE(LinesOf(d.Store()), (QStringList{u"окот"_qs, u"дом"_qs, u"мот"_qs}));
        // Emptying the dictionary is the last trial: both lists, made at different times, must
        // outlive it.
        d.Clear();
        QCOMPARE(ShownWords(words), before);
        QCOMPARE(ShownWords(later), (QStringList{u"дом"_qs, u"от"_qs}));
    }

    // Each listed word leads back to its line: the one the count marked while the dictionary is
    // as it was counted, and after a change the first line equal to it, or none.
    void eachWordLeadsBackToItsLine()
    {
        const QStringList lines{
            QString(), u"кот"_qs, u"КОТ"_qs, QString(), u"ток"_qs, u"сад"_qs, u"Ток"_qs, u"от"_qs, u"кто"_qs};
        Listed listed(lines, u"кот"_qs);
        Dictionary &d = listed.dictionary;
        const FoundWords words = listed.model.Words();
        // The edition is noted before any change; given back with a word, it lets the dictionary
        // tell whether the line numbers of the count still hold.
        const quint64 counted = d.Edition();
        const auto lineOf = [&](qsizetype match) {
            return d.LineOfListedWord(counted, words.Start(match), words.Word(match).toString());
        };
        QList<qsizetype> found;
        for (qsizetype match = 0; match < words.Count(); ++match) {
            found.append(lineOf(match));
            QVERIFY(listed.count.matched.Test(found.last()));
            QCOMPARE(d.Line(found.last()).toString(), words.Word(match).toString());
        }
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<qsizetype>{1, 4, 7, 8}));

        d.Delete(1); // «кот»: its class now starts at «КОТ»
        QCOMPARE(lineOf(0), 1); // the three-letter words come first: «кот»
        QCOMPARE(d.Line(1), u"КОТ"_qs);
        QCOMPARE(lineOf(1), 3); // «ток»
        // Deletes «КОТ», the last line equal to «кот» in any case, so the listed word has nowhere
        // to lead.
        d.Delete(1);
        QCOMPARE(lineOf(0), -1);
    }

    void aLongLineShowsCutAndCopiesWhole()
    {
        const QString huge(100000, u'о');
        Listed listed({huge, u"о"_qs}, huge + u"к"_qs);
        // Two lengths with one word each: a header and a word, twice. The words are therefore in
        // rows 1 and 3.
        QCOMPARE(listed.model.rowCount(), 4);
        QCOMPARE(listed.model.index(1, 0).data().toString().size(), DisplayLength + 1);
        QCOMPARE(listed.model.WholeText(1).value().toString(), huge);
        // The rows are given out of order and include both headers; the text still comes in row
        // order, with the words alone and no line break after the last.
        QCOMPARE(WholeTextOfRows(listed.model, {{2, 3}, {0, 1}}), huge + u"\nо"_qs);
        QCOMPARE(listed.model.index(0, 0).data().toString(), u"100\u00A0000 букв — 1 слово"_qs);
    }

    void groupHeaders_data()
    {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<qsizetype>("words");
        QTest::addColumn<QString>("header");
        // The noun's form follows the number's last two digits, not the last one alone: 14 takes
        // «букв» where 4 takes «буквы», and 111 takes «букв» where 21 takes «буква». The letters
        // and the words are each counted by this rule.
        QTest::newRow("14, 1") << qsizetype(14) << qsizetype(1) << u"14 букв — 1 слово"_qs;
        QTest::newRow("5, 102") << qsizetype(5) << qsizetype(102) << u"5 букв — 102 слова"_qs;
        QTest::newRow("1, 5") << qsizetype(1) << qsizetype(5) << u"1 буква — 5 слов"_qs;
        QTest::newRow("2, 3") << qsizetype(2) << qsizetype(3) << u"2 буквы — 3 слова"_qs;
        QTest::newRow("21, 21") << qsizetype(21) << qsizetype(21) << u"21 буква — 21 слово"_qs;
        QTest::newRow("111, 111") << qsizetype(111) << qsizetype(111) << u"111 букв — 111 слов"_qs;
        // Thousands are parted by no-break spaces, which the strings here must spell out, as a
        // plain space would not compare equal.
        QTest::newRow("4, 1 234 567")
            << qsizetype(4) << qsizetype(1234567) << u"4 буквы — 1\u00A0234\u00A0567 слов"_qs;
    }

    void groupHeaders()
    {
        QFETCH(qsizetype, length);
        QFETCH(qsizetype, words);
        QFETCH(QString, header);
        QCOMPARE(GroupHeader(length, words), header);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("title");
        QTest::newRow("a word") << u"переподготовка"_qs << u"Найденные слова — «переподготовка»"_qs;
        // Forty letters are the most a title shows whole; with 41 the first 40 stay and «…»
        // replaces the rest.
        QTest::newRow("40 letters") << QString(40, u'я')
                                    << u"Найденные слова — «"_qs + QString(40, u'я') + u"»"_qs;
        QTest::newRow("41 letters") << QString(41, u'я')
                                    << u"Найденные слова — «"_qs + QString(40, u'я') + u"…»"_qs;
    }

    void titles()
    {
        QFETCH(QString, word);
        QFETCH(QString, title);
        QCOMPARE(FoundWordsTitle(word), title);
    }

    void savedFilesReadBack()
    {
        Listed listed({u"кот"_qs, u"Ёж"_qs, u"ток"_qs, u"от"_qs, u"котёж"_qs, u"Cat"_qs}, u"котёжcat"_qs);
        // Hides only «котёж», with five letters, so both files below must have five of the six
        // words.
        listed.model.SetFilter({2, 3, {}});
        const FoundWords &words = listed.model.Words();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        const QString dictionaryPath = dir.filePath(u"слова.txt"_qs);
        QVERIFY(SaveFile(dictionaryPath, [&](QIODevice &d) { return WriteDictionary(d, words); }).IsSaved());
        // Compared as literal bytes: reading back through the program's own table would miss a
        // mistake made alike in both directions. The words end in CR LF and stand longest first,
        // not in dictionary order.
        QCOMPARE(ReadAll(dictionaryPath),
            QByteArray("\xea\xee\xf2\r\n\xf2\xee\xea\r\nCat\r\n\xa8\xe6\r\n\xee\xf2\r\n"));
        const DictionaryFile file = ReadDictionaryFile(dictionaryPath);
        QVERIFY(file.IsValid());
        QCOMPARE(LinesOf(file.lines), ShownWords(words));

        const QString listPath = dir.filePath(u"список.txt"_qs);
        // Takes the number shown, not the whole group, so the header agrees with the words under
        // it. The five-letter group shows none and leaves no header in the file.
        const auto header = [](const FoundWords::Group &g) { return GroupHeader(g.length, g.shown); };
        const SaveResult saved = SaveFile(
            listPath, [&](QIODevice &d) { return WriteWordList(d, words, FoundSummary(words), header); });
        QVERIFY(saved.IsSaved());
        const QByteArray bytes = ReadAll(listPath);
        // Looked for in the raw bytes, since QString::fromUtf8 drops a leading byte order mark and
        // the comparison below would pass with one.
        QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
        QCOMPARE(QString::fromUtf8(bytes),
            u"Найдено: 6. Длина: от 2 до 5. Показано: 5 из 6.\n\n3 буквы — 3 слова\nкот\nток\nCat\n\n"
            u"2 буквы — 2 слова\nЁж\nот\n"_qs);
        // Just the two saved files, hidden ones included: a save leaves no temporary file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void aCharacterWindows1251LacksIsNotSaved()
    {
        // The searched word has no «€», so «к€т» is not a match and never reaches the writer; the
        // refusal comes from «中» alone.
        Listed listed({u"кот"_qs, u"к€т"_qs, u"к中т"_qs}, u"кот中"_qs);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QCOMPARE(WriteDictionary(buffer, listed.model.Words()), FileError::NotInCodePage);
        QBuffer utf8;
        utf8.open(QIODevice::WriteOnly);
        const auto header = [](const FoundWords::Group &g) { return GroupHeader(g.length, g.shown); };
        // The same words fit the list file, which is UTF-8 and so can hold any of them.
        QCOMPARE(WriteWordList(utf8, listed.model.Words(), {}, header), FileError::None);
        QVERIFY(QString::fromUtf8(utf8.data()).contains(u"\nк中т\n"_qs));
    }

    // A save that fails says why, the reason the system gave first, and leaves what was there
    // as it was: a file of that name, a FIFO, a device or a socket, and nothing beside it. A file
    // that cannot grow: see the found words' window test, which shows the box too.
    void failedSavesKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("kind"); // what the test sets up, in a fresh folder
        QTest::addColumn<QString>("name"); // saved to, in that folder, which holds «old.txt»
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("reason");
        // Within the 255-byte limit usual for a file name, but with room for only five bytes more:
        // a temporary name made by adding a longer ending to this one would be refused.
        const QString longName = QString(246, u'a') + u".txt"_qs; // 250 bytes
        QTest::newRow("a folder") << u""_qs << u"folder"_qs << int(FileError::IsDirectory)
                                  << u"это папка, а не файл"_qs;
        QTest::newRow("no such folder")
            << u""_qs << u"missing/old.txt"_qs << int(FileError::FolderNotFound) << u"папка не найдена"_qs;
        QTest::newRow("a FIFO") << u"fifo"_qs << u"fifo"_qs << int(FileError::IsFifo)
                                << u"это именованный канал, а не обычный файл"_qs;
        QTest::newRow("a device") << u"device"_qs << u"device"_qs << int(FileError::IsDevice)
                                  << u"это устройство, а не обычный файл"_qs;
        QTest::newRow("a socket") << u"socket"_qs << u"socket"_qs << int(FileError::IsSocket)
                                  << u"это сокет, а не обычный файл"_qs;
        QTest::newRow("a link to a FIFO") << u"link to fifo"_qs << u"link"_qs << int(FileError::IsFifo)
                                          << u"это именованный канал, а не обычный файл"_qs;
        QTest::newRow("a full disk") << u"full disk"_qs << u"old.txt"_qs << int(FileError::DiskFull)
                                     << u"недостаточно места на диске"_qs;
        // Creating a file needs a free inode, and without one the system gives the same error as
        // for a full disk, though there is still room for data.
        QTest::newRow("no free inodes") << u"no inodes"_qs << u"new.txt"_qs << int(FileError::DiskFull)
                                        << u"недостаточно места на диске"_qs;
        QTest::newRow("a 250-byte name on a full disk")
            << u"full disk"_qs << longName << int(FileError::DiskFull) << u"недостаточно места на диске"_qs;
#ifdef Q_OS_WIN
        const bool mountsReadOnly = false;
#else
        const bool mountsReadOnly = ::geteuid() == 0; // root writes in any folder: it gets a read-only disk
#endif
        QTest::newRow("a 250-byte name in a read-only folder")
            << u"read-only"_qs << longName
            << int(mountsReadOnly ? FileError::ReadOnlyFileSystem : FileError::FolderNoPermission)
            << (mountsReadOnly ? u"диск доступен только для чтения"_qs : u"нет прав на запись в папку"_qs);
        // The one row that must succeed: in a writable folder a long name alone is no reason to
        // fail.
        QTest::newRow("a 250-byte name") << u""_qs << longName << int(FileError::None) << QString();
        // 252 letters and the ending make 256 bytes, one more than a name may have.
        QTest::newRow("a 256-byte name") << u""_qs << QString(252, u'a') + u".txt"_qs
                                         << int(FileError::NameTooLong) << u"слишком длинное имя файла"_qs;
        QTest::newRow("memory runs out")
            << u"no memory"_qs << u"old.txt"_qs << int(FileError::OutOfMemory) << u"недостаточно памяти"_qs;
#ifdef Q_OS_WIN
        // Windows keeps a file's own read-only mark, and lets a program lock others out.
        QTest::newRow("a read-only file") << u"read-only file"_qs << u"old.txt"_qs
                                          << int(FileError::NoPermission) << u"нет прав на запись"_qs;
        QTest::newRow("held by a program that lets no one in")
            << u"held"_qs << u"old.txt"_qs << int(FileError::InUse) << u"файл занят другой программой"_qs;
#endif
    }

    void failedSavesKeepTheOldFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(int, problem);
        QFETCH(QString, reason);
#ifdef Q_OS_WIN
        if (kind == u"fifo" || kind == u"link to fifo")
            QSKIP(PlatformFiles::NoFifo);
        if (kind == u"device")
            QSKIP(PlatformFiles::NoDev);
        if (kind == u"socket")
            QSKIP(PlatformFiles::NoSocket);
        if (kind == u"full disk" || kind == u"no inodes")
            QSKIP(PlatformFiles::NoMount);
        if (kind == u"read-only")
            QSKIP(PlatformFiles::NoReadOnlyFolder);
#endif
        QTemporaryDir top;
        QVERIFY(top.isValid());
        // A file system of its own where the disk is to be full or read-only.
        QString folder = top.path();
        bool mounted = false;
#ifndef Q_OS_WIN
        // Runs however the test ends, a skip or a failed check included. Being declared after
        // `top`, it runs before that folder is removed, and it reads `folder` and `mounted` by
        // reference, so it sees the values set below. MNT_DETACH unmounts even while something
        // there is still open.
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
        });
        if (kind == u"full disk" || kind == u"no inodes" || (kind == u"read-only" && ::geteuid() == 0)) {
            folder = top.filePath(u"disk"_qs);
            QVERIFY(QDir().mkdir(folder));
            // Each disk is short of one thing: the first has space but 16 inodes at most, the
            // other is small enough to fill at once.
            const QByteArray options = kind == u"no inodes" ? "size=1m,nr_inodes=16" : "size=256k";
            mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData())
                == 0;
            if (!mounted)
                QSKIP("this process may not mount a file system of its own");
        }
#endif
        const QDir dir(folder);
        // This folder and «old.txt» are made while the disk still takes files; once it is filled
        // or turned read-only below, they could not be.
        QVERIFY(dir.mkdir(u"folder"_qs));
        const QByteArray old = "old words\r\n";
        WriteFile(dir.filePath(u"old.txt"_qs), old);
        const QString path = dir.filePath(name);
        // Declared outside the branches so that the socket stays bound, and the file held, while
        // the save runs.
        std::unique_ptr<PlatformFiles::BoundSocket> socket;
        std::unique_ptr<PlatformFiles::HeldFile> held;
        if (kind == u"fifo" || kind == u"link to fifo") {
            QVERIFY(PlatformFiles::MakeFifo(dir.filePath(u"fifo"_qs)));
            if (kind == u"link to fifo")
                QVERIFY(QFile::link(dir.filePath(u"fifo"_qs), path));
        } else if (kind == u"socket") {
            socket = std::make_unique<PlatformFiles::BoundSocket>(path);
            QVERIFY(socket->IsBound());
#ifdef Q_OS_WIN
        } else if (kind == u"read-only file") {
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        } else if (kind == u"held") {
            held = std::make_unique<PlatformFiles::HeldFile>(path, false);
            QVERIFY(held->IsHeld());
#else
        } else if (kind == u"device") {
            const QByteArray local = QFile::encodeName(path);
            // The numbers of /dev/full, which a save must not replace with a file.
            if (::mknod(local.constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
                QSKIP("this process may not make a device node");
        } else if (kind == u"full disk") {
            // Unbuffered, so that each write reports at once whether it fitted. At 4096 bytes a
            // block, 256k takes no more than 64 of them before a write falls short and ends the
            // loop.
            QFile filler(dir.filePath(u"filler"_qs));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) { }
        } else if (kind == u"no inodes") {
            // Each file stays after its QFile is gone and keeps an inode, so opening fails when
            // they run out. The limit of 1000 ends the loop with a failure should the disk not be
            // limited after all.
            for (int i = 0; QFile(dir.filePath(u"f%1"_qs.arg(i))).open(QIODevice::WriteOnly); ++i)
                QVERIFY(i < 1000);
        } else if (kind == u"read-only") {
            // Permissions do not stop root, so its own disk is remounted read-only; for another
            // user it is enough to take away the right to write in the folder.
            if (mounted) {
                QCOMPARE(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                             MS_REMOUNT | MS_RDONLY, nullptr),
                    0);
            } else {
                QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
#endif
        }
        // Taken once the set-up is complete, so that the pipe, the filler and the other files made
        // for the case belong to the expected state.
        const PlatformFiles::Identity before = PlatformFiles::IdentityOf(path);
        const QStringList entries
            = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

        // Twelve different letters give 2^12 - 1 = 4095 choices with at least one letter. They
        // have 24576 letters in all, so the list takes over 50000 bytes in UTF-8, far too much to
        // squeeze into a full disk.
        Listed listed(ChoicesOf(u"абвгдежзийкл"_qs), u"абвгдежзийкл"_qs);
        QCOMPARE(listed.model.Words().Count(), 4095);
        const auto header = [](const FoundWords::Group &g) { return GroupHeader(g.length, g.shown); };
        const SaveResult result = SaveFile(path, [&](QIODevice &d) {
            // The exception comes after part of the list has been written: SaveFile must report it
            // as a problem, and the half list must not take the place of the old file.
            if (kind == u"no memory") {
                d.write("half a list");
                throw std::bad_alloc();
            }
            return WriteWordList(d, listed.model.Words(), {}, header);
        });
        // Given back before the first check: a failed one returns at once, and the temporary
        // folder could not then be emptied.
        if (kind == u"read-only" && !mounted)
            QFile::setPermissions(
                folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Let go right after the save, since «old.txt» is read below and the holder lets no one
        // else open it.
        held.reset();
        const PlatformFiles::Identity after = PlatformFiles::IdentityOf(path);
        if (kind == u"read-only file")
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QCOMPARE(int(result.problem), problem);
        // The longest word must be there as a whole line. A success has no message, and the name
        // is now a new entry in the folder, so the checks after this are for failures alone.
        if (problem == int(FileError::None)) {
            QVERIFY(ReadAll(path).contains("\nабвгдежзийкл\n"));
            return;
        }
        QCOMPARE(SaveFailedMessage(result),
            u"Не удалось сохранить файл «%1»: %2"_qs.arg(ShortenedPath(path), reason));
        // Checked in each failing case, also where the save was to another name: «old.txt» stands
        // for whatever else the folder holds.
        QCOMPARE(ReadAll(dir.filePath(u"old.txt"_qs)), old);
        // What was at the path is there as it was, and nothing was left beside it.
        QCOMPARE(after, before);
        // The same entries as before the save, hidden and system ones too, so a temporary file
        // left by a failed save would show here.
        QCOMPARE(
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), entries);
    }
};

// Supplies main(). The class is declared in a .cpp, so the code moc makes for its Q_OBJECT is
// included after it, where the class is already known.
QTEST_MAIN(TestFoundWords)
#include "test_found_words.moc"
