#pragma once

// A test process that dies of a fault prints the test it was in and the faulting thread's stack
// before it ends as it would have, so that a crash seen once, on a loaded machine or in CI, leaves
// something to go on.
namespace CrashStack {

// Installs the fault handlers and the listener that keeps the running test's name. Called once by
// the test main after GoogleTest is initialised.
void install();

} // namespace CrashStack
