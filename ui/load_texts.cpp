/*
 * Puts the failures of loading a dictionary into Russian and runs the message boxes about them. A
 * file that could not be opened or read gets one sentence with its path and a reason. A file with
 * a refused character is explained from the refusal and from what other readings of the file gave,
 * so that the text can name a likely cause, such as another encoding, and not just the character.
 * The helpers build on each other: a code, then a character or byte in words, then its line.
 */
#include "ui/load_texts.h"

#include "core/dictionary_file.h"
#include "core/refusal.h"
#include "core/utf8.h"
#include "ui/dialogs.h"
#include "ui/message_boxes.h"
#include "ui/russian_plural.h"
#include "ui/system_reasons.h"

#include <QMessageBox>

#include <optional>

namespace {

// The reason that ends the message. Running out of memory is a problem of its own, so it is turned
// into the matching file error here; a problem with no file error falls back on the system's text.
QString Reason(const DictionaryFile &file)
{
    switch (file.problem) {
    case FileProblem::FileAccess:
        return FileReason(file.fileError, FileUse::Reading);
    case FileProblem::OutOfMemory:
        return FileReason(FileError::OutOfMemory, FileUse::Reading);
    // Listed without a default, so that a compiler can warn when FileProblem gains a value. The
    // last three never get here from FileProblemMessage, which returns for them earlier.
    case FileProblem::None:
    case FileProblem::InvalidText:
    case FileProblem::Cancelled:
    case FileProblem::Changed:
    case FileProblem::TooBig:
    case FileProblem::TooManyLines:
        break;
    }
    return file.systemReason;
}

} // namespace

QString FileProblemMessage(const DictionaryFile &file)
{
    const QString path = ShortenedPath(file.path);
    if (file.problem == FileProblem::Changed)
        return u"Файл «%1» изменился во время чтения. Словарь не изменён."_qs.arg(path);
    if (file.problem == FileProblem::TooBig) {
        return u"Файл «%1» слишком велик: в словаре помещается не больше %2 букв."_qs.arg(
            path, GroupedNumber(LineStoreMaxUnits));
    }
    if (file.problem == FileProblem::TooManyLines) {
        return u"Файл «%1» слишком велик: в словаре помещается не больше %2 строк."_qs.arg(
            path, GroupedNumber(LineStoreMaxLines));
    }
    // Running out of memory counts as a failure to read, whatever fileError holds.
    const bool whileReading
        = file.fileError == FileError::ReadError || file.problem == FileProblem::OutOfMemory;
    const QString failure = whileReading ? u"Не удалось прочитать файл"_qs : u"Не удалось открыть файл"_qs;
    // One arg call with all three values fills the places in a single pass, so a path that itself
    // contains «%3» is left as it is.
    return u"%1 «%2»: %3"_qs.arg(failure, path, Reason(file));
}

namespace {

QString CodeOf(char32_t c)
{
    // Pads to at least four digits and never cuts: 0x20 gives U+0020, and 0x1F600 gives U+1F600.
    return u"U+"_qs + QString::number(uint(c), 16).rightJustified(4, u'0').toUpper();
}

// A character in words, with its code: «-» (U+002D), and by name those a person cannot see.
QString CharacterInWords(char32_t c)
{
    const QString code = CodeOf(c);
    switch (c) {
    case U' ':
        return u"пробел (%1)"_qs.arg(code);
    case 0xA0:
        return u"неразрывный пробел (%1)"_qs.arg(code);
    case U'\t':
        return u"табуляция (%1)"_qs.arg(code);
    case U'\n':
        return u"LF (%1)"_qs.arg(code);
    case U'\r':
        return u"одиночный CR (%1)"_qs.arg(code);
    case 0:
        return u"NUL (%1)"_qs.arg(code);
    case 0xFEFF:
        return u"метка порядка байтов (%1)"_qs.arg(code);
    default:
        break;
    }
    // NUL, tab, LF and CR lie in this range too, so the switch above has to name them first.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return u"управляющий символ (%1)"_qs.arg(code);
    // Not QString::fromUcs4, which takes U+FEFF for a byte-order mark and drops it.
    const QString text = QStringView(QChar::fromUcs4(c)).toString();
    // A character with nothing to see between the quotes, such as U+2003, is given by its code
    // alone. The test covers characters of one UTF-16 unit; those of two are quoted.
    if (text.size() == 1 && (!text[0].isPrint() || text[0].isSpace()))
        return u"символ %1"_qs.arg(code);
    return u"«%1» (%2)"_qs.arg(text, code);
}

// Why the bytes from `byte` on are no UTF-8 character.
QString Utf8FaultInWords(const QString &byte, const Utf8Fault &fault)
{
    switch (fault.kind) {
    case Utf8FaultKind::Truncated:
        return u"байт 0x%1, с которого начинается оборванный символ UTF-8"_qs.arg(byte);
    case Utf8FaultKind::Overlong:
        return u"байт 0x%1, с которого начинается символ UTF-8, записанный лишними байтами"_qs.arg(byte);
    case Utf8FaultKind::Surrogate:
        return u"байт 0x%1, с которого начинается суррогатный код %2, недопустимый в UTF-8"_qs.arg(
            byte, CodeOf(fault.value));
    case Utf8FaultKind::OutOfRange:
        // A zero value leaves no code to name, so that sentence goes without one.
        return fault.value == 0 ? u"байт 0x%1, с которого начинается код за пределами Юникода"_qs.arg(byte)
                                : u"байт 0x%1, с которого начинается код %2 за пределами Юникода"_qs.arg(
                                    byte, CodeOf(fault.value));
    // These share the general sentence below, which says only that no character starts at this
    // byte.
    case Utf8FaultKind::None:
    case Utf8FaultKind::NotALead:
        break;
    }
    return u"байт 0x%1, с которого не начинается символ UTF-8"_qs.arg(byte);
}

// What the refused character is, in words; a byte the encoding lacks by its value.
QString RefusedCharacterInWords(const InvalidByte &invalid)
{
    // Without a decoded character there is only the byte to name. For Windows-1251 its value says
    // everything; for UTF-8 the kind of fault depends on the bytes in `following`, so FaultOfUtf8
    // works it out from them.
    if (!invalid.decodable) {
        const QString byte = QString::number(uint(invalid.byte), 16).rightJustified(2, u'0').toUpper();
        if (!invalid.format.utf8)
            return u"байт 0x%1, которого нет в кодировке Windows-1251"_qs.arg(byte);
        return Utf8FaultInWords(byte, FaultOfUtf8(invalid.following));
    }
    return CharacterInWords(invalid.character);
}

QString LineAndCharacter(qint64 line, const QString &character)
{
    return u"Строка %1: %2."_qs.arg(GroupedNumber(line), character);
}

// The end of three messages, each of which puts a colon before it, hence the small first letter.
const QString NoReadingTakesIt = u"в словаре только русские и латинские буквы."_qs;

// A refusal that the reading explaining the refused line makes further on.
QString FurtherRefusal(const InvalidByte &invalid, const InvalidByte &further)
{
    const QString fix = u"Сохраните его целиком в кодировке Windows-1251 с концами строк CR LF."_qs;
    if (further.format.utf8 && !further.decodable) {
        return LineAndCharacter(invalid.line, RefusedCharacterInWords(invalid))
            + u"\nПохоже, в файле смешаны кодировки: строка %1 читается как UTF-8, а строка %2 — нет. "_qs.arg(
                GroupedNumber(invalid.line), GroupedNumber(further.line))
            + fix;
    }
    // Here the blame moves to the further line, since the other reading accounts for the first one
    // and stops only at this character.
    const QString text = LineAndCharacter(further.line, RefusedCharacterInWords(further));
    if (further.format.utf8)
        return text + u"\nФайл в кодировке UTF-8, но и в ней этот символ недопустим: "_qs + NoReadingTakesIt;
    return text + u"\nСтроки в файле разделены одним LF, но и так этот символ недопустим: "_qs + NoReadingTakesIt;
}

} // namespace

