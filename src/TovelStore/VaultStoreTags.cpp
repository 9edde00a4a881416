#include "TovelStore/VaultStore.h"

#include "TovelStore/BackgroundNoteWrite.h"
#include "TovelStore/FileJobQueue.h"
#include "TovelStore/TagRenameFiles.h"
#include "TovelStore/WrittenNoteText.h"

#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Support/FileCoordinator.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/PropertyEdit.h"

#include <QFileInfo>

namespace {
const QString tagsKey = QStringLiteral("tags");

// A tag as the user typed it, without the "#" and the blanks around it.
QString bareTag(const QString &tag)
{
    return TextRules::trimmedWhere(tag, [](QChar c) { return c.isSpace() || c == u'#'; }).toString();
}

// The tags written in a "tags" value: "[a, 'b', c]" or "a, b".
QStringList tagList(const std::optional<QString> &value)
{
    if (!value)
        return {};
    const QStringView inner = TextRules::trimmedWhere(*value, [](QChar c) { return c == u'[' || c == u']' || c == u' '; });
    QStringList tags;
    for (QStringView piece : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString tag = TextRules::trimmedWhere(piece, [](QChar c) { return c == u' ' || c == u'"' || c == u'\''; }).toString();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QString writtenTagList(const QStringList &tags)
{
    return QLatin1Char('[') + tags.join(QStringLiteral(", ")) + QLatin1Char(']');
}

std::optional<QString> tagsValue(const TovelNote &note)
{
    const auto found = note.frontmatter.constFind(tagsKey);
    if (found == note.frontmatter.constEnd())
        return std::nullopt;
    return *found;
}

QString fileTitle(const QString &fileUrl) { return QFileInfo(fileUrl).completeBaseName(); }

// The note's own spelling of `key` ignoring case: an exact match first, else the first in the
// block's order (a map has no order of its own).
std::optional<QString> existingKey(const TovelNote &note, const QString &key)
{
    if (note.frontmatter.contains(key))
        return key;
    const QString lowered = key.toLower();
    for (const QString &candidate : FrontmatterCodec::displayOrder(note.frontmatter.keys(), note.frontmatterRaw)) {
        if (candidate.toLower() == lowered)
            return candidate;
    }
    return std::nullopt;
}
} // namespace

void VaultStore::renameTag(const QString &oldTag, const QString &newTag, std::function<void(int)> renamed)
{
    const auto answer = [&](int count) {
        if (renamed)
            renamed(count);
    };
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    if (!m_vault)
        return answer(0);
    const QString from = bareTag(oldTag);
    const QString to = bareTag(newTag);
    if (from.isEmpty() || to.isEmpty() || from == to)
        return answer(0);
    if (std::any_of(to.begin(), to.end(), [](QChar c) { return c.isSpace(); })) {
        setErrorMessage(QStringLiteral("A tag can't contain spaces."));
        return answer(0);
    }
    TagRenameFiles::Plan plan{from, to, m_vault->rootUrl(), grantedFolderPaths(), {}, m_snapshots, writeLockWaitMs,
                              std::make_shared<TagRenameFiles::Progress>()};
    plan.files.reserve(m_notes.size());
    for (const TovelNote &note : std::as_const(m_notes)) {
        if (!note.isCanvas() && !note.isDocument())
            plan.files.append({note.id(), note.fileUrl});
    }
    // A save queued while the files are rewritten (typing in a tagged note) expects what the
    // rewrite leaves in its file, rather than take it for another program's change.
    m_tagRenameProgress = plan.progress;

    // Outside changes reported meanwhile wait until the rewritten files are known as the store's.
    ++m_linkRewritesInFlight;
    const quint64 epoch = m_vaultEpoch;
    m_fileJobs->enqueue([this, plan = std::move(plan), epoch, renamed = std::move(renamed)]() -> FileJobQueue::Finish {
        const TagRenameFiles::Outcome outcome = TagRenameFiles::rewrite(plan);
        QList<WriteLeft> left;
        left.reserve(outcome.written.size());
        for (const TagRenameFiles::Written &written : outcome.written)
            left.append({normalisedPath(written.fileUrl), written.stamp.modified(), written.stamp.size});
        // On the main thread, while the store is there.
        return [this, outcome, left, epoch, renamed, progress = plan.progress] {
            if (m_tagRenameProgress == progress)
                m_tagRenameProgress.reset();
            if (epoch != m_vaultEpoch) {
                linkRewriteLanded();
                return;
            }
            recordSelfWrites(left);
            // The watcher's reports of these writes, held meanwhile, are known as the store's own now.
            linkRewriteLanded();
            if (outcome.failure)
                setErrorMessage(*outcome.failure);
            // The rewritten notes keep their names and places: they take their old selves' places
            // in the note set, and the index is built again off the window's thread.
            if (outcome.unreadable > 0)
                reloadNotes();
            else if (!outcome.read.isEmpty())
                adoptRewrittenLinkingNotes(outcome.read, {}, {});
            if (renamed)
                renamed(outcome.count());
        };
    });
}

void VaultStore::browseTag(const QString &tag, bool inSearch)
{
    const QString bare = bareTag(tag);
    if (bare.isEmpty())
        return;
    if (inSearch) {
        setOverlayStartsDeep(false);
        setOverlay(Overlay::switcher);
        // Last: changing the overlay empties the query.
        setOverlayQuery(QStringLiteral("tag:") + bare);
        return;
    }
    if (m_isExploring)
        setIsExploring(false);
    setSidebarTagFilter(bare);
}

const QStringList &VaultStore::allTags()
{
    if (m_allTagsCacheGeneration != m_indexGeneration) {
        QStringList tags;
        const QHash<QString, QString> &display = m_index->tagDisplayNames();
        for (auto it = m_index->tagCounts().constBegin(); it != m_index->tagCounts().constEnd(); ++it)
            tags.append(display.value(it.key(), it.key()));
        std::sort(tags.begin(), tags.end(), LocalizedCompare::standardLess);
        m_allTagsCache = tags;
        m_allTagsCacheGeneration = m_indexGeneration;
    }
    return m_allTagsCache;
}

const PropertyVocabulary &VaultStore::propertyVocabulary()
{
    if (!m_vocabularyCache || m_vocabularyCache->first != m_notesGeneration)
        m_vocabularyCache = std::make_pair(m_notesGeneration, PropertyVocabulary(m_notes));
    return m_vocabularyCache->second;
}

namespace {

bool sameText(const TovelNote &a, const TovelNote &b)
{
    return a.body == b.body && a.frontmatterRaw == b.frontmatterRaw && a.frontmatter == b.frontmatter
        && a.encoding == b.encoding;
}

} // namespace

bool VaultStore::writeFrontmatterChange(const TovelNote &changed, const std::function<QString(const QString &)> &failure)
{
    const auto stored = m_notesByID.constFind(changed.id());
    if (stored == m_notesByID.constEnd())
        return false;
    if (changed.documentKind()) {
        setErrorMessage(failure(DocumentNotWritable(FileName::lastComponent(changed.fileUrl)).message()));
        return false;
    }
    const TovelNote previous = *stored;
    const QString url = changed.fileUrl;
    // The note is shown at once as a reader of the written file will see it; the bytes and their
    // hash are made by the background write.
    const auto text = std::make_shared<const WrittenNoteText>(WrittenNoteText::of(changed));
    const TovelNote &shown = text->shown;

    const NoteWriteTurn turn = takeNoteWriteTurn(url, previous);

    // The index follows off the main thread once the write is handed back (at 10,000 notes its
    // build would hold the window): a build started now would still hold the note list when the
    // write's outcome changes the note again, and that change would copy the whole list.
    adoptNotes({}, {shown}, true, false);

    // The file is written in the background, after any write queued before it: under its write
    // lock, a conflict copy instead when another program changed it, else a version of the text
    // it replaces and the write.
    const quint64 epoch = m_vaultEpoch;
    const std::shared_ptr<SnapshotStore> snapshots = m_snapshots;
    const QDateTime now = m_services.clock->now();
    m_fileJobs->enqueue([this, url, text, previous, turn, snapshots, now, epoch,
                         failure]() mutable -> FileJobQueue::Finish {
        // Jobs run one at a time in order: the write queued before this one has set its hash.
        const QString contents = text->contents();
        const QByteArray bytes = text->encoding.encode(contents);
        const quint64 hash = FileAccess::contentHash(bytes);
        const NoteFileWrite outcome = writeNoteFile(url, contents, bytes, hash, turn, previous, snapshots.get(), now);
        // On the main thread, while the store is there.
        return [this, url, previous, text, hash, epoch, failure, outcome] {
            const TovelNote &shown = text->shown;
            const auto queued = m_queuedNoteWrites.find(url);
            if (queued != m_queuedNoteWrites.end() && --queued->count <= 0)
                m_queuedNoteWrites.erase(queued);
            if (epoch != m_vaultEpoch)
                return;
            // A later write of the same file settles the note when it is done.
            const bool later = m_queuedNoteWrites.contains(url);
            const auto current = m_notesByID.constFind(previous.id());
            const bool stillShown = current != m_notesByID.constEnd() && sameText(*current, shown);
            switch (outcome.kind) {
            case NoteFileWrite::written:
                recordSelfWrite(url, outcome.leftModified, outcome.leftSize);
                if (later || current == m_notesByID.constEnd())
                    return;
                if (stillShown) {
                    // What the file holds now: the note as shown, with the file's new date and identity.
                    TovelNote settled = *current;
                    settled.loadedModificationDate = outcome.modified;
                    if (outcome.identity)
                        settled.fileIdentity = outcome.identity;
                    settled.loadedContentHash = hash;
                    adoptNotes({}, {settled}, true, false);
                } else if (!adoptChangedFiles({}, {url}, true, false)) {
                    // A reload read the file before the write: it is read again.
                    reloadNotes();
                }
                rebuildDerivedIndexesInBackground();
                return;
            case NoteFileWrite::conflict: {
                // The write before this one took this change into its copy.
                if (outcome.intoEarlierCopy)
                    return;
                if (outcome.copyCreated)
                    recordSelfWrite(outcome.copyUrl);
                const CopiedTyping copied = copyTypingOnTop(shown, stillShown || later, outcome);
                bodyWentToConflictCopy(previous.id(), copied.body);
                // The store's copy goes back under the reload, as if the edit had never been shown.
                if (stillShown && !later)
                    adoptNotes({}, {previous}, true, false);
                reloadNotes();
                reportConflict(url, copied.copyUrl, false);
                if (!copied.failure.isEmpty())
                    setErrorMessage(copied.failure);
                return;
            }
            case NoteFileWrite::failed:
            case NoteFileWrite::vanished:
                setErrorMessage(failure(outcome.message));
                // The file still holds what the store had: the stored note comes back.
                if (stillShown && !later) {
                    adoptNotes({}, {previous}, true, false);
                    rebuildDerivedIndexesInBackground();
                }
                return;
            }
        };
    });
    return true;
}

bool VaultStore::setProperty(const QString &value, const QString &key, const QString &noteID)
{
    const auto found = m_notesByID.constFind(noteID);
    if (found == m_notesByID.constEnd())
        return false;
    const QString trimmedKey = FrontmatterCodec::trimmed(key);
    if (trimmedKey.isEmpty())
        return false;
    const QString writtenKey = existingKey(*found, trimmedKey).value_or(trimmedKey);
    const QString trimmedValue = FrontmatterCodec::trimmed(value);
    const auto current = found->frontmatter.constFind(writtenKey);
    if (current != found->frontmatter.constEnd() && *current == trimmedValue)
        return true;
    TovelNote changed = *found;
    changed.frontmatter.insert(writtenKey, trimmedValue);
    // Kept until the background write ends: everything by value.
    return writeFrontmatterChange(changed, [trimmedKey, title = fileTitle(changed.fileUrl)](const QString &reason) {
        return QStringLiteral("Couldn't update ") + trimmedKey + QStringLiteral(" in ") + title + QStringLiteral(": ") + reason;
    });
}

bool VaultStore::addProperty(const QString &key, const QString &value, const QString &noteID)
{
    const auto found = m_notesByID.constFind(noteID);
    if (found == m_notesByID.constEnd())
        return false;
    const std::optional<QString> valid = PropertyEdit::validKey(key);
    if (!valid)
        return false;
    if (existingKey(*found, *valid))
        return false;
    return setProperty(value, *valid, noteID);
}

bool VaultStore::removeProperty(const QString &key, const QString &noteID)
{
    const auto found = m_notesByID.constFind(noteID);
    if (found == m_notesByID.constEnd())
        return false;
    const std::optional<QString> existing = existingKey(*found, key);
    if (!existing)
        return false;
    TovelNote changed = *found;
    changed.frontmatter.remove(*existing);
    return writeFrontmatterChange(changed, [key = *existing, title = fileTitle(changed.fileUrl)](const QString &reason) {
        return QStringLiteral("Couldn't remove ") + key + QStringLiteral(" from ") + title + QStringLiteral(": ") + reason;
    });
}

void VaultStore::addTag(const QString &tag, const TovelNote &note)
{
    const QString bare = bareTag(tag);
    if (bare.isEmpty())
        return;
    QStringList tags = tagList(tagsValue(note));
    const QString lowered = bare.toLower();
    if (std::any_of(tags.cbegin(), tags.cend(), [&](const QString &t) { return t.toLower() == lowered; }))
        return;
    tags.append(bare);
    TovelNote changed = note;
    changed.frontmatter.insert(tagsKey, writtenTagList(tags));
    save(changed);
}

void VaultStore::removeTag(const QString &tag, const TovelNote &note)
{
    QStringList tags = tagList(tagsValue(note));
    const QString lowered = tag.toLower();
    tags.removeIf([&](const QString &t) { return t.toLower() == lowered; });
    TovelNote changed = note;
    if (tags.isEmpty())
        changed.frontmatter.remove(tagsKey);
    else
        changed.frontmatter.insert(tagsKey, writtenTagList(tags));
    save(changed);
}

bool VaultStore::setNestedProperty(const QString &value, const QStringList &keyPath, const QString &noteID)
{
    const auto found = m_notesByID.constFind(noteID);
    if (found == m_notesByID.constEnd() || !found->frontmatterRaw)
        return false;
    const std::optional<QString> block = FrontmatterCodec::settingNestedValue(value, keyPath, found->frontmatterRaw);
    if (!block)
        return false;
    if (*block == *found->frontmatterRaw)
        return true;
    return setFrontmatterBlock(*block, noteID);
}

bool VaultStore::removeNestedProperty(const QStringList &keyPath, const QString &noteID)
{
    const auto found = m_notesByID.constFind(noteID);
    if (found == m_notesByID.constEnd() || !found->frontmatterRaw)
        return false;
    const std::optional<QString> block = FrontmatterCodec::removingNested(keyPath, found->frontmatterRaw);
    if (!block)
        return false;
    return setFrontmatterBlock(*block, noteID);
}

bool VaultStore::setFrontmatterBlock(const QString &block, const QString &noteID)
{
    const auto found = m_notesByID.constFind(noteID);
    if (found == m_notesByID.constEnd())
        return false;
    const QString body = liveDraft(noteID).value_or(found->body);
    const FrontmatterCodec::Split split = TovelParser::parseFrontmatter(PropertyEdit::replacingBlock(block, body));
    TovelNote changed = *found;
    changed.frontmatter = split.frontmatter.values;
    changed.frontmatterRaw = split.frontmatter.raw;
    changed.body = split.body;
    save(changed);
    return true;
}
