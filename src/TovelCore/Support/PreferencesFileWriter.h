#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

// Writes preferences to their file on a thread of its own, so that whoever changes a value waits
// neither for the disk nor for an earlier write. Values handed over while a write runs replace
// one another and are written next, in one go: the newest always reaches the file. The file is
// replaced atomically, so that it holds the values of one write or another whole, never a mix.
class PreferencesFileWriter {
public:
    explicit PreferencesFileWriter(QString filePath);
    // Writes what is pending, then stops the thread.
    ~PreferencesFileWriter();
    PreferencesFileWriter(const PreferencesFileWriter &) = delete;
    PreferencesFileWriter &operator=(const PreferencesFileWriter &) = delete;

    // Hands over every value the file is to hold from now on.
    void write(QHash<QString, QVariant> values);
    // Returns once the values handed over before the call are in the file, or their write failed.
    void flush();

private:
    void run();
    void writeFile(const QHash<QString, QVariant> &values) const;

    const QString m_filePath;
    std::mutex m_mutex;
    std::condition_variable m_wake;    // for the thread: values wait, or the writer goes
    std::condition_variable m_written; // for flush: a write ended
    std::optional<QHash<QString, QVariant>> m_pending;
    std::uint64_t m_handedOver = 0; // how many times values were handed over
    std::uint64_t m_finished = 0;   // the hand-over the last ended write took
    bool m_stopping = false;
    std::thread m_thread; // started at the first hand-over: most preferences are only read
};
