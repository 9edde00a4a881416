#include "TovelCore/Index/NoteIndex.h"

#include "TovelCore/Search/SearchRanking.h"
#include "TovelCore/Search/TextCharacters.h"
#include "TovelCore/Search/TitleRankingIndex.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/LowerCased.h"
#include "TovelCore/Support/ParallelFor.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Vault/DocumentFileKind.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QScopeGuard>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

int compareStandard(const QString &a, const QString &b)
{
    return LocalizedCompare::standardCompare(a, b);
}

QStringList folderComponents(const QString &id)
{
    QStringList parts = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    for (QString &part : parts)
        part = part.toLower();
    return parts;
}

// What one note contributes, found by scanning its text: the expensive part, done in parallel.
// Lower-casing and splitting are done here too, so that the serial merge only files keys.
struct ScannedNote {
    QString title;
    QString loweredTitle;
    QStringList loweredAliases;
    QList<TovelParser::LinkNode> links;
    QStringList loweredLinkTargets;
    // The backlink shard each lower-cased target is filed in.
    QList<quint8> linkTargetShards;
    QStringList tags;
    // Every tag path and each of its parent paths as written, with its lower-cased key.
    QList<std::pair<QString, QString>> tagPaths;
};

// What the notes say about one lower-cased tag path: in how many notes it stands, and each
// spelling with how often it is written. Almost every path has one spelling, kept inline; a list
// for every path would cost an allocation of its own for each of a note's many tags.
struct TagTally {
    int noteCount = 0;
    qsizetype lastNote = -1; // the note last counted, so that a note counts once
    QString form;
    int formCount = 0;
    QList<std::pair<QString, int>> otherForms;

    void add(const QString &written, qsizetype note)
    {
        if (lastNote != note) {
            lastNote = note;
            ++noteCount;
        }
        if (formCount == 0 || form == written) {
            if (formCount == 0)
                form = written;
            ++formCount;
            return;
        }
        auto other = otherForms.begin();
        while (other != otherForms.end() && other->first != written)
            ++other;
        if (other == otherForms.end())
            otherForms.append({written, 1});
        else
            ++other->second;
    }

    // The spelling written most often; of equals the first in code point order.
    QString displayName() const
    {
        QString best = form;
        int bestCount = formCount;
        for (const auto &[written, count] : otherForms) {
            if (count > bestCount || (count == bestCount && FrontmatterCodec::codePointLess(written, best))) {
                best = written;
                bestCount = count;
            }
        }
        return best;
    }
};

// Appends a tag's path and each of its parent paths, as written, with their lower-cased keys.
// Tags of one note mostly share their parents ("topic" of "topic/a", "topic/b"...): a parent
// written as the previous tag's parent at the same depth shares its strings instead of making new
// ones. `previousStart` is where the previous tag's paths begin in `paths` (-1 for none).
void appendTagPaths(const QString &tag, QList<std::pair<QString, QString>> &paths, qsizetype previousStart)
{
    const QStringView view(tag);
    if (view.isEmpty())
        return;
    if (view.startsWith(u'/') || view.endsWith(u'/') || view.contains(u"//")) {
        // Empty components are dropped, so the paths are no longer prefixes of the tag.
        QString path;
        for (const QString &piece : tag.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path = path.isEmpty() ? piece : path + QLatin1Char('/') + piece;
            paths.append({path, lowerCased(path)});
        }
        return;
    }
    const qsizetype previousEnd = paths.size();
    qsizetype depth = 0;
    for (qsizetype slash = view.indexOf(u'/'); slash >= 0; slash = view.indexOf(u'/', slash + 1), ++depth) {
        const QStringView parent = view.left(slash);
        const qsizetype same = previousStart + depth;
        if (previousStart >= 0 && same < previousEnd && QStringView(paths[same].first) == parent) {
            const std::pair<QString, QString> shared = paths[same];
            paths.append(shared);
        } else {
            QString path = parent.toString();
            QString lowered = lowerCased(path);
            paths.append({std::move(path), std::move(lowered)});
        }
    }
    paths.append({tag, lowerCased(tag)});
}

// Below this many notes the threads cost more than they save.
constexpr qsizetype parallelScanThreshold = 256;
constexpr int maximumScanWorkers = 8;
// The backlink table takes most of the filing (a vault has many more links than notes): it is
// filed in parts of disjoint keys, side by side, and the parts are joined at the end.
constexpr int backlinkShards = 8;

int backlinkShard(const QString &loweredTarget)
{
    return int(qHash(loweredTarget, size_t(0)) % backlinkShards);
}

