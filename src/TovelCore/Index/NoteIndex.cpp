#include "TovelCore/Index/NoteIndex.h"

#include "TovelCore/Markdown/KeyedNoteTags.h"
#include "TovelCore/Search/SearchRanking.h"
#include "TovelCore/Search/TextCharacters.h"
#include "TovelCore/Search/TitleRankingIndex.h"
#include "TovelCore/Support/KeyPositions.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/LowerCased.h"
#include "TovelCore/Support/ParallelFor.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Vault/DocumentFileKind.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QScopeGuard>

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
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

// One of a note's tag paths, the tag itself or one of its parents: a prefix of one of the note's
// path texts, its key the same path in the lower-cased text, with the key's hash. A tag of many
// parents makes no string for any of them.
struct TagPath {
    qint32 text = 0; // the index in pathTexts and pathKeys
    qint32 writtenLength = 0;
    qint32 keyLength = 0;
    quint32 hash = 0;
};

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
    // What the tag paths are prefixes of: each tag (the tags' own strings, shared), or the tag
    // without its empty components, and each one lower-cased.
    QStringList pathTexts;
    QStringList pathKeys;
    // Every tag's parent paths, then the tag itself, tag after tag.
    std::vector<TagPath> tagPaths;

    QStringView written(const TagPath &path) const { return QStringView(pathTexts.at(path.text)).left(path.writtenLength); }
    QStringView key(const TagPath &path) const { return QStringView(pathKeys.at(path.text)).left(path.keyLength); }
};

// Appends the paths of the note's path text at `text`, each parent and then the whole. False, and
// nothing appended, when the text has an empty component: its paths are not its prefixes.
bool appendPrefixPaths(ScannedNote &note, qint32 text)
{
    const QString &writtenText = note.pathTexts.at(text);
    const QString &keyText = note.pathKeys.at(text);
    const QStringView written(writtenText);
    const QStringView key(keyText);
    if (written.isEmpty())
        return true;
    if (written.endsWith(u'/'))
        return false;
    // Lower-casing may change a text's length but maps "/" to itself and nothing else to "/":
    // the key's n-th slash ends the same path as the written text's.
    const bool sameText = written.constData() == key.constData();
    const std::size_t start = note.tagPaths.size();
    qsizetype previous = -1;
    qsizetype keySlash = -1;
    for (qsizetype slash = written.indexOf(QChar(u'/')); slash >= 0; slash = written.indexOf(QChar(u'/'), slash + 1)) {
        if (slash == previous + 1) {
            note.tagPaths.resize(start);
            return false;
        }
        previous = slash;
        keySlash = sameText ? slash : key.indexOf(QChar(u'/'), keySlash + 1);
        note.tagPaths.push_back({text, qint32(slash), qint32(keySlash), quint32(KeyPositions::hashOf(key.left(keySlash)))});
    }
    note.tagPaths.push_back({text, qint32(written.size()), qint32(key.size()), quint32(KeyPositions::hashOf(key))});
    return true;
}

// Appends the paths of the note's tag at `text`: each parent path, then the tag itself. Empty
// components are dropped ("/a//b/" files "a" and "a/b").
void appendTagPaths(ScannedNote &note, qint32 text)
{
    if (appendPrefixPaths(note, text))
        return;
    const QString kept = note.pathTexts.at(text).split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    if (kept.isEmpty())
        return;
    note.pathTexts[text] = kept;
    note.pathKeys[text] = lowerCased(kept);
    appendPrefixPaths(note, text);
}

// Which of the scanned notes' tag paths: the note's index and the path's.
struct TagPathAt {
    qint32 note = 0;
    qint32 path = 0;
};

// What the notes say about one lower-cased tag path: in how many notes it stands, and each
// spelling with how often it is written. Almost every path has one spelling, the one it was
// first met with; the others of the few that have more are kept in a list of their own.
struct TagTally {
    TagPathAt first;
    qint32 noteCount = 0;
    qint32 lastNote = -1; // the note last counted, so that a note counts once
    qint32 firstFormCount = 0;
    qint32 otherForms = -1; // the index of the path's other spellings, none while -1
};

