#include "dictionary.h"

#include "words.h"

#include <algorithm>

Dictionary::Dictionary(QObject *parent) : QAbstractListModel(parent) { }

int Dictionary::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant Dictionary::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_lines.at(index.row());
    case MarkedRole:
        return bool(m_marked[size_t(index.row())]);
    default:
        return {};
    }
}

void Dictionary::Add(const QString &line)
{
    Append(line, IndexOf(line) < 0);
}

bool Dictionary::AddIfAbsent(const QString &line)
{
    if (IndexOf(line) >= 0)
        return false;
    Append(line, true);
    return true;
}

void Dictionary::Append(const QString &line, bool firstOfClass)
{
    LineSignature signature = SignatureOf(line);
    if (firstOfClass)
        signature.flags |= LineSignature::FirstOfClass;

    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    m_signatures.append(signature);
    m_marked.push_back(false);
    endInsertRows();
}

void Dictionary::Delete(qsizetype i)
{
    Q_ASSERT(i >= 0 && i < m_lines.size());
    beginRemoveRows({}, int(i), int(i));
    const LineSignature removed = m_signatures.at(i);
    if (removed.flags & LineSignature::FirstOfClass) {
        // The next line equal to it, if any, now starts the class.
        for (qsizetype j = i + 1, n = m_signatures.size(); j < n; ++j) {
            if (m_signatures.at(j).SameText(removed) && CompareWords(m_lines.at(j), m_lines.at(i)) == 0) {
                m_signatures[j].flags |= LineSignature::FirstOfClass;
                break;
            }
        }
    }
    m_lines.removeAt(i);
    m_signatures.removeAt(i);
    if (m_marked[size_t(i)])
        --m_markedCount;
    m_marked.erase(m_marked.begin() + i);
    endRemoveRows();
}

qsizetype Dictionary::IndexOf(QStringView word) const
{
    // The first equal line starts its class, and equal words have equal
    // signatures, so only those lines are compared.
    const LineSignature wanted = SignatureOf(word);
    const LineSignature *signatures = m_signatures.constData();
    for (qsizetype i = 0, n = m_signatures.size(); i < n; ++i) {
        const LineSignature &s = signatures[i];
        if (s.SameText(wanted) && (s.flags & LineSignature::FirstOfClass)
            && CompareWords(m_lines[i], word) == 0)
            return i;
    }
    return -1;
}

void Dictionary::Clear()
{
    ReplaceAll({});
}

void Dictionary::ReplaceAll(const QStringList &lines)
{
    QList<LineSignature> signatures;
    signatures.reserve(lines.size());
    for (const QString &line : lines)
        signatures.append(SignatureOf(line));
    ReplaceAll(lines, std::move(signatures));
}

void Dictionary::ReplaceAll(const QStringList &lines, QList<LineSignature> signatures)
{
    Q_ASSERT(signatures.size() == lines.size());
    MarkFirstOfClass(lines, signatures);

    beginResetModel();
    m_lines = lines;
    m_signatures = std::move(signatures);
    m_marked.assign(size_t(lines.size()), false);
    m_markedCount = 0;
    endResetModel();
}

void Dictionary::Mark(qsizetype i)
{
    MarkLines({int(i)});
}

void Dictionary::MarkLines(const std::vector<int> &lines)
{
    MarkLines([&lines](const std::function<void(int)> &mark) {
        for (int line : lines)
            mark(line);
    });
}

void Dictionary::MarkLines(const std::function<void(const std::function<void(int line)> &mark)> &find)
{
    qsizetype first = m_lines.size();
    qsizetype last = -1;
    find([&](int line) {
        Q_ASSERT(line >= 0 && line < m_lines.size());
        if (m_marked[size_t(line)])
            return;
        m_marked[size_t(line)] = true;
        ++m_markedCount;
        first = std::min<qsizetype>(first, line);
        last = std::max<qsizetype>(last, line);
    });
    if (last >= 0)
        EmitMarkedChanged(first, last);
}

void Dictionary::UnmarkAll()
{
    if (m_markedCount == 0)
        return;
    const auto firstMarked = std::find(m_marked.begin(), m_marked.end(), true) - m_marked.begin();
    qsizetype lastMarked = qsizetype(m_marked.size()) - 1;
    while (!m_marked[size_t(lastMarked)])
        --lastMarked;
    std::fill(m_marked.begin(), m_marked.end(), false);
    m_markedCount = 0;
    EmitMarkedChanged(firstMarked, lastMarked);
}

void Dictionary::EmitMarkedChanged(qsizetype first, qsizetype last)
{
    emit dataChanged(index(int(first)), index(int(last)), {MarkedRole});
}