qsizetype sharedDepth(const QStringList &a, const QStringList &b)
{
    qsizetype depth = 0;
    while (depth < a.size() && depth < b.size() && a[depth] == b[depth])
        ++depth;
    return depth;
}

} // namespace

QString NoteIndex::indexTitle(const TovelNote &note)
{
    if (DocumentFileKind::fromPathExtension(FileName::pathExtension(note.fileUrl)))
        return FileName::lastComponent(note.fileUrl);
    return note.title();
}

NoteIndex::NoteIndex(const QList<TovelNote> &notes)
{
    m_titles.reserve(notes.size());
    m_entries.reserve(notes.size());
    m_idByLowercasedTitle.reserve(notes.size());
    m_idsByLowercasedTitle.reserve(notes.size());
    m_outgoingLinks.reserve(notes.size());
    m_tagsByNoteId.reserve(notes.size());
    QList<ScannedNote> scanned(notes.size());
    const auto scan = [&](qsizetype i) {
        const TovelNote &note = notes[i];
        ScannedNote &result = scanned[i];
        result.title = indexTitle(note);
        result.loweredTitle = result.title.toLower();
        if (const auto aliases = note.frontmatter.constFind(QStringLiteral("aliases")); aliases != note.frontmatter.constEnd()) {
            const QString list = trimmingCharacters(*aliases, u"[] ");
            for (const QString &piece : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString alias = trimmingCharacters(piece, u" \"'");
                if (!alias.isEmpty())
                    result.loweredAliases.append(alias.toLower());
            }
        }
        result.links = TovelParser::findLinks(note.indexedText());
        result.loweredLinkTargets.reserve(result.links.size());
        result.linkTargetShards.reserve(result.links.size());
        for (const TovelParser::LinkNode &link : std::as_const(result.links)) {
            result.loweredLinkTargets.append(link.target.toLower());
            result.linkTargetShards.append(quint8(backlinkShard(result.loweredLinkTargets.constLast())));
        }
        const auto frontmatterTags = note.frontmatter.constFind(QStringLiteral("tags"));
        result.tags = TovelParser::noteTags(
            frontmatterTags == note.frontmatter.constEnd() ? std::nullopt : std::optional<QString>(*frontmatterTags), note.body);
        result.tagPaths.reserve(result.tags.size());
        qsizetype previousStart = -1;
        for (const QString &tag : std::as_const(result.tags)) {
            const qsizetype start = result.tagPaths.size();
            appendTagPaths(tag, result.tagPaths, previousStart);
            previousStart = start;
        }
    };
    if (notes.size() >= parallelScanThreshold) {
        parallelFor(notes.size(), maximumScanWorkers, scan);
    } else {
        for (qsizetype i = 0; i < notes.size(); ++i)
            scan(i);
    }

    for (qsizetype i = 0; i < notes.size(); ++i) {
        const TovelNote &note = notes[i];
        const QString &id = note.id();
        const QString title = std::move(scanned[i].title);
        m_titles.append(title);
        const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
        m_entries.append({id, title, slash < 0 ? QString() : id.left(slash), note.loadedModificationDate});
    }
    // The titles prepared for ranking need the entries only: made while the rest is filed.
    std::thread ranking;
    const auto prepareRanking = [this] { m_titleRanking = std::make_shared<const TitleRankingIndex>(m_entries); };
    if (notes.size() >= parallelScanThreshold)
        ranking = std::thread(prepareRanking);
    const auto joinRanking = qScopeGuard([&ranking] {
        if (ranking.joinable())
            ranking.join();
    });

    // Each table is filed by one task, in note order, so that it comes out as a serial pass would
    // make it; the tasks share nothing but the scanned notes, each reading its own fields.
    const int workers = notes.size() >= parallelScanThreshold ? maximumScanWorkers : 1;
    QList<QHash<QString, QStringList>> backlinkParts(backlinkShards);
    const auto fileBacklinks = [&](int shard) {
        QHash<QString, QStringList> &part = backlinkParts[shard];
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const ScannedNote &found = scanned[i];
            for (qsizetype k = 0; k < found.loweredLinkTargets.size(); ++k) {
                if (found.linkTargetShards[k] == shard)
                    part[found.loweredLinkTargets[k]].append(notes[i].id());
            }
        }
    };
    const auto fileTitles = [&] {
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const QString &id = notes[i].id();
            const ScannedNote &found = scanned[i];
            const QString &loweredTitle = found.loweredTitle;
            if (!m_idByLowercasedTitle.contains(loweredTitle))
                m_idByLowercasedTitle.insert(loweredTitle, id);
            m_idsByLowercasedTitle[loweredTitle].append(id);
            for (const QString &alias : found.loweredAliases)
                m_idByLowercasedAlias.insert(alias, id);
        }
    };
    const auto fileLinksAndTags = [&] {
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const QString &id = notes[i].id();
            ScannedNote &found = scanned[i];
            m_outgoingLinks.insert(id, std::move(found.links));
            m_tagsByNoteId.insert(id, std::move(found.tags));
        }
    };
    const auto fileTagNames = [&] {
        // The count table is the look-up while filing: its value is, until the end, one more than
        // the index of the path's tally (0 for a path met first), so that no third table of every
        // path is made.
        qsizetype written = 0;
        for (const ScannedNote &found : std::as_const(scanned))
            written += found.tags.size();
        m_tagCounts.reserve(written);
        std::vector<TagTally> tallies;
        for (qsizetype i = 0; i < notes.size(); ++i) {
            for (const auto &tagPath : std::as_const(scanned[i].tagPaths)) {
                int &slot = m_tagCounts[tagPath.second];
                if (slot == 0) {
                    tallies.emplace_back();
                    slot = int(tallies.size());
                }
                tallies[std::size_t(slot - 1)].add(tagPath.first, i);
            }
        }
        m_tagDisplayNames.reserve(m_tagCounts.size());
        for (auto it = m_tagCounts.begin(); it != m_tagCounts.end(); ++it) {
            const TagTally &tally = tallies[std::size_t(*it - 1)];
            m_tagDisplayNames.insert(it.key(), tally.displayName());
            *it = tally.noteCount;
        }
    };
    // The larger tasks first, so that the small ones fill in behind them.
    parallelFor(backlinkShards + 3, workers, [&](qsizetype task) {
        if (task < backlinkShards)
            fileBacklinks(int(task));
        else if (task == backlinkShards)
            fileTitles();
        else if (task == backlinkShards + 1)
            fileLinksAndTags();
        else
            fileTagNames();
    });

    qsizetype backlinkKeys = 0;
    for (const auto &part : std::as_const(backlinkParts))
        backlinkKeys += part.size();
    m_backlinkIdsByLowercasedTitle.reserve(backlinkKeys);
    // Every link adds one backlink entry, so a title's degree is the length of its backlink list.
    m_linkDegreeByLowercasedTitle.reserve(backlinkKeys);
    for (auto &part : backlinkParts) {
        for (auto it = part.begin(); it != part.end(); ++it) {
            m_linkDegreeByLowercasedTitle.insert(it.key(), int(it->size()));
            m_backlinkIdsByLowercasedTitle.insert(it.key(), std::move(*it));
        }
        part = {};
    }
    // What the scan made for filing is many small allocations: freed side by side too.
    parallelFor(notes.size(), workers, [&](qsizetype i) { scanned[i] = ScannedNote(); });
    if (!ranking.joinable())
        prepareRanking();
}

