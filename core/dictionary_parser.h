#pragma once

#include "dictionary_file.h"
#include "line_store.h"
#include "signature.h"

#include <QByteArrayView>

// Turns the bytes of a dictionary file, fed piece by piece, into a line store, checking every
// byte as it goes, so the first invalid byte stops the work at once. No platform calls: the
// caller reads the file.
class DictionaryParser
{
public:
    // Without `keepLines` the bytes are only checked, and nothing grows with the file.
    explicit DictionaryParser(bool keepLines) : m_keepLines(keepLines) { }

    // False when this system cannot decode Windows-1251.
    static bool CanDecode();

    // Sizes the store for about this many lines and units of text, before the first Feed.
    void Reserve(qint64 lines, qint64 units);

    // False once the data is known to be invalid or a Ctrl-Z has ended it.
    bool WantsMore() const { return m_problem == FileProblem::None && !m_ended; }

    void Feed(QByteArrayView bytes);
    // The data has ended: the store when it was valid, else where it went wrong. `keepGoing`
    // is told now and then how much of finishing the store is done (0 to 1); false stops it
    // (Cancelled).
    DictionaryFile Finish(const std::function<bool(double done)> &keepGoing = {});

private:
    template <bool KeepLines> void Scan(QByteArrayView bytes);
    void Fail(QByteArrayView bytes, qsizetype at);
    void FailAtPendingCr(QByteArrayView next);
    void EndLine(qsizetype length);

    const bool m_keepLines;
    LineStoreBuilder m_builder;
    SignatureBuilder m_signature; // of the unfinished line
    qsizetype m_written = 0; // units of the unfinished line
    qint64 m_offset = 0; // of the next byte fed
    qint64 m_line = 1; // the unfinished line's number
    int m_previous = -1; // the last byte fed
    int m_beforeCr = -1; // the byte before a pending CR
    bool m_crPending = false; // the last byte fed was a CR: the next one must be LF
    bool m_ended = false;
    FileProblem m_problem = FileProblem::None;
    InvalidByte m_invalid;
};
