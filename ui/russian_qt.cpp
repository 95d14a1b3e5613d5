#include "ui/russian_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace {

// Strings of Qt 6 that Debian's qtbase_ru.qm (Qt 6.4) has no Russian for: the file dialog's
// type column ("Folder") and the other file kinds beside it. Installed before Qt's translation,
// so that a translation which has them wins.
class MissingQtRussian final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(
        const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        if (std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct
        {
            const char *source;
            const char16_t *russian;
        } strings[] = {
            {"Drive", u"Диск"},
            {"File", u"Файл"},
            {"Folder", u"Папка"},
            {"File Folder", u"Папка с файлами"},
            {"Shortcut", u"Ярлык"},
            {"Unknown", u"Неизвестный"},
        };
        for (const auto &string : strings) {
            if (std::strcmp(sourceText, string.source) == 0)
                return QString::fromUtf16(string.russian);
        }
        return {};
    }
};

} // namespace

void UseRussianForQt(QCoreApplication &app)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);

    app.installTranslator(new MissingQtRussian(&app));
    auto *translator = new QTranslator(&app);
    if (translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
}