// The paths the scanned notes tally, and the spellings of them other than the first.
class TagTallies {
public:
    explicit TagTallies(const QList<ScannedNote> &scanned) : m_scanned(scanned) {}

    // Room for the tallies of every path, so that the list never moves: there are as many as
    // there are distinct paths, at most `paths`, and usually about as many as tags, parents being
    // shared, which the table of positions is made for.
    void reserve(qsizetype tags, qsizetype paths)
    {
        m_tallies.reserve(std::size_t(paths));
        m_positions.reserve(tags);
    }

    void add(TagPathAt at)
    {
        const ScannedNote &note = m_scanned.at(at.note);
        const TagPath &path = note.tagPaths[std::size_t(at.path)];
        const qint32 next = qint32(m_tallies.size());
        // The key's text is read only when a hash matches: a new key is filed by its hash alone.
        const qint32 found = m_positions.findOrAdd(path.hash, next, [&](qint32 position) {
            const TagPathAt first = m_tallies[std::size_t(position)].first;
            const ScannedNote &firstNote = m_scanned.at(first.note);
            return firstNote.key(firstNote.tagPaths[std::size_t(first.path)]) == note.key(path);
        });
        if (found == next) {
            m_tallies.push_back({at, 1, at.note, 1});
            return;
        }
        TagTally &tally = m_tallies[std::size_t(found)];
        if (tally.lastNote != at.note) {
            tally.lastNote = at.note;
            ++tally.noteCount;
        }
        const QStringView written = note.written(path);
        if (written == writtenView(tally.first)) {
            ++tally.firstFormCount;
            return;
        }
        if (tally.otherForms < 0) {
            tally.otherForms = qint32(m_otherForms.size());
            m_otherForms.emplace_back();
        }
        auto &others = m_otherForms[std::size_t(tally.otherForms)];
        auto other = others.begin();
        while (other != others.end() && writtenView(other->first) != written)
            ++other;
        if (other == others.end())
            others.push_back({at, 1});
        else
            ++other->second;
    }

    void prefetch(quint32 hash) const { m_positions.prefetch(hash); }

    const std::vector<TagTally> &tallies() const { return m_tallies; }

    QStringView keyView(const TagTally &tally) const
    {
        const ScannedNote &note = m_scanned.at(tally.first.note);
        return note.key(note.tagPaths[std::size_t(tally.first.path)]);
    }

    quint32 hash(const TagTally &tally) const
    {
        return m_scanned.at(tally.first.note).tagPaths[std::size_t(tally.first.path)].hash;
    }

    QStringView firstFormView(const TagTally &tally) const { return writtenView(tally.first); }

    // The string the key is all of, to share; null when the key is a part of it.
    const QString *keyString(const TagTally &tally) const
    {
        const ScannedNote &note = m_scanned.at(tally.first.note);
        const TagPath &path = note.tagPaths[std::size_t(tally.first.path)];
        const QString &text = note.pathKeys.at(path.text);
        return path.keyLength == text.size() ? &text : nullptr;
    }

    // The spelling written most often; of equals the first in code point order.
    QString displayName(const TagTally &tally) const
    {
        QString best = written(tally.first);
        if (tally.otherForms < 0)
            return best;
        int bestCount = tally.firstFormCount;
        for (const auto &[at, count] : m_otherForms[std::size_t(tally.otherForms)]) {
            const QString form = written(at);
            if (count > bestCount || (count == bestCount && FrontmatterCodec::codePointLess(form, best))) {
                best = form;
                bestCount = count;
            }
        }
        return best;
    }

private:
    QStringView writtenView(TagPathAt at) const
    {
        const ScannedNote &note = m_scanned.at(at.note);
        return note.written(note.tagPaths[std::size_t(at.path)]);
    }

