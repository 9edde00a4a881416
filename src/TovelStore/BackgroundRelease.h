#pragma once

#include "TovelCore/Support/Executor.h"

#include <utility>

// Drops `value` on a background thread. Freeing a note set or an index of 10,000 notes takes
// longer than a frame, and its pieces, made by the background that built them, would otherwise
// be handed back one by one on the main thread. The value must not be used by anyone else
// afterwards (copies of shared data are fine: only the last reference frees).
template <typename T>
void releaseInBackground(Executor *executor, T value)
{
    if (!executor)
        return;
    executor->runInBackground([value = std::move(value)]() mutable {
        // Freed while the job runs, not whenever the executor gets to destroying the job.
        [[maybe_unused]] const T released = std::move(value);
    });
}
