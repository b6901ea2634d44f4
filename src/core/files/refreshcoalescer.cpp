#include "core/files/refreshcoalescer.h"

#include <algorithm>

namespace files {

void RefreshCoalescer::noteChange(qint64 now)
{
    if (!m_firstUnread)
        m_firstUnread = now;
}

std::optional<qint64> RefreshCoalescer::dueAt() const
{
    if (!m_firstUnread || m_reading || m_holds > 0)
        return std::nullopt;
    // After a run the changes are read at once: the run's own refreshes came just before.
    qint64 due = m_releasedAt ? *m_releasedAt : *m_firstUnread + SettleMs;
    if (m_lastStart)
        due = std::max(due, *m_lastStart + MinGapMs);
    return due;
}

void RefreshCoalescer::readStarted(qint64 now)
{
    m_firstUnread.reset();
    m_releasedAt.reset();
    m_lastStart = now;
    m_reading = true;
}

void RefreshCoalescer::readFinished()
{
    m_reading = false;
}

void RefreshCoalescer::hold()
{
    ++m_holds;
}

void RefreshCoalescer::release(qint64 now)
{
    if (m_holds == 0)
        return;
    if (--m_holds == 0 && m_firstUnread) {
        m_releasedAt = now;
        // The gap to the last read counts from the release: the run's reads were its own.
        m_lastStart.reset();
    }
}

void RefreshCoalescer::reset()
{
    m_firstUnread.reset();
    m_releasedAt.reset();
}

} // namespace files
