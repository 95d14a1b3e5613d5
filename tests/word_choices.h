#pragma once

#include <QString>
#include <QStringList>

// Every choice of letters from `word`, each in the word's order: 4095 different words for 12
// letters, all of which the word's count finds.
inline QStringList ChoicesOf(const QString &word)
{
    QStringList lines;
    for (int choice = 1; choice < 1 << word.size(); ++choice) {
        QString line;
        for (int i = 0; i < word.size(); ++i) {
            if (choice >> i & 1)
                line += word[i];
        }
        lines.append(line);
    }
    return lines;
}
