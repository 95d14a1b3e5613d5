#include "file_messages.h"

#include "dictionary_file.h"

#include <QDir>
#include <QStringDecoder>

namespace {

QString Reason(const DictionaryFile &file)
{
    switch (file.problem) {
    case FileProblem::NotFound:
        return u"файл не найден"_qs;
    case FileProblem::NoPermission:
        return u"нет прав на чтение"_qs;
    case FileProblem::IsDirectory:
        return u"это папка, а не файл"_qs;
    case FileProblem::IsFifo:
        return u"это именованный канал, а не обычный файл"_qs;
    case FileProblem::IsDevice:
        return u"это устройство, а не обычный файл"_qs;
    case FileProblem::IsSocket:
        return u"это сокет, а не обычный файл"_qs;
    case FileProblem::NotRegularFile:
        return u"это не обычный файл"_qs;
    case FileProblem::LinkLoop:
        return u"символические ссылки образуют петлю"_qs;
    case FileProblem::NameTooLong:
        return u"слишком длинное имя файла"_qs;
    case FileProblem::ReadError:
        return u"ошибка чтения"_qs
            + (file.systemReason.isEmpty() ? QString() : u" ("_qs + file.systemReason + u')');
    case FileProblem::OutOfMemory:
        return u"недостаточно памяти"_qs;
    case FileProblem::NoCodePage:
        return u"кодировка Windows-1251 недоступна"_qs;
    case FileProblem::Other:
        return file.systemReason;
    case FileProblem::None:
    case FileProblem::InvalidText:
    case FileProblem::Cancelled:
        break;
    }
    return file.systemReason;
}

} // namespace

QString ShortenedPath(const QString &path)
{
    constexpr qsizetype longest = 100;
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() <= longest)
        return native;
    return native.left(longest / 2 - 1) + u'…' + native.right(longest / 2);
}

QString FileProblemMessage(const DictionaryFile &file)
{
    const bool whileReading = file.problem == FileProblem::ReadError
        || file.problem == FileProblem::OutOfMemory || file.problem == FileProblem::NoCodePage;
    const QString failure = whileReading ? u"Не удалось прочитать файл"_qs : u"Не удалось открыть файл"_qs;
    return u"%1 «%2»: %3"_qs.arg(failure, ShortenedPath(file.path), Reason(file));
}

namespace {

QString CodeOf(char32_t c)
{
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
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return u"управляющий символ (%1)"_qs.arg(code);
    const QString text = QString::fromUcs4(&c, 1);
    if (!QChar::isPrint(c) || QChar::isSpace(c))
        return u"символ %1"_qs.arg(code);
    return u"«%1» (%2)"_qs.arg(text, code);
}

// What a byte of a Windows-1251 file is, in words; a byte the code page lacks by its value.
QString ByteInWords(uchar byte)
{
    if (byte < 0x80)
        return CharacterInWords(byte);
    QStringDecoder decode("windows-1251");
    const char raw = char(byte);
    const QString decoded = decode(QByteArrayView(&raw, 1));
    // The decoder gives the one byte Windows-1251 leaves out (0x98) as a C1 control character.
    if (decode.hasError() || decoded.size() != 1 || decoded[0] == QChar::ReplacementCharacter
        || (decoded[0].unicode() >= 0x80 && decoded[0].unicode() <= 0x9F))
        return u"байт 0x%1, которого нет в кодировке Windows-1251"_qs.arg(
            QString::number(uint(byte), 16).rightJustified(2, u'0').toUpper());
    return CharacterInWords(decoded[0].unicode());
}

// The byte before ends a word letter that is a UTF-8 lead byte, and the bytes from the invalid
// one on complete its sequence: the file's letters are UTF-8, which Windows-1251 reads as pairs
// of other characters. (Every byte of a UTF-8 lead is a letter in Windows-1251.)
bool LooksLikeUtf8(const InvalidByte &invalid)
{
    const int lead = invalid.previous;
    const int continuations = lead >= 0xC2 && lead <= 0xDF ? 1
        : lead >= 0xE0 && lead <= 0xEF                     ? 2
        : lead >= 0xF0 && lead <= 0xF4                     ? 3
                                                           : 0;
    if (continuations == 0 || invalid.following.size() < continuations)
        return false;
    for (int i = 0; i < continuations; ++i) {
        const uchar b = uchar(invalid.following[i]);
        if (b < 0x80 || b > 0xBF)
            return false;
    }
    return true;
}

// The UTF-8 character that the byte before and the bytes from the refused one make up.
QString Utf8CharacterInWords(const InvalidByte &invalid)
{
    QByteArray sequence(1, char(invalid.previous));
    sequence += invalid.following;
    QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = decode(sequence);
    return CharacterInWords(decoded.isEmpty() ? U'\uFFFD' : decoded.toUcs4().constFirst());
}

} // namespace

QString InvalidFileDetails(const InvalidByte &invalid)
{
    const bool utf8 = LooksLikeUtf8(invalid);
    const QString character = utf8 ? Utf8CharacterInWords(invalid) : ByteInWords(invalid.byte);
    QString text = u"Строка %1: %2."_qs.arg(invalid.line).arg(character);
    const QString fix = u"Сохраните его в кодировке Windows-1251 с концами строк CR LF."_qs;
    if (utf8)
        text += u"\nПохоже, файл в кодировке UTF-8. "_qs + fix;
    else if (invalid.byte == '\n' && invalid.previous != '\r')
        text += u"\nСтроки в файле разделены одним LF, а не CR LF. "_qs + fix;
    return text;
}
