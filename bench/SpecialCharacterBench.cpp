#include "Shared/SpecialCharacterKit/SpecialCharacterStore.h"
#include "Shared/SpecialCharacterKit/SpecialCharacterText.h"
#include "TovelCore/Support/Preferences.h"

#include <QSet>
#include <benchmark/benchmark.h>

namespace {

// A user set of 10,000 ideographs, stored as the preferences would hold it.
QByteArray storedLargeSet()
{
    SpecialCharacterSet set{QStringLiteral("user.BENCH"), QStringLiteral("Large"), {}, {}};
    for (char32_t cp = 0x4E00; cp < 0x4E00 + 10000; ++cp)
        set.characters.append(QString::fromUcs4(&cp, 1));
    return SpecialCharacterSet::encodeList({set});
}

// 100 KB of pasted text: prose with accents written both ways, ideographs the set holds and some
// it lacks, emoji and line breaks.
QString pastedText()
{
    QString text;
    char32_t next = 0x4E00 + 9000;
    while (text.size() < 50 * 1024) {
        text += QStringLiteral("Some prose, caf\u00E9 and cafe\u0301, na\u00EFve \U0001F600\r\n");
        for (int i = 0; i < 8; ++i, ++next)
            text += QString::fromUcs4(&next, 1);
        if (next > 0x4E00 + 12000)
            next = 0x4E00 + 9000;
    }
    return text;
}

} // namespace

// Pasting a long text into a large set: the duplicate checks must stay linear.
static void BM_SpecialCharacterAddCharacters(benchmark::State &state)
{
    const QByteArray stored = storedLargeSet();
    const QString text = pastedText();
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Preferences defaults{QString()};
        defaults.setValue(SpecialCharacterStore::userSetsKey, stored);
        SpecialCharacterStore store(defaults);
        state.ResumeTiming();
        added = store.addCharacters(text, QStringLiteral("user.BENCH"));
        benchmark::DoNotOptimize(added);
    }
    state.counters["added"] = added;
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_SpecialCharacterAddCharacters)->Unit(benchmark::kMillisecond);

// The reference: splitting the same text into characters and hashing their canonical forms, the
// least any duplicate check has to do.
static void BM_SpecialCharacterSplitAndHashReference(benchmark::State &state)
{
    const QString text = pastedText();
    for (auto _ : state) {
        QSet<QString> keys;
        for (const QString &character : SpecialCharacterText::graphemes(text))
            keys.insert(SpecialCharacterText::key(character));
        benchmark::DoNotOptimize(keys.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_SpecialCharacterSplitAndHashReference)->Unit(benchmark::kMillisecond);
