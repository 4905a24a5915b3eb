#include "Clock.h"
#include "UnityId.h"

#include <QRegularExpression>

#include <chrono>
#include <dlfcn.h>
#include <mutex>

namespace wallclock {

namespace { namespace KESTRUM_UNITY_ID {

// The clock in force: the real one while the anchor is invalid, else one that stands at the
// anchor or runs on from it (from the steady clock's reading when it was set).
struct State
{
    QDateTime anchor;
    qint64 steadyMs = 0;
    bool moving = false;
};

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

State fromEnvironment()
{
    State state;
    const QString text = qEnvironmentVariable("KESTRUM_TODAY").trimmed();
    if (text.isEmpty())
        return state;
    state.anchor = parseMoment(text);
    if (!state.anchor.isValid())
        qFatal("KESTRUM_TODAY=%s: expected yyyy-MM-dd or yyyy-MM-ddThh:mm:ss", qPrintable(text));
    state.steadyMs = steadyNowMs();
    state.moving = true;
    return state;
}

std::mutex &stateMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Call with stateMutex() held.
State &state()
{
    static State current = fromEnvironment();
    return current;
}

} } // namespace KESTRUM_UNITY_ID

QDateTime parseMoment(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.capturedLength(4) ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                                           : QTime(12, 0);
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time);
}

} // namespace wallclock

// The clock in force as milliseconds since the epoch; false for the real clock. Exported so
// that the private copy of this code in a server library asks the program's clock (below).
extern "C" __attribute__((visibility("default"))) bool kestrum_wallclock_moment(qint64 *msecsSinceEpoch)
{
    std::lock_guard lock(wallclock::KESTRUM_UNITY_ID::stateMutex());
    const wallclock::KESTRUM_UNITY_ID::State &s = wallclock::KESTRUM_UNITY_ID::state();
    if (!s.anchor.isValid())
        return false;
    const QDateTime moment =
        s.moving ? s.anchor.addMSecs(wallclock::KESTRUM_UNITY_ID::steadyNowMs() - s.steadyMs) : s.anchor;
    *msecsSinceEpoch = moment.toMSecsSinceEpoch();
    return true;
}

namespace wallclock {

QDateTime now()
{
    // A server library loaded through automation links its own copy of this code, hidden in
    // it; it goes by the program's clock when the program exports one (its shared platform
    // libraries in the test build), else by its own.
    using Moment = bool (*)(qint64 *);
    static const Moment moment = [] {
        const auto found = reinterpret_cast<Moment>(dlsym(RTLD_DEFAULT, "kestrum_wallclock_moment"));
        return found ? found : &kestrum_wallclock_moment;
    }();
    qint64 ms = 0;
    return moment(&ms) ? QDateTime::fromMSecsSinceEpoch(ms) : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

QTime currentTime()
{
    return now().time();
}

ScopedClock::ScopedClock(const QDateTime &moment, Mode mode)
{
    std::lock_guard lock(KESTRUM_UNITY_ID::stateMutex());
    KESTRUM_UNITY_ID::State &s = KESTRUM_UNITY_ID::state();
    m_previousAnchor = s.anchor;
    m_previousSteadyMs = s.steadyMs;
    m_previousMoving = s.moving;
    s.anchor = moment.toLocalTime();
    s.steadyMs = KESTRUM_UNITY_ID::steadyNowMs();
    s.moving = mode == Moving;
}

ScopedClock::ScopedClock(const QDate &day, Mode mode)
    : ScopedClock(QDateTime(day, QTime(12, 0)), mode)
{
}

ScopedClock::~ScopedClock()
{
    std::lock_guard lock(KESTRUM_UNITY_ID::stateMutex());
    KESTRUM_UNITY_ID::State &s = KESTRUM_UNITY_ID::state();
    s.anchor = m_previousAnchor;
    s.steadyMs = m_previousSteadyMs;
    s.moving = m_previousMoving;
}

} // namespace wallclock
