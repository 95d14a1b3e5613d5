#pragma once

#include <QtGlobal>

#include <array>
#include <functional>

// The steps of a read, in order.
// Checking: every piece read once more at the end, to find it as the first passes read it.
enum class ReadStep { Counting, Sizing, Reading, Grouping, Checking };

// Turns the steps of a read, each only as far through its own work as it counts (0 to 1, from
// its bytes, lines or keys), into one bar that follows the time. What a step will take is not
// known ahead on this machine and system: the first pass over the file is timed as it goes, and
// the steps after it are taken to cost a multiple of it (the machine reads, stores and groups
// at about the pace it counts), then each step's own pace corrects the guess for the rest.
// The bar never goes back and reaches 1 only when the last step is done.
class LoadProgress
{
public:
    // `now`: nanoseconds on a steady clock; for tests. A clock of its own when empty.
    explicit LoadProgress(int threads, std::function<qint64()> now = {});

    // `step` starts now; the steps before it are done.
    void Start(ReadStep step);
    // Only `step` is left to do, from now (a whole file checked once more, alone): the bar goes
    // on from where it stands and is full at the step's end.
    void Only(ReadStep step);
    // The bar (0 to 1) when the step under way is `done` (0 to 1) through its work.
    double At(double done);
    double Shown() const { return m_at; }

    // A step's time as a multiple of the first pass's, on one thread; the steps that split over
    // threads take it divided among them.
    static double Weight(ReadStep step);
    static constexpr int MostSplit = 6;

private:
    static constexpr size_t Steps = 5;
    qint64 Now() const;
    // What `step` is expected to take, from the first pass's time and the paces so far.
    double Expected(size_t step) const;

    std::function<qint64()> m_now;
    qint64 m_origin = 0;
    double m_split = 1; // how many threads' worth the split steps get
    size_t m_step = 0;
    qint64 m_stepStart = 0;
    double m_firstPass = 0; // nanoseconds the first pass took, or is taking as far as it has got
    double m_pace = 1; // how much longer than expected the steps have been taking
    double m_at = 0;
    bool m_only = false; // the step under way is all that is left
    double m_shownAt = 0; // when m_at was last worked out
};
