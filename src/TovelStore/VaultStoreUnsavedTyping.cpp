#include "TovelStore/VaultStore.h"

#include "TovelStore/UnsavedTyping.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/TextFileEncoding.h"
#include "TovelCore/Support/TovelError.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

// MARK: - Saves tried again

void VaultStore::retryLater(const QString &id)
{
    m_savesToRetry.insert(id);
    scheduleRetry();
}

void VaultStore::scheduleRetry()
{
    // While retrying, the wait for the next round is chosen once the round is over.
    if (m_retryTask || m_retryingSaves)
        return;
    m_retryTask = m_services.scheduler->schedule(m_retryDelayMs, [this] {
        m_retryTask = 0;
        retryUnsavedTyping();
    });
}

void VaultStore::retryUnsavedTyping()
{
    m_services.scheduler->cancel(std::exchange(m_retryTask, 0));
    const QSet<QString> waiting = std::exchange(m_savesToRetry, {});
    m_retryingSaves = true;
    for (const QString &waitingId : waiting) {
        // The note may have been renamed meanwhile: its typing went with it.
        const QString id = currentNoteId(waitingId);
        const auto stored = m_notesByID.constFind(id);
        if (stored == m_notesByID.constEnd() || !hasUnsavedDraft(id)) {
            m_fileMissingSince.remove(waitingId);
            continue;
        }
        // The stored note with the typing merged in, as any caller that rewrites a note saves it.
        // A copy: the save replaces what the table holds.
        const TovelNote note = *stored;
        save(note);
    }
    m_retryingSaves = false;
    if (m_savesToRetry.isEmpty()) {
        m_retryDelayMs = firstRetryMs;
        return;
    }
    m_retryDelayMs = std::min(m_retryDelayMs * 2, longestRetryMs);
    scheduleRetry();
}

void VaultStore::keepTypingOfVanishedFile(const TovelNote &note, const QString &body)
{
    const QString &id = note.id();
    if (const auto stored = m_notesByID.constFind(id); stored != m_notesByID.constEnd() && stored->body != body)
        registerLiveDraft(body, id);
    const QDateTime now = m_services.clock->now();
    const auto since = m_fileMissingSince.constFind(id);
    if (since == m_fileMissingSince.constEnd()) {
        m_fileMissingSince.insert(id, now);
    } else if (since->msecsTo(now) >= vanishedFileGraceMs) {
        // No report came: the vault is looked at again, which pairs a rename or keeps the typing
        // of a note that is gone as a recovered note.
        m_fileMissingSince.remove(id);
        reloadFromDisk({note.fileUrl});
    }
    retryLater(id);
}

// MARK: - Typing kept outside the vault

void VaultStore::keepTyping(const QString &id)
{
    if (!m_vault)
        return;
    // The first change is kept at once; later ones together, at most every interval.
    if (m_keepTypingTask) {
        m_typingToKeep.insert(id);
        return;
    }
    writeKeptTyping(id);
    m_keepTypingTask = m_services.scheduler->schedule(keptTypingIntervalMs, [this] {
        m_keepTypingTask = 0;
        flushKeptTyping();
    });
}

void VaultStore::keepTypingSoon(const QString &id)
{
    m_typingToKeep.insert(id);
    if (!m_keepTypingTask) {
        m_keepTypingTask = m_services.scheduler->schedule(0, [this] {
            m_keepTypingTask = 0;
            flushKeptTyping();
        });
    }
}

void VaultStore::flushKeptTyping()
{
    const QSet<QString> ids = std::exchange(m_typingToKeep, {});
    if (ids.isEmpty())
        return;
    for (const QString &id : ids)
        writeKeptTyping(id);
    m_keepTypingTask = m_services.scheduler->schedule(keptTypingIntervalMs, [this] {
        m_keepTypingTask = 0;
        flushKeptTyping();
    });
}

void VaultStore::writeKeptTyping(const QString &id)
{
    if (!m_vault)
        return;
    const auto draft = liveDrafts.constFind(id);
    const auto stored = m_notesByID.constFind(id);
    if (stored == m_notesByID.constEnd()) {
        if (draft != liveDrafts.constEnd())
            UnsavedTyping::keepInBackground({m_vault->rootUrl(), id, m_vault->rootUrl() + QLatin1Char('/') + id, draft->text()});
        return;
    }
    // Text the store shows whose write is on its way, or did not reach the file, is unsaved typing too.
    const bool unwritten = m_backgroundSaves.contains(stored->fileUrl) || m_unwrittenTexts.contains(id);
    const std::optional<QString> typing = draft == liveDrafts.constEnd() ? std::nullopt : std::optional(draft->text());
    if (!typing ? !unwritten : (stored->body == *typing && !unwritten))
        return;
    TovelNote typed = *stored;
    if (typing)
        typed.body = *typing;
    UnsavedTyping::keepInBackground({m_vault->rootUrl(), id, stored->fileUrl, typed.fileContents()});
}

void VaultStore::keepTypingAt(const QString &readAs, const QString &newId, const QString &typing)
{
    if (!m_vault)
        return;
    const QString url = m_vault->rootUrl() + QLatin1Char('/') + newId;
    const auto stored = m_notesByID.constFind(readAs);
    if (stored == m_notesByID.constEnd()) {
        UnsavedTyping::keep({m_vault->rootUrl(), newId, url, typing});
        return;
    }
    // The whole file as it would be written, frontmatter and all.
    TovelNote typed = *stored;
    typed.body = typing;
    UnsavedTyping::keep({m_vault->rootUrl(), newId, url, typed.fileContents()});
}

void VaultStore::forgetKeptTyping(const QString &id)
{
    m_typingToKeep.remove(id);
    m_fileMissingSince.remove(id);
    if (m_vault)
        UnsavedTyping::forget(m_vault->rootUrl(), id);
}

void VaultStore::offerKeptTyping()
{
    if (!m_vault)
        return;
    const QString root = m_vault->rootUrl();
    const QChar quote = QLatin1Char('"');
    QStringList written;
    QString message;
    for (const UnsavedTyping::Kept &kept : UnsavedTyping::keptFor(root)) {
        // Typing of this session is still on its way to the disk.
        if (liveDrafts.contains(kept.noteId))
            continue;
        const std::optional<QString> onDisk = TextFileEncoding::text(kept.fileUrl);
        if (onDisk == kept.contents) {
            UnsavedTyping::forget(root, kept.noteId);
            continue;
        }
        // Beside the note, or at the top of the vault when its folder is gone; never inside
        // anything but the vault.
        const QString title = FileName::baseName(kept.fileUrl);
        const QString beside = QFileInfo(kept.fileUrl).absolutePath();
        const QString folder = QFileInfo(beside).isDir() && writesInsideVault(beside) ? beside : root;
        try {
            const QString url =
                writeUnderFreeName(folder, title + QStringLiteral(" (recovered)"), QStringLiteral("md"), kept.contents.toUtf8());
            written.append(url);
            UnsavedTyping::forget(root, kept.noteId);
            message = quote + title + quote
                + QStringLiteral(" had typing that had not been saved when Tovel last stopped. It was saved as ") + quote
                + FileName::baseName(url) + quote + QStringLiteral(" so nothing is lost.");
        } catch (const TovelError &error) {
            // Kept for the next time; the user learns why it could not be put in the vault.
            message = QStringLiteral("Couldn't save ") + title + QStringLiteral(": ") + error.message();
        }
    }
    if (!written.isEmpty() && !adoptChangedFiles({}, written, true, false))
        reloadNotes();
    if (!message.isEmpty())
        setErrorMessage(message);
}
