#include "Clock.h"
#include "UnityId.h"

#include <QRegularExpression>

#include <chrono>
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

QDateTime now()
{
    std::lock_guard lock(KESTRUM_UNITY_ID::stateMutex());
    const KESTRUM_UNITY_ID::State &s = KESTRUM_UNITY_ID::state();
    if (!s.anchor.isValid())
        return QDateTime::currentDateTime();
    return s.moving ? s.anchor.addMSecs(KESTRUM_UNITY_ID::steadyNowMs() - s.steadyMs) : s.anchor;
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
