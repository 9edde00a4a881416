#include "TovelStore/VaultStore.h"

#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelStore/BoardFileWrite.h"
#include "TovelStore/FileJobQueue.h"

#include <QMutexLocker>

// One board's writes on their way to the background. The newest edit waits here until a write
// takes it; edits arriving meanwhile replace it. The writes of one board run one after the other
// (the file jobs run in order), each expecting the file as the write before it left it.
struct VaultStore::BoardWriteSlot {
    QMutex mutex;
    std::optional<CanvasDocument> waiting; // guarded by `mutex`
    TovelNote note;                        // guarded by `mutex`: the note the waiting edit belongs to
    std::optional<QDateTime> lastWrite;    // guarded by `mutex`: the date the newest write left
    int unsettled = 0;                     // main thread only: writes queued and not settled
};

void VaultStore::commitCanvas(const CanvasDocument &document, const TovelNote &note)
{
    // A board behind a link out of the vault takes the guarded path: its copy goes into the vault.
    if (leadsOutOfVault(note.fileUrl)) {
        saveCanvas(document, note);
        return;
    }
    std::shared_ptr<BoardWriteSlot> &entry = m_boardWrites[note.id()];
    if (!entry)
        entry = std::make_shared<BoardWriteSlot>();
    const std::shared_ptr<BoardWriteSlot> slot = entry;
    bool queued = false;
    {
        QMutexLocker lock(&slot->mutex);
        queued = slot->waiting.has_value();
        slot->waiting = document;
        slot->note = note;
        // With none of its writes in flight, the store's record of the last write is the newest.
        if (slot->unsettled == 0)
            slot->lastWrite = boardFileExpectation(note).lastWrite;
    }
    if (queued)
        return;

    ++slot->unsettled;
    const std::shared_ptr<SnapshotStore> snapshots = m_snapshots;
    const quint64 epoch = m_vaultEpoch;
    const QDateTime now = m_services.clock->now();
    m_fileJobs->enqueue([this, slot, snapshots, epoch, now]() -> FileJobQueue::Finish {
        std::optional<CanvasDocument> document;
        TovelNote note;
        BoardFileExpectation expected;
        {
            QMutexLocker lock(&slot->mutex);
            document = std::exchange(slot->waiting, std::nullopt);
            note = slot->note;
            expected.lastWrite = slot->lastWrite;
        }
        expected.loaded = note.loadedModificationDate;
        BoardFileWrite outcome;
        if (document) {
            outcome = writeBoardFile(*document, note.fileUrl, note.id(), expected, snapshots.get(), now);
            if (outcome.kind == BoardFileWrite::Kind::written) {
                QMutexLocker lock(&slot->mutex);
                slot->lastWrite = outcome.modified.value_or(now);
            }
        }
        // On the main thread, while the store is there.
        return [this, slot, note, outcome, epoch] {
            --slot->unsettled;
            if (epoch != m_vaultEpoch)
                return;
            settleBoardWrite(note, outcome);
        };
    });
}

bool VaultStore::boardWriteIsPending(const QString &id) const
{
    const auto slot = m_boardWrites.constFind(id);
    return slot != m_boardWrites.constEnd() && (*slot)->unsettled > 0;
}