QString InvalidFileDetails(const InvalidByte &invalid, const RefusalReading &refusal)
{
    // The order of the tests matters from here on. The hints below suggest a format other than the
    // default, so a file already read in another one gets just its line and character.
    if (invalid.format != TextFormat())
        return LineAndCharacter(invalid.line, RefusedCharacterInWords(invalid));
    // Comes before the answers about the whole file, because a reading that is refused further on
    // does not fit all of it.
    if (refusal.furtherOn)
        return FurtherRefusal(invalid, *refusal.furtherOn);
    const QString fix = u"Сохраните его в кодировке Windows-1251 с концами строк CR LF."_qs;
    // The whole file reads as UTF-8: no character of it is to blame.
    if (refusal.utf8 && refusal.lfLines)
        return u"Файл в кодировке UTF-8, и строки в нём разделены одним LF, а не CR LF. "_qs + fix;
    if (refusal.utf8)
        return u"Файл в кодировке UTF-8, а не Windows-1251. "_qs + fix;
    // A refused LF with no CR before it is enough for this hint, even when lfLines is not set. The
    // line is still quoted, with the character named as LF (U+000A).
    if (refusal.lfLines || (invalid.byte == '\n' && invalid.previous != '\r')) {
        return LineAndCharacter(invalid.line, RefusedCharacterInWords(invalid))
            + u"\nСтроки в файле разделены одним LF, а не CR LF. "_qs + fix;
    }
    // A UTF-8 line: the character UTF-8 refuses in it is to blame, not the letter whose byte
    // Windows-1251 refused.
    if (refusal.looksUtf8 && refusal.utf8Refuses) {
        return LineAndCharacter(invalid.line, CharacterInWords(*refusal.utf8Refuses))
            + u"\nПохоже, файл в кодировке UTF-8, но и в ней этот символ недопустим: "_qs + NoReadingTakesIt;
    }
    // No other reading explains the refusal, so the text states it without guessing at a cause.
    return LineAndCharacter(invalid.line, RefusedCharacterInWords(invalid));
}

QString ReadingQuestion(const RefusalReading &reading)
{
    // Both flags are tested together first; either single test would also match and ask about only
    // half of the difference.
    if (reading.utf8 && reading.lfLines)
        return u"Похоже, файл в кодировке UTF-8 со строками, разделёнными одним LF. Прочитать его так?"_qs;
    if (reading.utf8)
        return u"Похоже, файл в кодировке UTF-8. Прочитать его как UTF-8?"_qs;
    if (reading.lfLines)
        return u"Строки в файле разделены одним LF. Прочитать его так?"_qs;
    // Empty when neither flag is set: there is no other reading to ask about.
    return {};
}

bool ConfirmLoad(QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Предупреждение"), LoadText::ConfirmLoad,
        QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Keeps Qt from deciding by the content whether the message is rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // Esc or closing the box counts as Cancel and returns false, while Enter takes the default OK
    // and returns true.
    box.setEscapeButton(QMessageBox::Cancel);
    CentreOnScreen(&box);
    return Dialogs::Exec(box) == QMessageBox::Ok;
}

void ShowInvalidFile(QWidget *parent, const QString &details)
{
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("Ошибка"), LoadText::InvalidFile, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(details);
    CentreOnScreen(&box);
    // OK is the only button, so the result tells nothing and is dropped.
    Dialogs::Exec(box);
}
