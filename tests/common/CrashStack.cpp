#include "common/CrashStack.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace CrashStack {

namespace {

// Written by the listener, read by the handler: a fixed buffer, since a handler may not allocate.
char runningTest[512] = "(between tests)";

class RunningTestListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &info) override
    {
        std::snprintf(runningTest, sizeof runningTest, "%s.%s", info.test_suite_name(), info.name());
    }
    void OnTestEnd(const ::testing::TestInfo &) override { std::strcpy(runningTest, "(between tests)"); }
};

void writeText(const char *text) { (void)!::write(STDERR_FILENO, text, std::strlen(text)); }

void reportFault(int signal)
{
    writeText("\n*** ");
    writeText(strsignal(signal));
    writeText(" in ");
    writeText(runningTest);
    writeText("; the faulting thread's stack:\n");
    void *frames[96];
    const int depth = ::backtrace(frames, 96);
    ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    // Ends as the fault would have, so that the exit status and any core dump stay the same.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void install()
{
    // A stack overflow leaves no stack for the handler: the main thread's handler runs on its own.
    static char handlerStack[1 << 16];
    stack_t alternate{};
    alternate.ss_sp = handlerStack;
    alternate.ss_size = sizeof handlerStack;
    sigaltstack(&alternate, nullptr);
    // backtrace() loads its unwinder on first use; done here, not in the handler.
    void *warm[1];
    ::backtrace(warm, 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTestListener);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action {};
        action.sa_handler = reportFault;
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

} // namespace CrashStack
