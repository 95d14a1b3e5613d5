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

bool IsPass(size_t step)
{
    return step == size_t(ReadStep::Counting) || step == size_t(ReadStep::Reading);
}

} // namespace

LoadProgress::LoadProgress(int threads, std::function<qint64()> now)
    : m_now(now ? std::move(now) : std::function<qint64()>(SteadyNow))
{
    // Two threads take a little more than half the time of one; past a few, the memory's pace
    // rather than the threads' decides.
    m_split = threads > 1 ? 0.9 * std::min(threads, MostSplit) : 1;
    m_origin = m_now();
    m_stepStart = m_origin;
}

double LoadProgress::Weight(ReadStep step)
{
    switch (step) {
    case ReadStep::Counting:
        return 1;
    case ReadStep::Sizing:
        return 15;
    case ReadStep::Reading:
        return 10;
    case ReadStep::Grouping:
        return 10;
    case ReadStep::Checking:
        return 3;
    }
    return 1;
}

qint64 LoadProgress::Now() const
{
    return m_now() - m_origin;
}

double LoadProgress::Expected(size_t step) const
{
    const double split = step == size_t(ReadStep::Counting) ? 1 : m_split;
    return Weight(ReadStep(step)) * m_firstPass / split * m_pace;
}

void LoadProgress::Start(ReadStep step)
{
    const size_t next = size_t(step);
    if (next <= m_step) {
        if (next == m_step && m_step == 0)
            m_stepStart = Now();
        return;
    }
    const double took = double(Now() - m_stepStart);
    if (m_step == size_t(ReadStep::Counting))
        m_firstPass = std::max(took, 1.0);
    else if (const double expected = Expected(m_step); IsPass(m_step) && expected > 0)
        m_pace = took / (expected / m_pace); // against the first pass's pace alone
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
    if (m_step == size_t(ReadStep::Counting)) {
        // Nothing is known of the machine until the first pass has counted something.
        if (d <= 0)
            return m_at;
        m_firstPass = took / d;
        left = m_firstPass - took;
        for (size_t s = after; s < Steps; ++s)
            left += Expected(s);
    } else {
        // The step's time: at its own pace as far as it has got, trusted quickly (a few hundredths
        // of the work already tell the pace), and as expected for the rest.
        const double expected = Expected(m_step);
        const double trust = std::sqrt(d);
        const double total
            = d > 0 ? std::max(took, trust * took / d + (1 - trust) * expected) : std::max(took, expected);
        left = (1 - d) * total;
        // The steps ahead at the pace a pass over the file shows, the more so the further it has
        // got. Sizing the store waits on the system for fresh memory, which tells nothing of
        // the steps after it.
        const double pace = IsPass(m_step) && expected > 0 ? (1 - d) + d * total / expected : 1;
        for (size_t s = after; s < Steps; ++s)
            left += Expected(s) * pace;
    }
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
