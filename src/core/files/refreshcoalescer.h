#pragma once

#include <QtGlobal>

#include <optional>

namespace files {

// Turns the change events of one watched folder into re-reads of it. Pure logic on
// times in milliseconds (any origin, never going back), so a table of events in and
// re-reads out can test it.
//
// A read falls due SettleMs after the first event that no read has covered yet, so a
// burst that comes within that time is one read; two reads start at least MinGapMs apart,
// so a folder that changes all the time is read at most about four times a second; and
// only one read runs at a time: events during a read make one more read after it.
// While held (one of the program's own runs goes on) nothing falls due; the release makes
// one read due at once when anything came meanwhile.
class RefreshCoalescer
{
public:
    static constexpr qint64 SettleMs = 40;
    static constexpr qint64 MinGapMs = 250;

    // Something changed at now.
    void noteChange(qint64 now);
    // When the next read should start; nothing when none is due.
    std::optional<qint64> dueAt() const;
    // A read starts at now: it covers every change noted so far.
    void readStarted(qint64 now);
    // The read that started last has ended (or was dropped).
    void readFinished();
    // Holds may nest; the last release lets a read fall due.
    void hold();
    void release(qint64 now);
    bool isHeld() const { return m_holds > 0; }
    bool isReading() const { return m_reading; }
    // Forgets every change noted: the folder was just read anyway (a new folder shown).
    void reset();

private:
    std::optional<qint64> m_firstUnread; // the first change no read covers
    std::optional<qint64> m_lastStart;
    std::optional<qint64> m_releasedAt; // the release that lets the waiting changes be read
    bool m_reading = false;
    int m_holds = 0;
};

} // namespace files