const NoteIndex &NoteIndex::empty()
{
    static const NoteIndex index{QList<TovelNote>{}};
    return index;
}

QSet<QString> NoteIndex::ambiguousTitles() const
{
    QSet<QString> titles;
    for (auto it = m_idsByLowercasedTitle.constBegin(); it != m_idsByLowercasedTitle.constEnd(); ++it) {
        if (it->size() >= 2)
            titles.insert(it.key());
    }
    return titles;
}

std::optional<QString> NoteIndex::noteId(const QString &target, const std::optional<QString> &from) const
{
    const QString t = target.toLower();
    if (t.contains(QLatin1Char('/'))) {
        const QString candidate = t.endsWith(QLatin1String(".md")) ? t : t + QStringLiteral(".md");
        for (const SearchEntry &entry : m_entries) {
            if (entry.id.toLower() == candidate)
                return entry.id;
        }
    }
    if (const auto ids = m_idsByLowercasedTitle.constFind(t); ids != m_idsByLowercasedTitle.constEnd() && !ids->isEmpty()) {
        if (ids->size() == 1 || !from)
            return ids->first();
        const QStringList origin = folderComponents(*from);
        QString best = ids->first();
        QStringList bestFolder = folderComponents(best);
        qsizetype bestShared = sharedDepth(bestFolder, origin);
        for (qsizetype i = 1; i < ids->size(); ++i) {
            const QString &candidate = ids->at(i);
            const QStringList folder = folderComponents(candidate);
            const qsizetype shared = sharedDepth(folder, origin);
            bool better = false;
            if (shared != bestShared)
                better = shared > bestShared;
            else if (folder.size() != bestFolder.size())
                better = folder.size() < bestFolder.size();
            else
                better = compareStandard(candidate, best) < 0;
            if (better) {
                best = candidate;
                bestFolder = folder;
                bestShared = shared;
            }
        }
        return best;
    }
    if (const auto alias = m_idByLowercasedAlias.constFind(t); alias != m_idByLowercasedAlias.constEnd())
        return *alias;
    return std::nullopt;
}

