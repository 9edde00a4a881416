/*
 * Carries tables of values from any caller to one background thread that writes them to disk.
 * write leaves a single pending table and raises a counter; run takes the table, writes it
 * unlocked and publishes the counter it took, which flush waits for. m_mutex guards this shared
 * state.
 */
#include "TovelCore/Support/PreferencesFileWriter.h"
#include "TovelCore/Support/PreferencesFileFormat.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFileInfo>

PreferencesFileWriter::PreferencesFileWriter(QString filePath) : m_filePath(std::move(filePath)) {}

PreferencesFileWriter::~PreferencesFileWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void PreferencesFileWriter::write(QHash<QString, QVariant> values)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(values);
        ++m_handedOver;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void PreferencesFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t wanted = m_handedOver;
    m_written.wait(lock, [&] { return m_finished >= wanted; });
}

void PreferencesFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_pending.has_value() || m_stopping; });
        // Testing m_pending rather than m_stopping lets a table handed over just before the
        // destructor still be written.
        if (!m_pending)
            return; // going, and everything handed over is written
        QHash<QString, QVariant> values = std::move(*m_pending);
        m_pending.reset();
        // Read under the same lock as the table. If the counter goes from 3 to 5 during the write,
        // m_finished becomes 3 and a flush that wants 5 waits on.
        const std::uint64_t taken = m_handedOver;
        lock.unlock();
        writeFile(values);
        values = {};
        lock.lock();
        m_finished = taken;
        m_written.notify_all();
    }
}

void PreferencesFileWriter::writeFile(const QHash<QString, QVariant> &values) const
{
    try {
        const QByteArray text = PreferencesFileFormat::serialise(values);
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        FileAccess::writeAtomically(m_filePath, text);
    } catch (const std::exception &error) {
        // Nothing may escape the thread; the values stay in memory and go with the next write.
        qWarning("Preferences: cannot write %s: %s", qPrintable(m_filePath), error.what());
    }
}
