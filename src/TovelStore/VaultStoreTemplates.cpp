#include "TovelStore/VaultStore.h"

#include "TovelStore/FileJobQueue.h"
#include "TovelStore/FolderListing.h"

#include "TovelCore/Daily/TemplatePropertyMerge.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QDir>
#include <cerrno>

namespace {

const QString exampleTemplateName = QStringLiteral("Meeting Notes");

// The folder part of a note id: everything before its last "/", empty at the vault root.
QString folderOf(const QString &id)
{
    const qsizetype slash = id.lastIndexOf(u'/');
    return slash < 0 ? QString() : id.left(slash);
}

} // namespace

const QString VaultStore::exampleTemplateText = QStringLiteral(
    "---\n"
    "type: meeting\n"
    "date: {{date}}\n"
    "---\n"
    "# {{title}}\n"
    "\n"
    "**When:** {{date:EEEE d MMMM}} at {{time}}\n"
    "**With:** {{prompt:Who was there}}\n"
    "**About:** {{prompt:What is it about}}\n"
    "\n"
    "## Notes\n"
    "\n"
    "- {{cursor}}\n"
    "\n"
    "## Actions\n"
    "\n"
    "- [ ] \n"
    "\n"
    "Follow up: {{tomorrow}}");

QString VaultStore::templateFolderName() const
{
    return defaults().string(QStringLiteral("TovelTemplateFolder")).value_or(QStringLiteral("templates"));
}

QList<TovelNote> VaultStore::templates() const
{
    const QString prefix = templateFolderName() + u'/';
    QList<TovelNote> found;
    // Every menu of a 50,000-note vault asks, so the ids are first told apart by their first
    // letter, folded as the comparison ignoring case folds it; only those that share it are
    // compared whole, in place (a lowered copy of every id would be made for each menu).
    const char16_t first = prefix.front().unicode();
    const bool firstIsWhole = !QChar::isSurrogate(first);
    const char32_t foldedFirst = QChar::toCaseFolded(char32_t(first));
    for (const TovelNote &note : m_notes) {
        const QString &id = note.id();
        if (id.size() < prefix.size())
            continue;
        if (firstIsWhole && QChar::toCaseFolded(char32_t(id.front().unicode())) != foldedFirst)
            continue;
        if (id.startsWith(prefix, Qt::CaseInsensitive))
            found.append(note);
    }
    return found;
}

std::optional<QString> VaultStore::templateFolderPath() const
{
    if (!m_vault)
        return std::nullopt;
    // The preference may name nested folders, but never one outside the vault.
    const std::optional<QString> folder = VaultPath::confinedFolder(m_vault->rootUrl(), templateFolderName());
    if (!folder || !writesInsideVault(*folder))
        return std::nullopt; // also a link that leads out of the vault
    QDir().mkpath(*folder); // a failure shows up as a failed write
    return folder;
}

void VaultStore::createExampleTemplate()
{
    if (!m_vault)
        return;
    const std::optional<QString> folder = templateFolderPath();
    if (!folder)
        return;
    const QString folderName = templateFolderName();
    const QString file = *folder + u'/' + exampleTemplateName + QStringLiteral(".md");
    const QString id = folderName + u'/' + exampleTemplateName + QStringLiteral(".md");
    const QString vaultRoot = m_vault->rootUrl();
    const quint64 epoch = m_vaultEpoch;
    // Written, synced and read back on the file queue, behind the writes queued before it, as a
    // save is; the window's thread takes the one note in where it sorts.
    m_fileJobs->enqueue([this, file, id, folderName, vaultRoot, epoch]() -> FileJobQueue::Finish {
        bool written = false;
        bool failed = false;
        try {
            // Created exclusively: a template that appears meanwhile is never replaced.
            written = FileAccess::createExclusively(file, exampleTemplateText.toUtf8());
        } catch (const FileError &) {
            // Not reported: the notes are reloaded all the same and the (missing) example selected.
            failed = true;
        }
        std::optional<TovelNote> note = written ? Vault::loadNote(file, vaultRoot) : std::nullopt;
        // On the main thread, while the store is there.
        return [this, file, id, folderName, epoch, written, failed, note = std::move(note)] {
            if (epoch != m_vaultEpoch)
                return;
            if (!written && !failed) {
                setErrorMessage(QStringLiteral("You already have a \"") + exampleTemplateName + QStringLiteral("\" template."));
                return;
            }
            if (written)
                recordSelfWrite(file);
            // Only the folders made here are checked against the hidden one: the others were when
            // they were listed.
            if (const QStringList made = visibleFolderPaths(FolderListing::missingFolders(m_vaultFolderPaths, folderName));
                !made.isEmpty())
                setVaultFolderPaths(m_vaultFolderPaths + made);
            if (note)
                adoptNotes({}, {*note}, true, false);
            else
                reloadNotes();
            setSelectedNoteID(id);
        };
    });
}

