#pragma once

#include <QtGlobal>

#include <array>
#include <functional>

// The steps of a read, in order.
// Checking: every piece read once more at the end, to find it as the first passes read it.
enum class ReadStep { Counting, Sizing, Reading, Grouping, Checking };

// Turns the steps of a read, each only as far through its own work as it counts (0 to 1, from
// its bytes, lines or keys), into one bar that follows the time. What the steps take differs
// from one machine and system to another, and from one moment to the next (whether the system
// has large pages to give), so the read measures it as it goes:
// - the first pass tells how fast the file is read and checked now: the passes after it are
//   expected to take a multiple of it;
// - sizing the store tells how fast the system gives fresh memory now, and how much a small
//   load's steps cost beyond their share of the work: the steps after it are scaled by how much
//   it took against its own guess;
// - the second pass tells how far those multiples are off here: the steps after it are scaled
//   by how much it took against its own guess, too.
// Each step's own pace corrects the guess for the rest of it. The bar never goes back and
// reaches 1 only when the last step is done.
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

    // What a step is expected to take, in nanoseconds, after a first pass of `firstPass` and a
    // sizing of `sizing` on `threads` threads, the second pass having taken `readingPace` times
    // its guess (for tests: a load that takes just that follows the time).
    static double Expected(ReadStep step, double firstPass, double sizing, int threads, double readingPace = 1);
    // How far sizing's and the second pass's paces carry to the steps after them: taking p times
    // its guess, a step has the later ones expected to take p to this power times theirs.
    static constexpr double SizingCarried = 0.45;
    static constexpr double PaceCarried = 0.5;

private:
    static constexpr size_t Steps = 5;
    qint64 Now() const;
    // What `step` is now expected to take, from what the steps before it took, with the second
    // pass taking `readingPace` times its guess.
    double Expected(size_t step, double readingPace) const;

    std::function<qint64()> m_now;
    qint64 m_origin = 0;
    int m_threads = 1;
    size_t m_step = 0;
    qint64 m_stepStart = 0;
    double m_firstPass = 0; // nanoseconds the first pass took, or is taking as far as it has got
    double m_sizing = -1; // nanoseconds sizing took, or is taking; -1 before it starts
    double m_pace = 1; // how much longer than its guess the second pass took, once it is over
    double m_at = 0;
    bool m_only = false; // the step under way is all that is left
    double m_shownAt = 0; // when m_at was last worked out
};