QStringList NoteIndex::backlinkIds(const QString &title) const
{
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : m_backlinkIdsByLowercasedTitle.value(title.toLower())) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QStringList NoteIndex::allNoteIds(const QString &title) const
{
    return m_idsByLowercasedTitle.value(title.toLower());
}

QStringList NoteIndex::unlinkedMentionIds(const QString &title, const QList<TovelNote> &notes) const
{
    static const Regex wikiLink(QStringLiteral("\\[\\[[^\\[\\]\\r\\n]*\\]\\]"));
    const QStringList linkedList = backlinkIds(title);
    const QSet<QString> linked(linkedList.begin(), linkedList.end());
    const QString t = title.toLower();
    QStringList ids;
    if (TextCharacters(t).count() < 3)
        return ids;
    for (const TovelNote &note : notes) {
        if (linked.contains(note.id()) || note.title().toLower() == t)
            continue;
        const QString body = note.body.toLower();
        if (body.contains(t) && wikiLink.replace(body, QString()).contains(t))
            ids.append(note.id());
    }
    return ids;
}

QList<SearchRanking::Hit> NoteIndex::search(const QString &query, int limit) const
{
    return search(query, limit, SearchRanking::Order::bestMatch);
}

QList<SearchRanking::Hit> NoteIndex::search(const QString &query, int limit, SearchRanking::Order order,
                                            const QDateTime &now) const
{
    if (!m_titleRanking)
        return SearchRanking::rank(query, m_entries, limit, order, now);
    return SearchRanking::rank(query, *m_titleRanking, limit, order, now);
}

namespace {

bool isWordSeparator(QStringView character)
{
    return character == u" " || character == u"-" || character == u"_" || character == u"/";
}

std::optional<int> subsequenceScore(const TextCharacters &q, const TextCharacters &t)
{
    int score = 0;
    qsizetype position = 0;
    qsizetype previous = -2;
    for (qsizetype i = 0; i < q.count(); ++i) {
        while (position < t.count() && !t.equal(position, q, i))
            ++position;
        if (position >= t.count())
            return std::nullopt;
        const bool boundary = position == 0 || isWordSeparator(t.at(position - 1));
        const bool consecutive = i > 0 && position == previous + 1;
        if (boundary)
            score += 2;
        if (consecutive)
            score += 1;
        previous = position;
        ++position;
    }
    return score;
}

std::optional<int> matchScore(const TextCharacters &q, const TextCharacters &t)
{
    const int length = int(t.count());
    if (q.text() == t.text())
        return 10000;
    if (q.count() == 0)
        return 9000 - length;
    const qsizetype at = t.indexOf(q);
    if (at == 0)
        return 9000 - length;
    if (at > 0)
        return (isWordSeparator(t.at(at - 1)) ? 8000 : 7000) - length;
    const std::optional<int> s = subsequenceScore(q, t);
    if (!s)
        return std::nullopt;
    return *s - std::max(0, length - int(q.count()));
}

} // namespace

std::optional<int> NoteIndex::matchScore(const QString &query, const QString &text)
{
    return ::matchScore(TextCharacters(query), TextCharacters(text));
}

QStringList NoteIndex::fuzzyMatch(const QString &query, int limit) const
{
    limit = std::max(0, limit);
    const QString trimmed = FrontmatterCodec::trimmed(query);
    if (trimmed.isEmpty()) {
        QStringList sorted = m_titles;
        std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return compareStandard(a, b) < 0; });
        return sorted.mid(0, limit);
    }
    const TextCharacters q(trimmed.toLower());
    struct Scored {
        qsizetype index;
        int score;
        qsizetype length;
    };
    QList<Scored> scored;
    for (qsizetype i = 0; i < m_titles.size(); ++i) {
        const TextCharacters t(m_titles[i].toLower());
        if (const std::optional<int> score = ::matchScore(q, t))
            scored.append({i, *score, t.count()});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.length < b.length;
    });
    QStringList titles;
    for (qsizetype i = 0; i < std::min<qsizetype>(limit, scored.size()); ++i)
        titles.append(m_titles[scored[i].index]);
    return titles;
}
