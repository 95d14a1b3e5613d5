#include "file_messages.h"

#include "dictionary_file.h"

#include <QDir>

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