void VaultStore::saveAsTemplate(const TovelNote &note, const QString &name)
{
    if (!m_vault)
        return;
    const QString trimmed = TextRules::trimmedHorizontally(name);
    if (trimmed.isEmpty())
        return;
    const std::optional<QString> folder = templateFolderPath();
    try {
        // Both the folder preference and the typed name stay inside the vault.
        const std::optional<QString> file = folder ? VaultPath::confined(*folder, trimmed + QStringLiteral(".md"))
                                                   : std::nullopt;
        if (!file)
            throw FileError::fromErrno(trimmed, EINVAL);
        if (!FileAccess::createExclusively(*file, note.fileContents().toUtf8())) {
            setErrorMessage(QStringLiteral("A template called \"") + trimmed + QStringLiteral("\" already exists."));
            return;
        }
        recordSelfWrite(*file);
        setVaultFolderPaths(visibleFolderPaths(FolderListing::withFolder(m_vaultFolderPaths, templateFolderName())));
        if (!adoptChangedFiles({}, {*file}, true, false))
            reloadNotes();
    } catch (const FileError &error) {
        setErrorMessage(QStringLiteral("Couldn't save the template: ") + error.message());
        return;
    }
}

QList<TemplateTokens::Prompt> VaultStore::templatePrompts(const TovelNote &templateNote) const
{
    return TemplateTokens::prompts(templateNote.fileContents());
}

QString VaultStore::applyTemplate(const TovelNote &templateNote, const QString &title,
                                  const QHash<QString, QString> &answers, const QString &folder) const
{
    return TemplateTokens::newNote(templateNote.fileContents(), title, folder, answers, m_services.clock->now());
}

QString VaultStore::templateInsertion(const TovelNote &templateNote, const TovelNote &target,
                                      const QHash<QString, QString> &answers) const
{
    const TemplateTokens::Context context{target.title(), m_services.clock->now(), folderOf(target.id()), target.id(),
                                          answers, DateCalendar::current()};
    return TemplateTokens::apply(templateNote.body, context);
}

std::optional<VaultStore::TemplateInsertion> VaultStore::templateInsertionNote(const TovelNote &templateNote,
                                                                               const TovelNote &target,
                                                                               const QHash<QString, QString> &answers) const
{
    const FrontmatterCodec::Split expanded = FrontmatterCodec::split(TemplateTokens::newNote(
        templateNote.fileContents(), target.title(), folderOf(target.id()), answers, m_services.clock->now()));
    TovelNote result = target;

    if (const auto transplant = TemplatePropertyMerge::transplant(expanded.frontmatter.raw, target.frontmatterRaw,
                                                                  target.frontmatter)) {
        result.frontmatterRaw = transplant->raw;
        const FrontmatterCodec::Split reparsed = FrontmatterCodec::split(transplant->raw + u'\n');
        for (const QString &key : transplant->keys)
            result.frontmatter.insert(key, reparsed.frontmatter.values.value(key));
    }
    result.frontmatter = TemplatePropertyMerge::merge(expanded.frontmatter.values, expanded.frontmatter.unrepresentableKeys(),
                                                      result.frontmatter, result.unrepresentablePropertyKeys());

    std::optional<qsizetype> caret;
    const TemplateTokens::CursorSplit cursor = TemplateTokens::splitCursor(expanded.body);
    if (!cursor.text.trimmed().isEmpty()) {
        qsizetype dropped = 0;
        while (dropped < cursor.text.size() && cursor.text[dropped] == u'\n')
            ++dropped;
        const QString insertion = cursor.text.mid(dropped);
        const QString separator = target.body.isEmpty()          ? QString()
                                  : target.body.endsWith(u'\n') ? QStringLiteral("\n")
                                                                : QStringLiteral("\n\n");
        result.body = target.body + separator + insertion;
        if (cursor.offset) {
            // The marker counted from the start of the expanded body, which still held the dropped line feeds.
            const qsizetype intoInsertion = *cursor.offset - dropped;
            caret = TextRules::characterCount(target.body) + TextRules::characterCount(separator)
                + (intoInsertion >= 1 ? intoInsertion : 0);
        }
    }

    if (result.frontmatter == target.frontmatter && result.body == target.body
        && result.frontmatterRaw == target.frontmatterRaw)
        return std::nullopt;
    return TemplateInsertion{result, caret};
}

QString VaultStore::newNoteMenuTitle() const
{
    const QString folder = newNoteFolder();
    if (folder.isEmpty())
        return QStringLiteral("New Note");
    return QStringLiteral("New Note in ") + FileName::lastComponent(folder);
}
