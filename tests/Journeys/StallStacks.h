#pragma once

// What the window's thread was running while it did not answer: while a watch is on, a watcher
// thread samples the window's thread's stack whenever it has gone a while without a tick, so that
// a stall seen once on a loaded machine names its cause instead of only its length.

#include <QtGlobal>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class StallStacks
{
public:
    // Samples once the window's thread has been silent for `silentMs`, and every `silentMs` after.
    explicit StallStacks(int silentMs = 50);
    ~StallStacks();
    StallStacks(const StallStacks &) = delete;
    StallStacks &operator=(const StallStacks &) = delete;

    // Called by the window's thread each time it answers.
    void tick();
    // Ends the watch; the samples are read after it.
    void stop();
    // The samples of the longest silence, innermost frame first, demangled; empty when no silence
    // lasted `silentMs`.
    std::string longestSilence() const;

private:
    struct Sample {
        std::vector<void *> frames;
    };
    void watch();

    const int m_silentMs;
    std::atomic<qint64> m_lastTickUs;
    std::atomic<bool> m_stop{false};
    // Written by the watcher only, read after it has stopped.
    qint64 m_longestUs = 0;
    std::vector<Sample> m_longest;
    std::vector<Sample> m_current;
    qint64 m_currentSince = -1;
    unsigned long m_windowThread;
    std::thread m_watcher;
};
