#include "core/read_progress.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {

qint64 SteadyNow()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

// How many threads' worth the steps that split over threads get: two take a little more than
// half the time of one; past a few, the memory's pace rather than the threads' decides.
double Split(int threads)
{
    return threads > 1 ? 0.9 * std::min(threads, 6) : 1;
}

// The steps' times as multiples of the first pass's on one thread. Found over 64 loads of 1.6 and
// 15 million lines, generated and repeated, on Linux and under wine, after other loads in the
// process as the benchmark has them, at two times of the day (fresh memory coming fast, and
// slow). They only put together what the run measures: its own paces do the rest.
constexpr double SizingPerFirstPass = 3.8;
constexpr double ReadingPerFirstPass = 7.0;
constexpr double GroupingPerFirstPass = 6.3;
constexpr double CheckingPerFirstPass = 0.2;

} // namespace

LoadProgress::LoadProgress(int threads, std::function<qint64()> now)
    : m_now(now ? std::move(now) : std::function<qint64()>(SteadyNow)),
      m_threads(threads)
{
    m_origin = m_now();
    m_stepStart = m_origin;
}

double LoadProgress::Expected(ReadStep step, double firstPass, double sizing, int threads, double readingPace)
{
    const double onThreads = firstPass / Split(threads);
    const double sizingGuess = SizingPerFirstPass * onThreads;
    // How far sizing was from its guess, as far as it carries (1 where no store was sized).
    const double sized = sizing > 0 && sizingGuess > 0 ? std::pow(sizing / sizingGuess, SizingCarried) : 1;
    const double paced = onThreads * sized * std::pow(readingPace, PaceCarried);
    switch (step) {
    case ReadStep::Counting:
        return firstPass;
    case ReadStep::Sizing:
        return sizingGuess;
    case ReadStep::Reading:
        return ReadingPerFirstPass * onThreads * sized;
    case ReadStep::Grouping:
        return GroupingPerFirstPass * paced;
    case ReadStep::Checking:
        return CheckingPerFirstPass * paced;
    }
    return firstPass;
}

qint64 LoadProgress::Now() const
{
    return m_now() - m_origin;
}

double LoadProgress::Expected(size_t step, double readingPace) const
{
    const double sizing
        = m_sizing >= 0 ? m_sizing : Expected(ReadStep::Sizing, m_firstPass, 0, m_threads);
    return Expected(ReadStep(step), m_firstPass, sizing, m_threads, readingPace);
}

void LoadProgress::Start(ReadStep step)
{
    const size_t next = size_t(step);
    if (next <= m_step) {
        if (next == m_step && m_step == 0)
            m_stepStart = Now();
        return;
    }
    const double took = std::max(double(Now() - m_stepStart), 1.0);
    switch (ReadStep(m_step)) {
    case ReadStep::Counting:
        m_firstPass = took;
        break;
    case ReadStep::Sizing:
        m_sizing = took;
        break;
    case ReadStep::Reading:
        m_pace = took / Expected(m_step, 1);
        break;
    default:
        break;
    }
    if (m_step < size_t(ReadStep::Sizing) && next > size_t(ReadStep::Sizing))
        m_sizing = 0; // no store was sized
    m_step = next;
    m_stepStart = Now();
}

void LoadProgress::Only(ReadStep step)
{
    m_only = true;
    m_step = size_t(step);
    m_stepStart = Now();
}

double LoadProgress::At(double done)
{
    const double d = std::clamp(done, 0.0, 1.0);
    const double now = double(Now());
    const double took = now - double(m_stepStart);
    if ((m_only || m_step + 1 == Steps) && d >= 1)
        return m_at = 1;
    // The steps after this one, unless it is all that is left.
    const size_t after = m_only ? Steps : m_step + 1;
    double left = 0;
    double pace = m_pace;
    if (m_step == size_t(ReadStep::Counting)) {
        // Nothing is known of the machine until the first pass has counted something.
        if (d <= 0)
            return m_at;
        m_firstPass = took / d;
        left = m_firstPass - took;
    } else {
        // The step's time: at its own pace as far as it has got, trusted quickly (a few hundredths
        // of a pass already tell its pace), and as expected for the rest.
        const double expected = Expected(m_step, m_pace);
        const double trust = std::sqrt(d);
        const double total
            = d > 0 ? std::max(took, trust * took / d + (1 - trust) * expected) : std::max(took, expected);
        left = (1 - d) * total;
        // What the steps ahead are expected to take depends on what this one is taking: the
        // second pass's pace counts the more, the further it has got.
        if (m_step == size_t(ReadStep::Sizing))
            m_sizing = total;
        else if (m_step == size_t(ReadStep::Reading) && expected > 0)
            pace = std::pow(total / expected, d);
    }
    for (size_t s = after; s < Steps; ++s)
        left += Expected(s, pace);
    // At the time so far against that and the time left; where that falls behind what is
    // shown (a step slower than its guess), the bar moves on at half the pace of the whole load
    // as now expected, or slower where the rest of it is to fill the time left.
    const double since = now - m_shownAt;
    m_shownAt = now;
    if (now > 0) {
        const double onTime = now / (now + left);
        const double moved
            = m_at + std::min((1 - m_at) * since / std::max(left, 1.0), 0.5 * since / (now + left));
        // Never much faster than a bar true to the time could move (one that will be full at the
        // end moves a share of `since / now` at most): a step whose count of its work runs
        // ahead of its time (threads that end apart) does not rush the bar into a long wait.
        const double fastest = m_at + 1.5 * since / now;
        m_at = std::max(m_at, std::min({onTime >= m_at ? onTime : moved, fastest, 0.999}));
    }
    return m_at;
}
