/*
 * Checks the choice of a Russian plural form and the grouping of digits in numbers. Each check is
 * a pair of slots: the one ending in _data fills a table, and Qt Test runs its partner once per
 * row. No application object is made, as the functions work on plain values.
 */
#include "ui/russian_plural.h"

#include <QTest>

class TestRussianPlural final : public QObject
{
    Q_OBJECT

private slots:
    void Plural_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        // The last two digits count before the last one: 21 and 121 take «строка», yet 11 and 111,
        // which end in 1 too, take «строк».
        const struct
        {
            qint64 n;
            const char16_t *form;
        } rows[] = {{0, u"строк"}, {1, u"строка"}, {2, u"строки"}, {4, u"строки"}, {5, u"строк"},
            {11, u"строк"}, {12, u"строк"}, {14, u"строк"}, {20, u"строк"}, {21, u"строка"}, {22, u"строки"},
            {25, u"строк"}, {101, u"строка"}, {111, u"строк"}, {112, u"строк"}, {121, u"строка"},
            {1004, u"строки"}, {146269, u"строк"}, {1255461, u"строка"}, {Q_INT64_C(4294967295), u"строк"}};
        for (const auto &row : rows)
            QTest::addRow("%lld", static_cast<long long>(row.n)) << row.n << QString::fromUtf16(row.form);
    }
    void Plural()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(RussianPlural(n, u"строка"_qs, u"строки"_qs, u"строк"_qs), expected);
    }

    void Grouped_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        // Groups are joined by a no-break space, so an ordinary space fails the comparison.
        const QChar nb(0xA0);
        QTest::newRow("0") << qint64(0) << u"0"_qs;
        QTest::newRow("999") << qint64(999) << u"999"_qs;
        QTest::newRow("1000") << qint64(1000) << u"1"_qs + nb + u"000"_qs;
        QTest::newRow("146269") << qint64(146269) << u"146"_qs + nb + u"269"_qs;
        QTest::newRow("1255462") << qint64(1255462) << u"1"_qs + nb + u"255"_qs + nb + u"462"_qs;
    }
    void Grouped()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(GroupedNumber(n), expected);
    }
};

QTEST_APPLESS_MAIN(TestRussianPlural)
#include "test_russian_plural.moc"
