#pragma once

#include <QtGlobal>
#include <functional>

// Runs `body(i)` for every i in [0, count), spread over up to `maximumWorkers` threads (the
// caller's among them) and returns when every item is done. The threads are its own rather than a
// shared pool's, because callers may already be running on the pool. `body` must not throw and
// must touch only what belongs to its item.
void parallelFor(qsizetype count, int maximumWorkers, const std::function<void(qsizetype)> &body);
