/*
 * Records what a thread was doing during its longest silence. The thread that constructs the
 * object is the one watched: tick() stamps the time, and a second thread signals the watched one
 * whenever that stamp grows too old. The signal handler captures the stack in place and hands it
 * back through file-wide variables, so one watcher at a time can use them. The watcher fills the
 * result without a lock, so longestSilence() is to be read after stop() has joined it.
 */
#include "StallStacks.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>

namespace {

constexpr int sampleSignal = SIGUSR2;
constexpr int maxFrames = 64;

// The handler runs on the window's thread and hands its frames to the watcher through these.
void *handedFrames[maxFrames];
std::atomic<int> handedDepth{-1};

void recordStack(int)
{
    // The release store pairs with the watcher's acquire load, so a depth other than -1 means the
    // frames are already written.
    handedDepth.store(::backtrace(handedFrames, maxFrames), std::memory_order_release);
}

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "binary(mangled+0x12) [0x…]" → "demangled+0x12".
std::string readable(const char *symbol)
{
    // Only the text between the bracket and the plus is kept: "app(_Z3foov+0x12)" gives "foo()". A
    // symbol without a name, such as "app(+0x12)", comes back whole.
    const char *open = std::strchr(symbol, '(');
    const char *plus = open ? std::strchr(open, '+') : nullptr;
    if (!open || !plus || plus == open + 1)
        return symbol;
    const std::string mangled(open + 1, plus);
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Template-heavy names say little past their start.
    if (name.size() > 160)
        name = name.substr(0, 160) + "…";
    return name;
}

} // namespace

StallStacks::StallStacks(int silentMs)
    : m_silentMs(silentMs), m_lastTickUs(nowUs()), m_windowThread(pthread_self())
{
    void *warm[1];
    ::backtrace(warm, 1); // loads the unwinder here, not in the handler
    struct sigaction action {};
    action.sa_handler = recordStack;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(sampleSignal, &action, nullptr);
    m_watcher = std::thread([this] { watch(); });
}

StallStacks::~StallStacks() { stop(); }

void StallStacks::stop()
{
    if (!m_watcher.joinable())
        return;
    // The join comes before the default action is restored, because an unhandled SIGUSR2 ends the
    // process.
    m_stop = true;
    m_watcher.join();
    signal(sampleSignal, SIG_DFL);
}

void StallStacks::tick() { m_lastTickUs.store(nowUs(), std::memory_order_relaxed); }

void StallStacks::watch()
{
    qint64 lastSampleUs = 0;
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const qint64 last = m_lastTickUs.load(std::memory_order_relaxed);
        const qint64 now = nowUs();
        if (last != m_currentSince) {
            // The thread answered: the silence that ended is kept when it was the longest.
            if (!m_current.empty() && last - m_currentSince > m_longestUs) {
                m_longestUs = last - m_currentSince;
                m_longest = std::move(m_current);
            }
            m_current.clear();
            m_currentSince = last;
            lastSampleUs = 0;
        }
        // With a limit of 50 ms, a silence is sampled at about 50, 100 and 150 ms.
        if (now - last < m_silentMs * 1000 || now - lastSampleUs < m_silentMs * 1000)
            continue;
        handedDepth.store(-1, std::memory_order_relaxed);
        pthread_kill(pthread_t(m_windowThread), sampleSignal);
        // Waits at least 50 ms (200 × 250 µs) for the handler; without an answer the depth stays
        // -1 and no sample is kept.
        for (int wait = 0; wait < 200 && handedDepth.load(std::memory_order_acquire) < 0; ++wait)
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        const int depth = handedDepth.load(std::memory_order_acquire);
        if (depth > 0)
            m_current.push_back(Sample{std::vector<void *>(handedFrames, handedFrames + depth)});
        lastSampleUs = now;
    }
    // A silence still running at the stop counts up to now.
    if (!m_current.empty() && nowUs() - m_currentSince > m_longestUs)
        m_longest = std::move(m_current);
}

std::string StallStacks::longestSilence() const
{
    std::string text;
    int index = 0;
    for (const Sample &sample : m_longest) {
        text += "  sample " + std::to_string(++index) + ":\n";
        char **symbols = ::backtrace_symbols(sample.frames.data(), int(sample.frames.size()));
        // The first frames are the handler and the signal's trampoline.
        for (std::size_t i = 2; symbols && i < sample.frames.size(); ++i)
            text += "    " + readable(symbols[i]) + "\n";
        std::free(symbols);
    }
    return text;
}
