#pragma once

#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Search/TextCharacters.h"

#include <QList>
#include <vector>

// Titles prepared once for ranking on every keystroke: each lower-cased into its characters, with
// a summary of which characters it holds and its place in title order. A title can only match a
// query holding a character it lacks, or more characters than it has, by not matching at all, so
// the summary turns most titles away before the ranking looks at them. Immutable once built; any
// thread may read it.
class TitleRankingIndex {
public:
    TitleRankingIndex() = default;
    explicit TitleRankingIndex(QList<NoteIndex::SearchEntry> entries);

    const QList<NoteIndex::SearchEntry> &entries() const { return m_entries; }
    const TextCharacters &loweredTitle(qsizetype i) const { return m_lowered[size_t(i)]; }
    // Equal for titles that compare equal in title order, otherwise ordered as they are.
    int titleRank(qsizetype i) const { return m_titleRanks[size_t(i)]; }
    // Whether the title may match a query with this summary and character count.
    bool mayMatch(qsizetype i, quint64 querySummary, qsizetype queryCount) const
    {
        return (m_summaries[size_t(i)] & querySummary) == querySummary && m_lowered[size_t(i)].count() >= queryCount;
    }

    // One bit per character the text holds (several characters may share a bit).
    static quint64 characterSummary(const TextCharacters &text);

private:
    QList<NoteIndex::SearchEntry> m_entries;
    std::vector<TextCharacters> m_lowered;
    std::vector<quint64> m_summaries;
    std::vector<int> m_titleRanks;
};
