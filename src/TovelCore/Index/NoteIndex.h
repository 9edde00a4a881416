#pragma once

#include "TovelCore/Markdown/TovelParser.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct TovelNote;
class TitleRankingIndex;
namespace SearchRanking {
enum class Order;
struct Hit;
} // namespace SearchRanking

// The in-memory index of a vault's notes: titles, aliases, outgoing links, backlinks and tags.
// Built whole from the loaded notes and never changed afterwards; any thread may read it.
// Maps keyed by a lower-cased text hold only lower-cased keys.
class NoteIndex {
public:
    // What title ranking works on: one per note.
    struct SearchEntry {
        QString id;
        QString title;
        QString folder; // the id without its last component; empty at the vault root
        std::optional<QDateTime> modified;
        bool operator==(const SearchEntry &) const = default;
    };

    NoteIndex() = default;
    explicit NoteIndex(const QList<TovelNote> &notes);
    // The index of no notes: no vault, or not built yet.
    static const NoteIndex &empty();

    const QStringList &titles() const { return m_titles; }
    const QList<SearchEntry> &entries() const { return m_entries; }
    const QHash<QString, QString> &idByLowercasedTitle() const { return m_idByLowercasedTitle; }
    const QHash<QString, QStringList> &idsByLowercasedTitle() const { return m_idsByLowercasedTitle; }
    const QHash<QString, QString> &idByLowercasedAlias() const { return m_idByLowercasedAlias; }
    const QHash<QString, QList<TovelParser::LinkNode>> &outgoingLinks() const { return m_outgoingLinks; }
    const QHash<QString, QStringList> &backlinkIdsByLowercasedTitle() const { return m_backlinkIdsByLowercasedTitle; }
    const QHash<QString, int> &linkDegreeByLowercasedTitle() const { return m_linkDegreeByLowercasedTitle; }
    const QHash<QString, QStringList> &tagsByNoteId() const { return m_tagsByNoteId; }
    const QHash<QString, int> &tagCounts() const { return m_tagCounts; }
    const QHash<QString, QString> &tagDisplayNames() const { return m_tagDisplayNames; }
    // Lower-cased titles that more than one note shares.
    QSet<QString> ambiguousTitles() const;

    // The note a link target names: a path from the vault root, else a title (the candidate
    // nearest the linking note when several share it), else an alias.
    std::optional<QString> noteId(const QString &target, const std::optional<QString> &from = std::nullopt) const;
    // Notes linking to the title, each once, in index order.
    QStringList backlinkIds(const QString &title) const;
    QStringList allNoteIds(const QString &title) const;
    // Ids of `notes` that mention the title in plain text without linking to it; their links are
    // read from their text as given, so that a note newer than this index is judged as it is now.
    QStringList unlinkedMentionIds(const QString &title, const QList<TovelNote> &notes) const;
    // Ranked title hits for the quick switcher (best match first unless `order` says otherwise).
    QList<SearchRanking::Hit> search(const QString &query, int limit = 50) const;
    QList<SearchRanking::Hit> search(const QString &query, int limit, SearchRanking::Order order,
                                     const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    // Titles for wiki-link completion, best first, as stored.
    QStringList fuzzyMatch(const QString &query, int limit = 20) const;
    // The completion score of `text` for `query` (both lower-cased), absent when it doesn't match.
    static std::optional<int> matchScore(const QString &query, const QString &text);

    // The title a note is indexed under: documents keep their extension.
    static QString indexTitle(const TovelNote &note);

private:
    QStringList m_titles;
    QList<SearchEntry> m_entries;
    QHash<QString, QString> m_idByLowercasedTitle;
    QHash<QString, QStringList> m_idsByLowercasedTitle;
    QHash<QString, QString> m_idByLowercasedAlias;
    QHash<QString, QList<TovelParser::LinkNode>> m_outgoingLinks;
    QHash<QString, QStringList> m_backlinkIdsByLowercasedTitle;
    QHash<QString, int> m_linkDegreeByLowercasedTitle;
    QHash<QString, QStringList> m_tagsByNoteId;
    QHash<QString, int> m_tagCounts;
    QHash<QString, QString> m_tagDisplayNames;
    // The titles prepared for ranking; shared by copies, as the index never changes.
    std::shared_ptr<const TitleRankingIndex> m_titleRanking;
};
