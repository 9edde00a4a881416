/*
 * Searches notes held in memory. The query gives tag, path and exclusion filters plus free words;
 * run narrows the notes by tags and paths, then lists them by title when there are no words, or
 * else ranks titles and fills the room left under the limit with body matches. Terms, tags and
 * paths are compared as folded text, so both sides must be folded. Candidates are pointers into
 * the caller's list, which must stay unchanged during the call.
 */
#include "TovelCore/Search/VaultSearch.h"

#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Search/SearchQueryParser.h"
#include "TovelCore/Search/SearchRanking.h"
#include "TovelCore/Search/TextCharacters.h"
#include "TovelCore/Support/FoldedText.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace VaultSearch {

namespace {

QString folderOf(const QString &id)
{
    QStringList parts = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts.join(QLatin1Char('/'));
}

// Terms and words are matched on folded copies (canonical composition, full case folding), so a
// precomposed "é" finds an "e" with a combining accent and "οδος" finds "ΟΔΟΣ".
QStringList foldedTerms(const QStringList &terms)
{
    QStringList folded;
    folded.reserve(terms.size());
    for (const QString &term : terms)
        folded.append(FoldedText::folded(term));
    return folded;
}

bool containsAny(const FoldedText &haystack, const QStringList &foldedTerms)
{
    return std::any_of(foldedTerms.begin(), foldedTerms.end(), [&](const QString &term) { return haystack.contains(term); });
}

// The title, a line feed and the body; only folded when there are terms to exclude.
bool holdsExcludedTerm(const TovelNote &note, const QStringList &foldedExcluded)
{
    if (foldedExcluded.isEmpty())
        return false;
    // The line feed keeps a term without one from matching across the end of the title and the
    // start of the body.
    return containsAny(FoldedText(note.title() + QLatin1Char('\n') + note.body), foldedExcluded);
}

bool passesTagFilter(const TovelNote &note, const QStringList &required, const QHash<QString, QStringList> &tagsByNoteId)
{
    if (required.isEmpty())
        return true;
    const auto mapped = tagsByNoteId.constFind(note.id());
    // An entry in the map wins even when it is empty; the note's own tags are read only when its
    // id has no entry.
    QStringList noteTags = mapped != tagsByNoteId.constEnd() ? *mapped : tags(note);
    for (QString &tag : noteTags)
        tag = FoldedText::folded(tag);
    return std::all_of(required.begin(), required.end(), [&](const QString &requiredTag) {
        const QString wanted = FoldedText::folded(requiredTag);
        // The slash stops lookalikes: "work" accepts "work" and "work/plan" but not "workshop".
        const QString parent = wanted + QLatin1Char('/');
        return std::any_of(noteTags.begin(), noteTags.end(),
                           [&](const QString &tag) { return tag == wanted || tag.startsWith(parent); });
    });
}

// Moves `count` characters (grapheme clusters) from `position`, backwards when `count` is negative.
qsizetype moveByCharacters(const QString &text, qsizetype position, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    for (int i = 0; i < std::abs(count); ++i) {
        const qsizetype next = count < 0 ? finder.toPreviousBoundary() : finder.toNextBoundary();
        // The finder reports -1 past either end, so the move stops at the start or end of the text
        // instead.
        if (next < 0)
            return count < 0 ? 0 : text.size();
    }
    return finder.position();
}

QString snippet(const QString &text, TextRange range)
{
    // A five-letter word at 100 in 200 plain letters is cut from 60 to 145 with dots on both
    // sides; a cut that reaches an edge of the text gets no dots there.
    const qsizetype start = moveByCharacters(text, range.location, -snippetContext);
    const qsizetype end = moveByCharacters(text, range.end(), snippetContext);
    QString piece = text.mid(start, end - start);
    piece.replace(QLatin1Char('\n'), QLatin1Char(' '));
    piece = FrontmatterCodec::trimmed(piece);
    if (start > 0)
        piece.prepend(QStringLiteral("..."));
    if (end < text.size())
        piece.append(QStringLiteral("..."));
    return piece;
}

Hit hitFor(const TovelNote &note, QString snippetText, bool matchedTitle)
{
    return {note.id(), note.title(), folderOf(note.id()), std::move(snippetText), note.loadedModificationDate, matchedTitle};
}

QDateTime dateOrPast(const std::optional<QDateTime> &date)
{
    // An undated note counts as year 1, so it comes last when sorting newest first.
    return date && date->isValid() ? *date : QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

QStringList tags(const TovelNote &note)
{
    QStringList result = TovelParser::findTags(note.body);
    const auto value = note.frontmatter.constFind(QStringLiteral("tags"));
    if (value == note.frontmatter.constEnd())
        return result;
    QStringList pieces;
    // The value [a, "b/c", #d] yields a, b/c and d: commas split it, then quotes, hashes and
    // spaces are trimmed from each piece.
    if (value->startsWith(QLatin1Char('[')) && value->endsWith(QLatin1Char(']')) && value->size() >= 2)
        pieces = value->mid(1, value->size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
    else
        pieces = {*value};
    for (const QString &piece : pieces) {
        const QString tag = trimmingCharacters(piece, u" \"'#");
        if (!tag.isEmpty())
            result.append(tag);
    }
    return result;
}

QList<TovelNote> notes(const QList<TovelNote> &notes, const QString &tag, const QHash<QString, QStringList> &tagsByNoteId)
{
    const QString wanted = trimmingCharacters(tag, u"# ").toLower();
    // Tested after trimming, so "#" alone also counts as no tag.
    if (wanted.isEmpty())
        return notes;
    QList<TovelNote> result;
    for (const TovelNote &note : notes) {
        if (passesTagFilter(note, {wanted}, tagsByNoteId))
            result.append(note);
    }
    return result;
}

QList<Hit> run(const QString &query, const QList<TovelNote> &allNotes, const QHash<QString, QStringList> &tagsByNoteId,
               int limit, const QDateTime &now)
{
    // QList::mid reads a length of -1 as everything, so a negative limit must not reach the calls
    // below.
    limit = std::max(0, limit);
    const SearchQueryParser::Parsed parsed = SearchQueryParser::parse(query);
    const QStringList paths = foldedTerms(parsed.paths);
    const QStringList excluded = foldedTerms(parsed.excluded);
    QList<const TovelNote *> candidates;
    for (const TovelNote &note : allNotes) {
        if (!passesTagFilter(note, parsed.tags, tagsByNoteId))
            continue;
        if (!paths.isEmpty()) {
            const FoldedText id(note.id());
            // Every path term has to occur in the id, in whatever order.
            if (!std::all_of(paths.begin(), paths.end(), [&](const QString &path) { return id.contains(path); }))
                continue;
        }
        candidates.append(&note);
    }
    const QStringList words = SearchQueryParser::washTokens(query);
    QList<Hit> hits;

    if (words.isEmpty()) {
        // Without words, tags or paths nothing is listed, so exclusions alone do not bring up
        // nearly every note.
        if (parsed.tags.isEmpty() && parsed.paths.isEmpty())
            return hits;
        QList<const TovelNote *> kept;
        for (const TovelNote *note : candidates) {
            if (!note->isCanvas() && !holdsExcludedTerm(*note, excluded))
                kept.append(note);
        }
        std::stable_sort(kept.begin(), kept.end(), [](const TovelNote *a, const TovelNote *b) {
            return LocalizedCompare::standardLess(a->title(), b->title());
        });
        for (qsizetype i = 0; i < std::min<qsizetype>(limit, kept.size()); ++i)
            hits.append(hitFor(*kept[i], QString(), false));
        return hits;
    }

    QList<const TovelNote *> remaining;
    QList<NoteIndex::SearchEntry> entries;
    QHash<QString, const TovelNote *> byId;
    for (const TovelNote *note : candidates) {
        if (holdsExcludedTerm(*note, excluded))
            continue;
        remaining.append(note);
        entries.append({note->id(), note->title(), folderOf(note->id()), note->loadedModificationDate});
    }
    QSet<QString> titleHitIds;
    for (const SearchRanking::Hit &ranked :
         SearchRanking::rank(words.join(QLatin1Char(' ')), entries, limit, SearchRanking::Order::bestMatch, now)) {
        hits.append({ranked.id, ranked.title, ranked.folder, QString(), ranked.modified, true});
        titleHitIds.insert(ranked.id);
    }
    // Enough title hits spare the folding of the bodies. Past this point the room left, limit -
    // hits.size(), is at least 1.
    if (hits.size() >= limit)
        return hits.mid(0, limit);

    const QStringList foldedWords = foldedTerms(words);
    QList<Hit> bodyHits;
    for (const TovelNote *note : remaining) {
        // Skipping title hits keeps a note from being listed twice. Canvases can be found by title
        // but not by body.
        if (titleHitIds.contains(note->id()) || note->isCanvas())
            continue;
        const FoldedText body(note->body);
        const auto first = body.find(foldedWords.first());
        // All the words must occur, in any order, but the snippet is built around the first word
        // alone.
        if (!first || !std::all_of(foldedWords.begin(), foldedWords.end(), [&](const QString &word) { return body.contains(word); }))
            continue;
        // Folding can change lengths ("ß" becomes "ss"), so the match is mapped back to the
        // original body before the snippet is cut.
        bodyHits.append(hitFor(*note, snippet(note->body, body.originalRange(*first)), false));
    }
    std::stable_sort(bodyHits.begin(), bodyHits.end(), [](const Hit &a, const Hit &b) {
        const QDateTime da = dateOrPast(a.modified);
        const QDateTime db = dateOrPast(b.modified);
        if (da != db)
            return da > db;
        // Equal dates, two missing ones included, fall back to the id, so the order does not hang
        // on that of the input.
        return FrontmatterCodec::codePointLess(a.id, b.id);
    });
    hits.append(bodyHits.mid(0, limit - hits.size()));
    return hits;
}

} // namespace VaultSearch
