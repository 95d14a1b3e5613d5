/*
 * Checks the dictionary as a list model: its lines, marks and signals, the shortened text it
 * shows, and the edition number that tells whether the lines have changed. Each test fills a fresh
 * Dictionary through ReplaceAll or AddIfAbsent, acts on it, and compares the lines, the store or
 * what a signal spy caught. Spies are created after the setup whose signals they should not count.
 * The tests run without an application object.
 */
#include "core/dictionary.h"
#include "core/display_text.h"
#include "core/words.h"
#include "store_lines.h"

#include <QSignalSpy>
#include <QTest>

#include <utility>

class TestDictionary : public QObject
{
    Q_OBJECT

private slots:
    void addKeepsOrderAndText()
    {
        Dictionary d;
        QSignalSpy inserted(&d, &Dictionary::rowsInserted);
        QVERIFY(d.AddIfAbsent(u"кот"_qs));
        QVERIFY(d.AddIfAbsent(u"Дом"_qs));
        // A word that differs only in case counts as present. The refused add must emit nothing:
        // three calls, two rowsInserted.
        QVERIFY(!d.AddIfAbsent(u"КОТ"_qs));
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(d.Count(), 2);
        QCOMPARE(d.Line(0), u"кот"_qs);
        QCOMPARE(d.Line(1), u"Дом"_qs);
        QCOMPARE(d.rowCount(), 2);
        QCOMPARE(d.data(d.index(1)).toString(), u"Дом"_qs);
    }

