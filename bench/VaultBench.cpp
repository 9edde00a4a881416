#include "TovelCore/Vault/Vault.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A deterministic vault of `count` notes of about 2 KB each, spread over 20 folders, with
// frontmatter, links, tags, headings and lists.
void writeNotes(const QString &root, int count)
{
    quint32 seed = 12345;
    const auto next = [&seed]() { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    for (int folder = 0; folder < 20; ++folder)
        QDir(root).mkpath(QStringLiteral("Folder %1").arg(folder));
    for (int i = 0; i < count; ++i) {
        QString text = QStringLiteral("---\ntitle: Note %1\ntags: [alpha, beta%2]\ncreated: 2024-01-%3\n---\n")
                           .arg(i).arg(next() % 10).arg(1 + next() % 28, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("# Note %1\n\n").arg(i);
        while (text.size() < 2000) {
            text += QStringLiteral("Some prose about [[Note %1]] and #topic%2 with more words to read.\n")
                        .arg(next() % count).arg(next() % 50);
            text += QStringLiteral("- a list item with **bold** text\n");
        }
        QFile file(QStringLiteral("%1/Folder %2/Note %3.md").arg(root).arg(i % 20).arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
    }
}

} // namespace

// Loading a whole vault: listing, reading, decoding and splitting the frontmatter of every note.
static void BM_VaultLoadAllNotes(benchmark::State &state)
{
    QTemporaryDir dir;
    writeNotes(dir.path(), int(state.range(0)));
    const Vault vault(dir.path());
    for (auto _ : state) {
        const QList<TovelNote> notes = vault.loadAllNotes();
        benchmark::DoNotOptimize(notes.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VaultLoadAllNotes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
