#include "TovelCore/Search/TitleRankingIndex.h"

#include "TovelCore/Support/LocalizedCompare.h"

#include <QHash>

#include <algorithm>
#include <numeric>

TitleRankingIndex::TitleRankingIndex(QList<NoteIndex::SearchEntry> entries) : m_entries(std::move(entries))
{
    const size_t count = size_t(m_entries.size());
    m_lowered.reserve(count);
    m_summaries.reserve(count);
    for (const NoteIndex::SearchEntry &entry : m_entries) {
        m_lowered.emplace_back(entry.title.toLower());
        m_summaries.push_back(characterSummary(m_lowered.back()));
    }

    // Collation keys sort in the collator's own order at a fraction of the cost of comparing the
    // titles pairwise; neighbours are then compared once to give equal titles one rank.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (const NoteIndex::SearchEntry &entry : m_entries)
        keys.push_back(LocalizedCompare::caseInsensitiveTextSortKey(entry.title));
    std::vector<qsizetype> order(count);
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    m_titleRanks.assign(count, 0);
    int rank = 0;
    for (size_t i = 1; i < count; ++i) {
        const qsizetype previous = order[i - 1];
        const qsizetype current = order[i];
        if (LocalizedCompare::caseInsensitiveTextCompare(m_entries[previous].title, m_entries[current].title) != 0)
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
