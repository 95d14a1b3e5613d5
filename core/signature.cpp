#include "signature.h"

#include "words.h"

#include <QRandomGenerator>

quint64 HashSeed()
{
    static const quint64 seed = QRandomGenerator::system()->generate64();
    return seed;
}

int LetterBit(char16_t folded)
{
    if (folded >= u'а' && folded <= u'я')
        return folded - u'а';
    if (folded == u'ё')
        return 32;
    if (folded >= u'a' && folded <= u'z')
        return 33 + (folded - u'a');
    return OtherUnitBit;
}

UnitClasses::UnitClasses()
{
    for (char16_t u = 0; u < TableSize; ++u)
        m_table[u] = Compute(u);
}

UnitClasses::Class UnitClasses::Compute(char16_t unit)
{
    const char16_t folded = FoldUnit(unit);
    return {folded, quint8(LetterBit(folded))};
}

const UnitClasses &ClassesOfUnits()
{
    static const UnitClasses classes;
    return classes;
}

LineSignature SignatureOf(QStringView line)
{
    const UnitClasses &classes = ClassesOfUnits();
    SignatureBuilder builder;
    for (QChar c : line) {
        const UnitClasses::Class unit = classes(c.unicode());
        builder.Add(unit.folded, unit.bit);
    }
    return builder.Take();
}
