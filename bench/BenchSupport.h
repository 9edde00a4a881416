#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QList>
#include <QString>
#include <benchmark/benchmark.h>

// What every benchmark shares: generated vaults, kept between runs, and peak-memory reporting.
namespace BenchSupport {

// The folder of a generated vault of `noteCount` notes (seed 42), made on first use and kept under
// build-bench/vaults so that later runs skip the generation.
QString vault(int noteCount);
// The same with `folderCount` folders, as deeply filed real vaults have.
QString vault(int noteCount, int folderCount);
// Every note of that vault, loaded once per size and kept for the rest of the run.
const QList<TovelNote> &loadedNotes(int noteCount);

// A note of `lines` lines of prose, headings, list items and long paragraphs that wrap, with bold,
// code, a wikilink and a tag in them: the editor benchmarks' common text.
QString longNote(int lines);
// A vault folder given on the command line ("--vault=DIR"): the benchmarks that take one run on
// it instead of their generated vault.
void setVaultFolder(const QString &folder);
// That folder when one was given, else the generated vault of `noteCount` notes.
QString benchVault(int noteCount);
// That folder's notes when one was given, else the generated vault of `noteCount` notes.
const QList<TovelNote> &benchNotes(int noteCount);
// What the figures were measured on, for the benchmark's label.
QString benchNotesLabel(int noteCount);

// Resets the process's peak resident set, so that the next reading covers one benchmark only.
void resetPeakMemory();
// The peak resident set since the last reset, in bytes.
qint64 peakMemoryBytes();
// The resident set now, in bytes (not the peak, which earlier benchmarks have raised already).
qint64 residentMemoryBytes();
// Adds the "peak_rss_MB" counter to `state`.
void reportPeakMemory(benchmark::State &state);

} // namespace BenchSupport
