#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The calendar date and time of day that the programs go by: every "today" and "now" of the
// code comes from here, so that a test, or a whole run, can stand on a date of its choosing.
// Elapsed time (timeouts, waits, durations) is measured on the real clocks, never here.
//
// KESTRUM_TODAY: when set, read once at the first call of the process. "yyyy-MM-dd" (that day
// at 12:00:00) or "yyyy-MM-ddThh:mm:ss", local time. The clock starts at that moment and then
// runs on with the real time, so durations still pass. A value of another form stops the
// program with a message. Used to run the programs or the test suite on a set date, e.g.
// KESTRUM_TODAY=2028-02-29 ctest.
//
// A server library loaded through automation holds its own copy of this code; that copy
// goes by the program's clock where the program exports it (the test build), else by
// KESTRUM_TODAY on its own.
namespace wallclock {

// The local date, time of day and both together by the clock in force.
QDate today();
QDateTime now();
QTime currentTime();

// The moment a KESTRUM_TODAY value names (local time); an invalid QDateTime when the text
// has neither form.
QDateTime parseMoment(const QString &text);

// Puts a clock in force for the life of the object (tests), and puts back the one before.
// Fixed: the clock stands at the moment. Moving: it starts at the moment and runs on with
// the real time.
class ScopedClock
{
public:
    enum Mode { Fixed, Moving };
    explicit ScopedClock(const QDateTime &moment, Mode mode = Fixed);
    explicit ScopedClock(const QDate &day, Mode mode = Fixed);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    QDateTime m_previousAnchor;
    qint64 m_previousSteadyMs;
    bool m_previousMoving;
};

} // namespace wallclock
