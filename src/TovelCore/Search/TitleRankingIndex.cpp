#include "TovelCore/Search/TitleRankingIndex.h"

#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/ParallelFor.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// Below this many titles the threads cost more than they save.
constexpr qsizetype parallelKeysThreshold = 512;
constexpr int maximumKeyWorkers = 8;

} // namespace

TitleRankingIndex::TitleRankingIndex(QList<NoteIndex::SearchEntry> entries) : m_entries(std::move(entries))
{
    const size_t count = size_t(m_entries.size());
    m_lowered.reserve(count);
    m_summaries.reserve(count);
    for (const NoteIndex::SearchEntry &entry : std::as_const(m_entries)) {
        m_lowered.emplace_back(entry.title.toLower());
        m_summaries.push_back(characterSummary(m_lowered.back()));
    }

    // Collation keys sort in the collator's own order at a fraction of the cost of comparing the
    // titles pairwise; neighbours are then compared once to give equal titles one rank.
    // Each key is made apart, so a large vault's are made on several threads.
    std::vector<std::optional<QCollatorSortKey>> keys(count);
    const auto makeKey = [&](qsizetype i) {
        // Read through a const list: from several threads, nothing may detach it.
        keys[size_t(i)].emplace(LocalizedCompare::caseInsensitiveTextSortKey(std::as_const(m_entries)[i].title));
    };
    if (m_entries.size() >= parallelKeysThreshold) {
        parallelFor(m_entries.size(), maximumKeyWorkers, makeKey);
    } else {
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            makeKey(i);
    }
    std::vector<qsizetype> order(count);
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)]->compare(*keys[size_t(b)]) < 0; });
    m_titleRanks.assign(count, 0);
    int rank = 0;
    for (size_t i = 1; i < count; ++i) {
        const qsizetype previous = order[i - 1];
        const qsizetype current = order[i];
        // Keys that differ order their titles; equal keys leave it to the collator itself.
        if (keys[size_t(previous)]->compare(*keys[size_t(current)]) != 0 ||
            LocalizedCompare::caseInsensitiveTextCompare(std::as_const(m_entries)[previous].title,
                                                        std::as_const(m_entries)[current].title) != 0)
            ++rank;
        m_titleRanks[size_t(current)] = rank;
    }
}

quint64 TitleRankingIndex::characterSummary(const TextCharacters &text)
{
    quint64 summary = 0;
    if (text.isSimple()) {
        for (QChar c : text.text())
            summary |= quint64(1) << (c.unicode() % 64);
        return summary;
    }
    for (qsizetype i = 0; i < text.count(); ++i) {
        const QStringView character = text.at(i);
        const unsigned bit = character.size() == 1 ? character.front().unicode() % 64 : qHash(character) % 64;
        summary |= quint64(1) << bit;
    }
    return summary;
}
