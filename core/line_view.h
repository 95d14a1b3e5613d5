#pragma once

#include "core/narrow_code.h"

#include <QString>
#include <QStringView>

#include <algorithm>

// One line of the store as it is kept: one byte a character (NarrowCode), or UTF-16 for a line
// the code page cannot hold. Reads like a QStringView of the line's characters.
class LineView
{
public:
    LineView() = default;
    LineView(QStringView units) : m_units(units.data()), m_size(units.size()) { }
    static LineView Narrow(const char *bytes, qsizetype size)
    {
        LineView line;
        line.m_bytes = reinterpret_cast<const uchar *>(bytes);
        line.m_size = size;
        return line;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool IsNarrow() const { return m_bytes != nullptr; }
    // The bytes of a narrow line, the units of a wide one.
    const uchar *Bytes() const { return m_bytes; }
    QStringView Units() const { return QStringView(m_units, m_size); }

    QChar operator[](qsizetype i) const
    {
        return QChar(m_bytes ? ::Narrow().Unit(m_bytes[i]) : m_units[i].unicode());
    }
    LineView first(qsizetype n) const
    {
        LineView line = *this;
        line.m_size = n;
        return line;
    }

    // Calls f(unit) for every UTF-16 unit in order while it returns true; false when it stopped.
    template <typename F> bool AllUnits(F f) const
    {
        if (m_bytes) {
            const char16_t *units = ::Narrow().Units();
            for (qsizetype i = 0; i < m_size; ++i) {
                if (!f(units[m_bytes[i]]))
                    return false;
            }
        } else {
            for (qsizetype i = 0; i < m_size; ++i) {
                if (!f(m_units[i].unicode()))
                    return false;
            }
        }
        return true;
    }

    void AppendTo(QString &text) const
    {
        if (!m_bytes) {
            text.append(m_units, m_size);
            return;
        }
        const qsizetype at = text.size();
        text.resize(at + m_size);
        QChar *out = text.data() + at;
        const char16_t *units = ::Narrow().Units();
        for (qsizetype i = 0; i < m_size; ++i)
            out[i] = QChar(units[m_bytes[i]]);
    }
    QString toString() const
    {
        QString text;
        AppendTo(text);
        return text;
    }

    class const_iterator
    {
    public:
        using value_type = QChar;
        using difference_type = qsizetype;
        QChar operator*() const { return (*m_line)[m_at]; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        friend class LineView;
        const_iterator(const LineView *line, qsizetype at) : m_line(line), m_at(at) { }
        const LineView *m_line = nullptr;
        qsizetype m_at = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    friend bool operator==(const LineView &a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        if (!a.m_bytes)
            return a.Units() == b;
        for (qsizetype i = 0; i < a.m_size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

private:
    const uchar *m_bytes = nullptr;
    const QChar *m_units = nullptr;
    qsizetype m_size = 0;
};

// CompareWords (words.h) over lines as the store keeps them.
int CompareWords(LineView a, LineView b);
