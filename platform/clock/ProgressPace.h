#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <functional>

// Paces the progress a long job shows: its label and bar repainted, and the event loop run, a
// few times a second rather than for every row, whose repaint and event loop would cost more
// than the row's own work. Measured on the real steady clock.
class ProgressPace
{
public:
    // Milliseconds since some fixed start (tests give their own).
    using Clock = std::function<qint64()>;

    explicit ProgressPace(int intervalMs = 200, Clock clock = {});

    // True when step `done` of `count` is to be shown: the first step asked about, the last
    // (done >= count), and a step at least intervalMs after the last one shown.
    bool due(int done, int count);

private:
    qint64 now() const;

    int m_intervalMs;
    Clock m_clock;
    QElapsedTimer m_timer;
    qint64 m_lastShown = -1;
};