    void indexOf_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("expected");
        const QStringList lines{u"кот"_qs, QString(), u"Дом"_qs, u"КОТ"_qs, u"ёж"_qs};
        QTest::newRow("other case") << lines << u"КОТ"_qs << 0;
        QTest::newRow("first of repeats") << lines << u"кот"_qs << 0;
        QTest::newRow("prefix is not equal") << lines << u"ко"_qs << -1;
        QTest::newRow("longer is not equal") << lines << u"дома"_qs << -1;
        QTest::newRow("ё is not е") << lines << u"еж"_qs << -1;
        QTest::newRow("Ё equals ё") << lines << u"ЁЖ"_qs << 4;
        QTest::newRow("empty finds the empty line") << lines << QString() << 1;
        QTest::newRow("empty dictionary") << QStringList() << u"кот"_qs << -1;
    }

    void indexOf()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, word);
        QFETCH(int, expected);
        Dictionary d;
        d.ReplaceAll(lines);
        QCOMPARE(d.IndexOf(word), expected);
    }

    void deleteRemovesOnlyThatLine()
    {
        Dictionary d;
        d.ReplaceAll({u"а"_qs, u"б"_qs, u"а"_qs});
        d.SetMarks(Bits(3, {2}));
        QSignalSpy removed(&d, &Dictionary::rowsRemoved);
        d.Delete(0);
        QCOMPARE(LinesOf(d.Store()), QStringList({u"б"_qs, u"а"_qs}));
        QCOMPARE(removed.size(), 1);
        QVERIFY(!d.IsMarked(0));
        QVERIFY(d.IsMarked(1)); // the mark moves with its line
        QCOMPARE(d.IndexOf(u"А"), 1);
    }

    void replaceAllIsOneReset()
    {
        Dictionary d;
        d.AddIfAbsent(u"старое"_qs);
        d.SetMarks(Bits(1, {0}));
        QSignalSpy reset(&d, &Dictionary::modelReset);
        // With both spies in place, a thousand new lines must show as one reset and not a single
        // insertion, or a view would be told of every row.
        QSignalSpy inserted(&d, &Dictionary::rowsInserted);
        QStringList many;
        for (int i = 0; i < 1000; ++i)
            many.append(QString::number(i));
        d.ReplaceAll(many);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(d.Count(), 1000);
        QVERIFY(!d.IsMarked(0));
        QCOMPARE(d.IndexOf(u"999"), 999);

        d.Clear();
        QCOMPARE(reset.size(), 2);
        QCOMPARE(d.Count(), 0);
    }

    void markingEmitsOneRange()
    {
        Dictionary d;
        d.ReplaceAll({u"а"_qs, u"б"_qs, u"в"_qs, u"г"_qs, u"д"_qs});
        QSignalSpy changed(&d, &Dictionary::dataChanged);
        d.SetMarks(Bits(5, {3, 1}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 1);
        QCOMPARE(changed[0][1].toModelIndex().row(), 3);
        // The signal names the one role that changed, so a view need not fetch the text again.
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{Dictionary::MarkedRole});
        QCOMPARE(d.data(d.index(3), Dictionary::MarkedRole).toBool(), true);
        QCOMPARE(d.data(d.index(2), Dictionary::MarkedRole).toBool(), false);

        d.UnmarkAll();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[1][0].toModelIndex().row(), 1);
        QCOMPARE(changed[1][1].toModelIndex().row(), 3);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!d.IsMarked(i));

        d.UnmarkAll(); // nothing marked: nothing to repaint
        QCOMPARE(changed.size(), 2);
    }

    void displayTextIsBounded_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        const qsizetype n = DisplayLength;
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("short") << u"Кот"_qs << u"Кот"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("exactly the limit") << QString(n, u'о') << QString(n, u'о');
        // The limit counts the line's own characters and the ellipsis comes on top, so the text
        // shown can be DisplayLength + 1 long.
        QTest::newRow("one over") << QString(n + 1, u'о') << QString(n, u'о') + ellipsis;
        const QString mebibyte = QString(512 * 1024, u'л') + QString(512 * 1024, u'м');
        QTest::newRow("a mebibyte") << mebibyte << mebibyte.left(n) + ellipsis;
        // A character beyond the basic plane straddling the cut is left out whole.
        const QString pair = QString(n - 1, u'о') + u"\U0001F408"_qs + u"кот"_qs;
        // The character beyond the basic plane takes the two UTF-16 units n - 1 and n. A cut after
        // n units would keep half of it, so only the n - 1 letters before it are shown.
        QTest::newRow("surrogate pair at the cut") << pair << QString(n - 1, u'о') + ellipsis;
    }

    void displayTextIsBounded()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        Dictionary d;
        d.ReplaceAll({u"до"_qs, line});
        QCOMPARE(d.data(d.index(1)).toString(), shown);
        // Only the displayed text is cut; WholeText still returns the full line.
        QCOMPARE(d.WholeText(1).value(), line);
        QCOMPARE(d.WholeText(0).value(), u"до"_qs);
    }

    void invalidIndexGivesNothing()
    {
        Dictionary d;
        d.AddIfAbsent(u"кот"_qs);
        // There is no row 5, so index(5) is itself an invalid index, and data must answer it with
        // an invalid value for either role.
        QVERIFY(!d.data(d.index(5)).isValid());
        QVERIFY(!d.data(QModelIndex()).isValid());
        QVERIFY(!d.data(d.index(5), Dictionary::MarkedRole).isValid());
        // The model is a flat list: a valid index has no rows beneath it.
        QCOMPARE(d.rowCount(d.index(0)), 0);
    }

    void editionChangesWithTheLinesOnly()
    {
        Dictionary d;
        quint64 edition = d.Edition();
        const auto changed = [&] { return std::exchange(edition, d.Edition()) != edition; };
        d.ReplaceAll({u"кот"_qs, u"ток"_qs});
        QVERIFY(changed());
        d.SetMarks(Bits(2, {1}));
        d.UnmarkAll();
        QVERIFY(!changed());
        QVERIFY(!d.AddIfAbsent(u"Кот"_qs));
        QVERIFY(!changed());
        QVERIFY(d.AddIfAbsent(u"кит"_qs));
        QVERIFY(changed());
        // ShareText leaves the lines as they are, so the number must stay, as it does for marks
        // and for a refused add.
        d.ShareText();
        QVERIFY(!changed());
        d.Delete(0);
        QVERIFY(changed());
        d.Clear();
        QVERIFY(changed());
    }

    // A listed word's line: while nothing has changed, the line its text starts at, found with
    // no look at the words (the word given is not even in the dictionary); after a change, the
    // first line equal to the word.
    void listedWordsFindTheirLine()
    {
        Dictionary d;
        d.ReplaceAll({QString(), u"кот"_qs, QString(), QString(), u"Кот"_qs, u"ток"_qs});
        const quint64 edition = d.Edition();
        for (qsizetype line : {1, 4, 5})
            QCOMPARE(d.LineOfListedWord(edition, d.Store().Start(line), u"лес"), line);
        d.ShareText(); // lines added from here on go to a text of their own
        d.AddIfAbsent(u"лес"_qs);
        QCOMPARE(d.LineOfListedWord(d.Edition(), d.Store().Start(6), u"-"), 6);

        const qsizetype start = d.Store().Start(5);
        d.Delete(0);
        // The deletion made the old edition stale, so the start no longer counts and the word is
        // searched. With the leading empty line gone, ток has moved from 5 to 4 and кот is matched
        // at 0, ahead of Кот.
        QCOMPARE(d.LineOfListedWord(edition, start, u"ТОК"), 4);
        QCOMPARE(d.LineOfListedWord(edition, start, u"кот"), 0);
        QCOMPARE(d.LineOfListedWord(edition, start, u"дом"), -1);
    }

    void snapshotIsUnaffectedByLaterChanges()
    {
        Dictionary d;
        d.ReplaceAll({u"кот"_qs, u"дом"_qs});
        // A copy of the store must keep its lines through both a deletion and an addition in the
        // dictionary it came from.
        const LineStore snapshot = d.Store();
        d.Delete(0);
        d.AddIfAbsent(u"лес"_qs);
        QCOMPARE(LinesOf(snapshot), QStringList({u"кот"_qs, u"дом"_qs}));
        // The signatures stay with the copy too. The hash of КОТ matches because a signature does
        // not depend on case.
        QCOMPARE(snapshot.Signature(0).hash, SignatureOf(u"КОТ").hash);
        QCOMPARE(LinesOf(d.Store()), QStringList({u"дом"_qs, u"лес"_qs}));
    }
};

QTEST_APPLESS_MAIN(TestDictionary)
#include "test_dictionary.moc"
