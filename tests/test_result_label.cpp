#include "ui/application.h"
#include "window_fixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

// The result label must show its whole text, the number included, in its fixed rectangle
// whatever fonts the system has. CTest runs this test twice: with the system's fonts and with
// DejaVu Sans standing in for the preferred families (FONTCONFIG_FILE).
class TestResultLabel : public WindowFixture
{
    Q_OBJECT

    // The rectangle the label's text needs at `font`, laid out as the label lays it out.
    QRect Needed(const QFont &font)
    {
        return QFontMetrics(font).boundingRect(
            LblCount()->contentsRect(), int(LblCount()->alignment()) | Qt::TextWordWrap, LblCount()->text());
    }

private slots:
    void initTestCase()
    {
        qInfo("fonts: %s", qPrintable(QFontDatabase::families().join(u", ")));
        if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")) {
            // Otherwise this run would test nothing the other one does not.
            for (const QString &preferred :
                {u"Tahoma"_qs, u"Liberation Sans"_qs, u"Arimo"_qs, u"DejaVu Sans Condensed"_qs})
                QVERIFY2(!QFontDatabase::hasFamily(preferred), qPrintable(preferred));
            QVERIFY(QFontDatabase::hasFamily(u"DejaVu Sans"_qs));
        }
    }

    void countIsShownWhole_data()
    {
        QTest::addColumn<QStringList>("dictionary");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("number");
        QTest::newRow("zero") << QStringList{u"лес"_qs} << u"кот"_qs << u"0"_qs;
        QTest::newRow("one") << QStringList{u"кот"_qs} << u"кот"_qs << u"1"_qs;
        QStringList many;
        for (char16_t a = u'а'; a <= u'я'; ++a) {
            for (char16_t b = u'а'; b <= u'я'; ++b)
                many.append(QString(QChar(a)) + QChar(b));
        }
        QString alphabet;
        for (char16_t a = u'а'; a <= u'я'; ++a)
            alphabet += QString(2, QChar(a));
        QTest::newRow("four digits") << many << alphabet << QString::number(many.size());
    }

    void countIsShownWhole()
    {
        QFETCH(QStringList, dictionary);
        QFETCH(QString, word);
        QFETCH(QString, number);
        TheDictionary().ReplaceAll(dictionary);
        EdWord()->setText(word);
        QTest::mouseClick(Button("BtnMain"), Qt::LeftButton);
        QVERIFY(InResultMode());
        QCOMPARE(LblCount()->text(), WindowText::CountCaption + number);
        QCOMPARE(LblCount()->size(), QSize(137, 67));

        const QFont font = LblCount()->font();
        const QRect needed = Needed(font);
        QVERIFY2(LblCount()->contentsRect().contains(needed),
            qPrintable(u"%1 px of %2 need %3×%4"_qs.arg(font.pixelSize())
                           .arg(QFontInfo(font).family())
                           .arg(needed.width())
                           .arg(needed.height())));

        // Smaller only when needed: the designed size is kept where the text fits at it.
        QVERIFY(font.bold());
        QCOMPARE(QFontInfo(font).family(), QFontInfo(form->font()).family());
        QFont designed = font;
        designed.setPixelSize(13);
        if (LblCount()->contentsRect().contains(Needed(designed)))
            QCOMPARE(font.pixelSize(), 13);
        else
            QVERIFY(font.pixelSize() < 13);
    }
};

int main(int argc, char **argv)
{
    SlovarApplication app(argc, argv);
    TestResultLabel test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_result_label.moc"
