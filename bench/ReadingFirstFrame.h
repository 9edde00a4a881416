#pragma once

#include "Tovel/Reading/ReadingView.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <memory>

// The view of the note, shown, and its first frame painted. The view is handed back to be deleted
// after the clock stops: deleting it is no part of showing a note, and here it would also pay for
// the show's posted requests (one per widget shown), which the application's event loop has
// delivered long before a view is closed, while each deleted widget has Qt search the whole queue.
std::unique_ptr<ReadingView> showReadingFirstFrame(VaultStore &store, const TovelNote &note);

// The reference: Qt's text browser showing `text` to its first frame, as Markdown or as written.
void measureReferenceFirstFrame(benchmark::State &state, const QString &text, bool asMarkdown);
