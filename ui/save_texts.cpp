/*
 * Pairs each name filter of the save dialog with the function that writes that format, and words
 * the message for a failed save.
 */
#include "ui/save_texts.h"

#include "core/found_words_file.h"
#include "ui/found_words_texts.h"
#include "ui/message_boxes.h"
#include "ui/system_reasons.h"

namespace {

// A list to read: the summary, then each length's header and its words.
FileError WriteList(QIODevice &device, const FoundWords &words)
{
    const auto header = [](const FoundWords::Group &group) { return GroupHeader(group.length, group.shown); };
    return WriteWordList(device, words, FoundSummary(words), header);
}

} // namespace

const std::array<SaveType, 2> &SaveTypes()
{
    static const std::array<SaveType, 2> types{{
        {SaveText::WordListType, WriteList},
        {SaveText::DictionaryType, WriteDictionary},
    }};
    return types;
}

const SaveType &SaveTypeAt(qsizetype place)
{
    const auto &types = SaveTypes();
    // Checked before the cast to size_t, so a place of -1 gives the first type.
    return place >= 0 && place < qsizetype(types.size()) ? types[size_t(place)] : types.front();
}

QString SaveFailedMessage(const SaveResult &result)
{
    // Both values go in with one arg() call, so a "%2" inside the path stays as it is.
    return u"Не удалось сохранить файл «%1»: %2"_qs.arg(
        ShortenedPath(result.path), FileReason(result.problem, FileUse::Writing));
}
