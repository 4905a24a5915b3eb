/*
 * Decides which steps of a job to show by the time since the last one shown.
 */
#include "ProgressPace.h"

#include <utility>

ProgressPace::ProgressPace(int intervalMs, Clock clock)
    : m_intervalMs(intervalMs)
    , m_clock(std::move(clock))
{
    if (!m_clock)
        m_timer.start();
}

qint64 ProgressPace::now() const
{
    return m_clock ? m_clock() : m_timer.elapsed();
}

bool ProgressPace::due(int done, int count)
{
    const qint64 at = now();
    // A negative m_lastShown means nothing was shown yet, so the first step passes.
    if (m_lastShown >= 0 && done < count && at - m_lastShown < m_intervalMs)
        return false;
    m_lastShown = at;
    return true;
}
