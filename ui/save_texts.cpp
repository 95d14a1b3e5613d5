#include "ui/save_texts.h"

#include "core/found_words_file.h"
#include "ui/message_boxes.h"
#include "ui/system_reasons.h"

const std::array<SaveType, 2> &SaveTypes()
{
    static const std::array<SaveType, 2> types{{
        {SaveFormat::WordList, SaveText::WordListType},
        {SaveFormat::Dictionary, SaveText::DictionaryType},
    }};
    return types;
}

SaveFormat SaveFormatAt(qsizetype place)
{
    const auto &types = SaveTypes();
    return place >= 0 && place < qsizetype(types.size()) ? types[size_t(place)].format : types.front().format;
}

QString SaveProblemMessage(const SaveResult &result)
{
    return u"Не удалось сохранить файл «%1»: %2"_qs.arg(
        ShortenedPath(result.path), SaveReason(result.problem, result.systemReason));
}
