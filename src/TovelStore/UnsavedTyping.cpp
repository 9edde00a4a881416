#include "TovelStore/UnsavedTyping.h"

#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace UnsavedTyping {

namespace {

// Named by a digest of the vault and the note, so that any note id (slashes, any length) makes
// one plain file name.
QString fileFor(const QString &folder, const QString &vaultRoot, const QString &noteId)
{
    const QByteArray key = vaultRoot.toUtf8() + '\0' + noteId.toUtf8();
    return folder + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32))
        + QStringLiteral(".json");
}

// One thread, started on the first background write, that writes and forgets in the order asked.
class Writer {
public:
    static Writer &shared()
    {
        static Writer writer;
        return writer;
    }

    ~Writer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // A write for a file replaces one for the same file still waiting: the newest text is what
    // must be kept, and it is still written after everything asked before it.
    void add(const QString &file, std::function<void()> job, bool replacesWaiting)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (replacesWaiting) {
                m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                            [&](const Job &waiting) { return waiting.replaceable && waiting.file == file; }),
                             m_jobs.end());
            }
            m_jobs.push_back({file, std::move(job), replacesWaiting});
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    void waitUntilDone()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }

private:
    struct Job {
        QString file;
        std::function<void()> work;
        bool replaceable = false;
    };

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, with nothing left to write
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            lock.unlock();
            job.work();
            lock.lock();
            m_busy = false;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace

std::optional<QString> folder()
{
    const std::optional<QString> support = TovelSupportDirectory::tovelFolderPath();
    if (!support)
        return std::nullopt;
    return *support + QStringLiteral("/Unsaved typing");
}

bool keep(const Kept &kept)
{
    const std::optional<QString> place = folder();
    if (!place)
        return false;
    const QJsonObject object{{QStringLiteral("vault"), kept.vaultRoot},
                             {QStringLiteral("note"), kept.noteId},
                             {QStringLiteral("file"), kept.fileUrl},
                             {QStringLiteral("text"), kept.contents}};
    try {
        FileAccess::makeFolders(*place);
        // Only the user may read what they typed.
        FileAccess::writeAtomically(fileFor(*place, kept.vaultRoot, kept.noteId),
                                    QJsonDocument(object).toJson(QJsonDocument::Compact), true);
        return true;
    } catch (const TovelError &) {
        return false;
    }
}

void keepInBackground(const Kept &kept)
{
    const std::optional<QString> place = folder();
    if (!place)
        return;
    Writer::shared().add(fileFor(*place, kept.vaultRoot, kept.noteId), [kept] { keep(kept); }, true);
}

void waitForBackgroundWrites()
{
    Writer::shared().waitUntilDone();
}

void forget(const QString &vaultRoot, const QString &noteId)
{
    const std::optional<QString> place = folder();
    if (!place)
        return;
    // Queued behind any write for the note, so that a write asked for earlier cannot bring back
    // what is forgotten now.
    const QString file = fileFor(*place, vaultRoot, noteId);
    Writer::shared().add(file, [file] { QFile::remove(file); }, false);
}

QList<Kept> keptFor(const QString &vaultRoot)
{
    waitForBackgroundWrites();
    QList<Kept> found;
    const std::optional<QString> place = folder();
    if (!place)
        return found;
    const QDir dir(*place);
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QByteArray bytes;
        try {
            bytes = FileAccess::readAll(dir.filePath(name));
        } catch (const TovelError &) {
            continue;
        }
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        Kept kept{object.value(QStringLiteral("vault")).toString(), object.value(QStringLiteral("note")).toString(),
                  object.value(QStringLiteral("file")).toString(), object.value(QStringLiteral("text")).toString()};
        if (kept.vaultRoot == vaultRoot && !kept.noteId.isEmpty() && dir.filePath(name) == fileFor(*place, vaultRoot, kept.noteId))
            found.append(std::move(kept));
    }
    return found;
}

} // namespace UnsavedTyping
