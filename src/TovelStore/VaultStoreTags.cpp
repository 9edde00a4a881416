#include "TovelStore/VaultStore.h"

#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Support/FileCoordinator.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/TextRules.h"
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

int VaultStore::renameTag(const QString &oldTag, const QString &newTag)
{
    const QString from = bareTag(oldTag);
    const QString to = bareTag(newTag);
    if (from.isEmpty() || to.isEmpty() || from == to)
        return 0;
    if (std::any_of(to.begin(), to.end(), [](QChar c) { return c.isSpace(); })) {
        setErrorMessage(QStringLiteral("A tag can't contain spaces."));
        return 0;
    }
    const auto failed = [&](const TovelNote &note, const TovelError &error) {
        setErrorMessage(QStringLiteral("Couldn't rewrite ") + fileTitle(note.fileUrl) + QStringLiteral(": ") + error.message());
    };
    QStringList changedFiles;
    const QList<TovelNote> notes = m_notes;
    for (const TovelNote &note : notes) {
        if (note.isCanvas() || note.isDocument())
            continue;
        // A note file that is a link to a file outside the vault is read, not rewritten wholesale.
        if (!writesInsideVault(note.fileUrl))
            continue;
        // Read and write under the file's lock, so that an append made meanwhile is not lost.
        std::optional<FileCoordinator::WriteLock> lock;
        try {
            lock.emplace(note.fileUrl, writeLockWaitMs);
        } catch (const TovelError &error) {
            failed(note, error);
            continue;
        }
        TextFileEncoding::Decoded file;
        try {
            file = TextFileEncoding::read(note.fileUrl);
        } catch (const TovelError &) {
            continue;
        }
        const QString renamed = TovelParser::renameTag(from, to, file.text);
        if (renamed == file.text)
            continue;
        if (m_snapshots)
            m_snapshots->snapshot(note.id(), file.text);
        try {
            file.encoding.write(renamed, note.fileUrl);
        } catch (const TovelError &error) {
            failed(note, error);
            continue;
        }
        recordSelfWrite(note.fileUrl);
        changedFiles.append(note.fileUrl);
    }
    if (!changedFiles.isEmpty() && !adoptChangedFiles({}, changedFiles, false, true))
        reloadNotes();
    return int(changedFiles.size());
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

bool VaultStore::writeFrontmatterChange(const TovelNote &changed, const std::function<QString(const QString &)> &failure)
{
    // The stored copy is what the file held when it was read: the version of what is replaced,
    // unless another program wrote since (then the change goes to a conflict copy).
    const auto stored = m_notesByID.constFind(changed.id());
    const std::optional<QString> replaced =
        stored != m_notesByID.constEnd() ? std::optional<QString>(stored->fileContents()) : std::nullopt;
    if (writeNoteFile(changed, replaced, [&](const TovelError &error) { return failure(error.message()); })
        != NoteWrite::written)
        return false;
    recordSelfWrite(changed.fileUrl);
    // The index follows off the main thread: at 10,000 notes its build would hold the window.
    if (adoptChangedFiles({}, {changed.fileUrl}, true, false))
        rebuildDerivedIndexesInBackground();
    else
        reloadNotes();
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
    return writeFrontmatterChange(changed, [&](const QString &reason) {
        return QStringLiteral("Couldn't update ") + trimmedKey + QStringLiteral(" in ") + fileTitle(changed.fileUrl)
            + QStringLiteral(": ") + reason;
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
    return writeFrontmatterChange(changed, [&](const QString &reason) {
        return QStringLiteral("Couldn't remove ") + *existing + QStringLiteral(" from ") + fileTitle(changed.fileUrl)
            + QStringLiteral(": ") + reason;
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
