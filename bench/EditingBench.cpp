#include "TovelCore/Editing/BlockFormatCommand.h"

#include <benchmark/benchmark.h>

namespace {

// A note of about `bytes` UTF-16 units with headings, lists, quotes, code and prose.
QString makeNote(qsizetype bytes)
{
    QString note;
    int section = 0;
    while (note.size() < bytes) {
        ++section;
        note += QStringLiteral("## Section %1\n\nSome prose with **bold**, *italic* and a [[Link]] here.\n"
                               "Another line of the same paragraph.\n\n- item one\n- item two\n  - nested\n\n"
                               "> a quoted line\n\n```\ncode %1\n```\n\n1. first\n2. second\n\n")
                    .arg(section);
    }
    return note;
}

// Setting a heading in the middle of a note parses the whole note; the parse cache keeps repeated
// calls on the same text cheap, as at every selection change.
void BM_BlockFormatApply(benchmark::State &state)
{
    const QString note = makeNote(state.range(0));
    const TextRange caret(note.size() / 2, 0);
    BlockFormatCommand::apply(BlockFormat::heading2, note, caret); // fills the parse cache
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockFormatCommand::apply(BlockFormat::heading2, note, caret));
    state.SetBytesProcessed(state.iterations() * note.size() * 2);
}
BENCHMARK(BM_BlockFormatApply)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

// The first call on a changed text: the parse itself, as after every keystroke.
void BM_BlockFormatApplyChangedText(benchmark::State &state)
{
    QString note = makeNote(state.range(0));
    const TextRange caret(note.size() / 2, 0);
    int edit = 0;
    for (auto _ : state) {
        note[0] = QChar(u'a' + (edit++ % 26));
        benchmark::DoNotOptimize(BlockFormatCommand::apply(BlockFormat::heading2, note, caret));
    }
}
BENCHMARK(BM_BlockFormatApplyChangedText)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_BlockFormatCurrentFormat(benchmark::State &state)
{
    const QString note = makeNote(state.range(0));
    const TextRange caret(note.size() / 2, 0);
    BlockFormatCommand::currentFormat(note, caret); // fills the parse cache
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockFormatCommand::currentFormat(note, caret));
}
BENCHMARK(BM_BlockFormatCurrentFormat)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace
