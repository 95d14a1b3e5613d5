/*
 * Turns a FileError into the Russian words that end an error message. FileReason picks one
 * constant from the table by the error alone, except for a missing permission, where the use
 * decides between reading and writing. Errors without words of their own share one neutral text.
 */
#include "ui/system_reasons.h"

namespace {

// The table: every reason once, whichever way the file was used.
namespace Reason {
// QStringLiteral keeps the characters in the program's own data, so returning a reason allocates
// nothing, which matters when the reason is a lack of memory.
const QString FileNotFound = QStringLiteral("файл не найден");
const QString FolderNotFound = QStringLiteral("папка не найдена");
const QString NoRightToRead = QStringLiteral("нет прав на чтение");
const QString NoRightToWrite = QStringLiteral("нет прав на запись");
const QString NoRightToWriteInFolder = QStringLiteral("нет прав на запись в папку");
// In a sticky folder, such as /tmp, being allowed to write to the folder is not enough: replacing
// a file there takes owning the file or the folder.
const QString NotOwnerInStickyFolder = QStringLiteral("в этой папке можно заменять только свои файлы");
const QString ReadOnlyFileSystem = QStringLiteral("диск доступен только для чтения");
const QString FileTooLarge = QStringLiteral("файл больше, чем позволяет система");
const QString IsDirectory = QStringLiteral("это папка, а не файл");
const QString IsFifo = QStringLiteral("это именованный канал, а не обычный файл");
const QString IsDevice = QStringLiteral("это устройство, а не обычный файл");
const QString IsSocket = QStringLiteral("это сокет, а не обычный файл");
const QString NotRegularFile = QStringLiteral("это не обычный файл");
// For example, link a points to b and b back to a, so the path never reaches a file.
const QString LinkLoop = QStringLiteral("символические ссылки образуют петлю");
const QString NameTooLong = QStringLiteral("слишком длинное имя файла");
const QString InUse = QStringLiteral("файл занят другой программой");
const QString DiskFull = QStringLiteral("недостаточно места на диске");
const QString OutOfMemory = QStringLiteral("недостаточно памяти");
// The fault lies in the words here, not in the disk or the file's rights, so saving again
// unchanged would fail the same way.
const QString NotInCodePage = QStringLiteral("в словах есть символы, которых нет в кодировке Windows-1251");
const QString ReadError = QStringLiteral("ошибка чтения");
const QString WriteError = QStringLiteral("ошибка записи");
// What the system said that no row above names: its words may be in any language.
const QString SystemError = QStringLiteral("система сообщила о непредвиденной ошибке");
} // namespace Reason

} // namespace

QString FileReason(FileError error, FileUse use)
{
    // There is no default case, so a compiler that checks switches over enums can warn when a new
    // FileError has no row here.
    switch (error) {
    case FileError::NotFound:
        return Reason::FileNotFound;
    case FileError::FolderNotFound:
        return Reason::FolderNotFound;
    case FileError::NoPermission:
        // Any use but Reading gets the words for writing.
        return use == FileUse::Reading ? Reason::NoRightToRead : Reason::NoRightToWrite;
    case FileError::FolderNoPermission:
        return Reason::NoRightToWriteInFolder;
    case FileError::NotOwnerInStickyFolder:
        return Reason::NotOwnerInStickyFolder;
    case FileError::ReadOnlyFileSystem:
        return Reason::ReadOnlyFileSystem;
    case FileError::FileTooLarge:
        return Reason::FileTooLarge;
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
    case FileError::DiskFull:
        return Reason::DiskFull;
    case FileError::OutOfMemory:
        return Reason::OutOfMemory;
    case FileError::NotInCodePage:
        return Reason::NotInCodePage;
    case FileError::ReadError:
        return Reason::ReadError;
    case FileError::WriteError:
        return Reason::WriteError;
    // None gets the neutral error text as well, so callers must ask for a reason only after a
    // failure.
    case FileError::None:
    case FileError::Other:
        break;
    }
    return Reason::SystemError;
}
