#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace WritingAids {

// The wall time the user's own patterns may take over one whole analysis, however many pieces the
// note is analysed in: their cost has no bound of their own, and a note of thousands of
// paragraphs must not multiply it. An analysis that a newer one has made pointless learns so
// through `cancelled` and stops. One analysis uses it at a time, on one thread.
class PatternBudget {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::duration<double> perAnalysis{0.025};

    explicit PatternBudget(std::function<bool()> cancelled = {}) : m_cancelled(std::move(cancelled)) {}

    Clock::duration left() const { return m_left; }
    void spend(Clock::duration spent) { m_left -= spent; }
    bool isSpent() const { return m_left <= Clock::duration::zero(); }
    bool isCancelled() const { return m_cancelled && m_cancelled(); }

private:
    Clock::duration m_left = std::chrono::duration_cast<Clock::duration>(perAnalysis);
    std::function<bool()> m_cancelled;
};

} // namespace WritingAids
