#include "ui/system_reasons.h"

namespace {

// The table: every reason once, whichever way the file was used.
namespace Reason {
const QString FileNotFound = QStringLiteral("файл не найден");
const QString FolderNotFound = QStringLiteral("папка не найдена");
const QString NoRightToRead = QStringLiteral("нет прав на чтение");
const QString NoRightToWrite = QStringLiteral("нет прав на запись");
const QString IsDirectory = QStringLiteral("это папка, а не файл");
const QString IsFifo = QStringLiteral("это именованный канал, а не обычный файл");
const QString IsDevice = QStringLiteral("это устройство, а не обычный файл");
const QString IsSocket = QStringLiteral("это сокет, а не обычный файл");
const QString NotRegularFile = QStringLiteral("это не обычный файл");
const QString LinkLoop = QStringLiteral("символические ссылки образуют петлю");
const QString NameTooLong = QStringLiteral("слишком длинное имя файла");
const QString InUse = QStringLiteral("файл занят другой программой");
const QString DiskFull = QStringLiteral("недостаточно места на диске");
const QString OutOfMemory = QStringLiteral("недостаточно памяти");
const QString NotInCodePage = QStringLiteral("в словах есть символы, которых нет в кодировке Windows-1251");
const QString ReadError = QStringLiteral("ошибка чтения");
const QString WriteError = QStringLiteral("ошибка записи");
} // namespace Reason

// «ошибка чтения (Input/output error)»: a general reason with the system's own words after it.
QString WithSystemWords(const QString &reason, const QString &systemWords)
{
    return systemWords.isEmpty() ? reason : reason + u" ("_qs + systemWords + u')';
}

} // namespace

QString ReadReason(FileError error, const QString &systemWords)
{
    switch (error) {
    case FileError::NotFound:
        return Reason::FileNotFound;
    case FileError::NoPermission:
        return Reason::NoRightToRead;
    case FileError::IsDirectory:
        return Reason::IsDirectory;
    case FileError::IsFifo:
        return Reason::IsFifo;
    case FileError::IsDevice:
        return Reason::IsDevice;
    case FileError::IsSocket:
        return Reason::IsSocket;
    case FileError::NotRegularFile:
        return Reason::NotRegularFile;
    case FileError::LinkLoop:
        return Reason::LinkLoop;
    case FileError::NameTooLong:
        return Reason::NameTooLong;
    case FileError::InUse:
        return Reason::InUse;
    case FileError::ReadError:
        return WithSystemWords(Reason::ReadError, systemWords);
    case FileError::OutOfMemory:
        return Reason::OutOfMemory;
    case FileError::None:
    case FileError::DiskFull: // writing only
    case FileError::WriteError:
    case FileError::Other:
        break;
    }
    return systemWords;
}

QString SaveReason(SaveProblem problem, const QString &systemWords)
{
    switch (problem) {
    case SaveProblem::NoPermission:
        return Reason::NoRightToWrite;
    case SaveProblem::IsDirectory:
        return Reason::IsDirectory;
    case SaveProblem::IsFifo:
        return Reason::IsFifo;
    case SaveProblem::IsDevice:
        return Reason::IsDevice;
    case SaveProblem::IsSocket:
        return Reason::IsSocket;
    case SaveProblem::NotRegularFile:
        return Reason::NotRegularFile;
    case SaveProblem::LinkLoop:
        return Reason::LinkLoop;
    case SaveProblem::OutOfMemory:
        return Reason::OutOfMemory;
    case SaveProblem::FolderNotFound:
        return Reason::FolderNotFound;
    case SaveProblem::NameTooLong:
        return Reason::NameTooLong;
    case SaveProblem::InUse:
        return Reason::InUse;
    case SaveProblem::DiskFull:
        return Reason::DiskFull;
    case SaveProblem::NotInCodePage:
        return Reason::NotInCodePage;
    case SaveProblem::WriteError:
        return WithSystemWords(Reason::WriteError, systemWords);
    case SaveProblem::None:
        break;
    }
    return systemWords;
}
