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

    // A write made at once is newer than anything still asked for the same file: what waits is
    // dropped (an older text, or a forget that must not remove what is kept now), and one being
    // written is waited for, so that it cannot land after.
    void settle(const QString &file)
    {
        std::unique_lock lock(m_mutex);
        m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [&](const Job &waiting) { return waiting.file == file; }),
                     m_jobs.end());
        m_done.notify_all();
        m_done.wait(lock, [&] { return !m_busy || m_busyFile != file; });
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
            m_busyFile = job.file;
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
    QString m_busyFile;
    bool m_stopping = false;
    std::thread m_thread;
};

// The JSON of one string given as UTF-8, quotes and all. A note of megabytes is written every half
// second while it is typed in: this is one pass over its UTF-8, where building a document made
// three copies of the text and encoded it twice.
void appendJsonString(QByteArray &out, const QByteArray &utf8)
{
    static const char hex[] = "0123456789abcdef";
    out.reserve(out.size() + utf8.size() + utf8.size() / 16 + 2);
    out.append('"');
    qsizetype plain = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(utf8.constData() + plain, i - plain);
        plain = i + 1;
        switch (byte) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
            out.append(escaped, 6);
        }
        }
    }
    out.append(utf8.constData() + plain, utf8.size() - plain);
    out.append('"');
}

// What a write needs of a kept text: its fields' UTF-8.
struct KeptBytes {
    QByteArray vaultRoot;
    QByteArray noteId;
    QByteArray fileUrl;
    QByteArray contents;
    static KeptBytes of(const Kept &kept)
    {
        return {kept.vaultRoot.toUtf8(), kept.noteId.toUtf8(), kept.fileUrl.toUtf8(), kept.contents.toUtf8()};
    }
};

QByteArray keptJson(const KeptBytes &kept)
{
    QByteArray json("{");
    const std::pair<const char *, const QByteArray *> fields[] = {
        {"vault", &kept.vaultRoot}, {"note", &kept.noteId}, {"file", &kept.fileUrl}, {"text", &kept.contents}};
    for (const auto &[name, value] : fields) {
        if (json.size() > 1)
            json.append(',');
        json.append('"').append(name).append("\":");
        appendJsonString(json, *value);
    }
    json.append('}');
    return json;
}

} // namespace

std::optional<QString> folder()
{
    const std::optional<QString> support = TovelSupportDirectory::tovelFolderPath();
    if (!support)
        return std::nullopt;
    return *support + QStringLiteral("/Unsaved typing");
}

namespace {

bool write(const QString &place, const QString &file, const KeptBytes &bytes)
{
    try {
        FileAccess::makeFolders(place);
        // Only the user may read what they typed.
        FileAccess::writeAtomically(file, keptJson(bytes), true);
        return true;
    } catch (const TovelError &) {
        return false;
    }
}

} // namespace

bool keep(const Kept &kept)
{
    const std::optional<QString> place = folder();
    if (!place)
        return false;
    const QString file = fileFor(*place, kept.vaultRoot, kept.noteId);
    Writer::shared().settle(file);
    return write(*place, file, KeptBytes::of(kept));
}

void keepInBackground(const Kept &kept)
{
    const std::optional<QString> place = folder();
    if (!place)
        return;
    const QString file = fileFor(*place, kept.vaultRoot, kept.noteId);
    // The note's text is the editor's own buffer, shared: held while the file is written, the next
    // key typed would copy the whole note to change it. The writer takes its bytes first and lets
    // go of the text before anything slower.
    Writer::shared().add(file, [place = *place, file, kept = Kept(kept)]() mutable {
        const KeptBytes bytes = KeptBytes::of(kept);
        kept = {};
        write(place, file, bytes);
    }, true);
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
