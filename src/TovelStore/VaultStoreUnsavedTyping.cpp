#include "TovelStore/VaultStore.h"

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