    QString written(TagPathAt at) const
    {
        const ScannedNote &note = m_scanned.at(at.note);
        const TagPath &path = note.tagPaths[std::size_t(at.path)];
        const QString &text = note.pathTexts.at(path.text);
        return path.writtenLength == text.size() ? text : text.left(path.writtenLength);
    }

    const QList<ScannedNote> &m_scanned;
    std::vector<TagTally> m_tallies;
    KeyPositions m_positions;
    std::vector<std::vector<std::pair<TagPathAt, int>>> m_otherForms;
};

// A tag path as the count and display tables file it. Plain fields, every one set before it is
// read: a list of tens of thousands of them is made without being cleared first.
struct FiledTag {
    const QChar *keyData;
    const QString *keyString; // the key's whole string, when the path is all of it; else null
    const QChar *displayData;
    qint32 keyLength;
    qint32 displayLength;
    qint32 noteCount;

    QStringView key() const { return {keyData, keyLength}; }
    QStringView displayName() const { return {displayData, displayLength}; }
};

// Files every tallied path in the count and display tables, both reserved alike, in the order of
// the buckets their keys take there, so that the tables are written front to back: filed in the
// order the paths were met, a table of tens of thousands of keys is probed all over, and a probe
// compares each key it passes by its text, wherever that lies. A key that is a whole tag shares
// the tag's own string, as the tags by note do, instead of a copy per table: tens of thousands of
// strings fewer to make, hold and free. Freeing the tables then lets go of those strings in
// bucket order, all over memory, each a locked decrement that waits for its line; copies made in
// bucket order would be let go of front to back, but making and freeing them costs more than
// that wait. The bucket is reckoned as QHash reckons it; only speed depends on that.
void fileInBucketOrder(const TagTallies &tallies, QHash<QString, int> &counts, QHash<QString, QString> &displayNames)
{
    const std::vector<TagTally> &all = tallies.tallies();
    if (all.empty())
        return;
    const std::size_t bucketMask = std::bit_ceil(std::size_t(counts.capacity()) * 2) - 1;
    // The paths' hashes are QHash's own: their low bits are the bucket.
    const bool hashHoldsBucket = bucketMask <= std::numeric_limits<quint32>::max();
    const auto bucketOf = [&](const TagTally &tally) {
        return quint32((hashHoldsBucket ? tallies.hash(tally) : KeyPositions::hashOf(tallies.keyView(tally))) & bucketMask);
    };
    // Sorted by bucket in groups of a few dozen buckets, by counting: a group is small enough to
    // stay in the caches while it is filed. The paths are counted by group first, so that each
    // is written once, straight to its place.
    const std::size_t bucketCount = bucketMask + 1;
    int shift = 0;
    while ((bucketCount >> shift) > std::max<std::size_t>(all.size() / 16, 1))
        ++shift;
    std::vector<qint32> groupStarts((bucketCount >> shift) + 1);
    for (const TagTally &tally : all)
        ++groupStarts[(bucketOf(tally) >> shift) + 1];
    for (std::size_t g = 1; g < groupStarts.size(); ++g)
        groupStarts[g] += groupStarts[g - 1];
    // Display names chosen among several spellings are made here; the rest are views.
    QStringList chosen;
    const std::size_t size = all.size();
    const std::unique_ptr<FiledTag[]> sorted = std::make_unique_for_overwrite<FiledTag[]>(size);
    for (const TagTally &tally : all) {
        const QStringView key = tallies.keyView(tally);
        QStringView displayName;
        if (tally.otherForms < 0) {
            displayName = tallies.firstFormView(tally);
        } else {
            chosen.append(tallies.displayName(tally));
            displayName = chosen.constLast();
        }
        const quint32 bucket = bucketOf(tally);
        sorted[std::size_t(groupStarts[bucket >> shift]++)] = {key.data(), tallies.keyString(tally), displayName.data(),
                                                               qint32(key.size()), qint32(displayName.size()),
                                                               tally.noteCount};
    }
    for (std::size_t i = 0; i < size; ++i) {
        // The keys are read in bucket order, all over: the next few are asked for ahead, with
        // the strings that hold them, whose counts of users the tables change.
#if defined(__GNUC__)
        if (i + KeyPositions::prefetchDistance < size) {
            const FiledTag &ahead = sorted[i + KeyPositions::prefetchDistance];
            __builtin_prefetch(ahead.keyData);
            if (ahead.keyString) {
                __builtin_prefetch(ahead.keyString);
                __builtin_prefetch(reinterpret_cast<const char *>(ahead.keyData) - sizeof(QArrayData));
            }
        }
#endif
        const FiledTag &tag = sorted[i];
        const QString key = tag.keyString ? *tag.keyString : tag.key().toString();
        counts.insert(key, tag.noteCount);
        displayNames.insert(key, tag.displayName() == tag.key() ? key : tag.displayName().toString());
    }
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
        TovelParser::KeyedTags keyed = TovelParser::keyedNoteTags(
            frontmatterTags == note.frontmatter.constEnd() ? std::nullopt : std::optional<QString>(*frontmatterTags), note.body);
        result.tags = keyed.tags;
        result.pathTexts = std::move(keyed.tags);
        result.pathKeys = std::move(keyed.keys);
        result.tagPaths.reserve(std::size_t(result.pathTexts.size()) * 2);
        for (qint32 text = 0; text < qint32(result.pathTexts.size()); ++text)
            appendTagPaths(result, text);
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
        // Paths are tallied by key through a table of hashes, in the order they are met; the
        // count and display tables are each filed once at the end, in the order of their buckets.
        qsizetype written = 0;
        qsizetype pathCount = 0;
        // Counted from pathTexts: the tags lists are handed over to tagsByNoteId meanwhile.
        for (const ScannedNote &found : std::as_const(scanned)) {
            written += found.pathTexts.size();
            pathCount += qsizetype(found.tagPaths.size());
        }
        TagTallies tallies(scanned);
        tallies.reserve(written, pathCount);
        for (qsizetype i = 0; i < scanned.size(); ++i) {
            const std::vector<TagPath> &paths = scanned.at(i).tagPaths;
            const qsizetype count = qsizetype(paths.size());
            for (qsizetype p = 0; p < count; ++p) {
                if (p + KeyPositions::prefetchDistance < count)
                    tallies.prefetch(paths[std::size_t(p + KeyPositions::prefetchDistance)].hash);
                tallies.add({qint32(i), qint32(p)});
            }
        }
        // Reserved for every path, so that neither table grows, and alike, so that one order of
        // buckets serves both.
        const qsizetype keys = std::max(written, qsizetype(tallies.tallies().size()));
        m_tagCounts.reserve(keys);
        m_tagDisplayNames.reserve(keys);
        fileInBucketOrder(tallies, m_tagCounts, m_tagDisplayNames);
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
    const QString t = title.toLower();
    QStringList ids;
    if (TextCharacters(t).count() < 3)
        return ids;
    // Whether a note links the title is read from the text it has now, the way the index reads
    // its links: a note just saved with a new link may be newer than this index, and must not
    // stay listed until the next rebuild.
    const auto linksTitle = [&t](const TovelNote &note) {
        const QList<TovelParser::LinkNode> links = TovelParser::findLinks(note.indexedText());
        return std::any_of(links.cbegin(), links.cend(), [&t](const TovelParser::LinkNode &link) { return link.target.toLower() == t; });
    };
    for (const TovelNote &note : notes) {
        if (note.title().toLower() == t)
            continue;
        const QString body = note.body.toLower();
        if (body.contains(t) && wikiLink.replace(body, QString()).contains(t) && !linksTitle(note))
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
