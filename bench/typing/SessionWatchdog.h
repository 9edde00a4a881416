#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// Watches the window's thread for stalls: a fast timer on that thread notes how long each of its
// ticks came after the one before. A tick that comes late means the event loop was held by work
// on the thread for that long, and nothing the person did could be answered meanwhile. Each late
// tick is charged to the step of the session that was running, with the thread's own processor
// time within the gap (wall time also counts the waits for a core on a loaded machine).
class SessionWatchdog : public QObject {
public:
    struct Stall {
        QString step;
        double wallMs = 0;
        double cpuMs = 0;
        // When the stall ended, in seconds of CLOCK_MONOTONIC: perf's clock under `-k CLOCK_MONOTONIC`,
        // so that a stall can be found in a profile.
        double endedAt = 0;
    };

    // Gaps longer than `stallMs` are kept as stalls.
    explicit SessionWatchdog(double stallMs, int tickMs = 5);

    // Starts watching (or goes on), charging what follows to `step`.
    void setStep(const QString &step);
    // Stops watching; a gap still open is closed first.
    void stop();

    const QList<Stall> &stalls() const { return m_stalls; }
    // The longest gap seen, stall or not, and the thread's processor time in the busiest gap.
    double longestWallMs() const { return m_longestWallMs; }
    double longestCpuMs() const { return m_longestCpuMs; }

    static double threadCpuMs();

private:
    void tick();

    double m_stallMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    double m_lastCpuMs = 0;
    QString m_step;
    QList<Stall> m_stalls;
    double m_longestWallMs = 0;
    double m_longestCpuMs = 0;
};
