#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Clock;
class Preferences;

// The version history of the notes of one vault, kept outside the vault in the support folder:
// "snapshots/<vault folder>/<note folder>/<seconds>.<milliseconds>[<counter>].md" (older versions
// are named by whole seconds and still read), with a marker file ".tovel-note-id" in each note
// folder naming the note it belongs to. Every file error is absorbed: the store never
// reports a failure, and a failed step leaves the history as it was or with fewer versions.
class SnapshotStore {
public:
    struct Snapshot {
        QString id;     // the version's file name, a decimal number of seconds and ".md"
        QDateTime date; // when it was kept, read from the name
        QString url;    // the version's file
        // The date in the medium date style and the short time style of the user's locale.
        QString displayDate() const;
        bool operator==(const Snapshot &) const = default;
    };

    static constexpr qint64 defaultCount = 20;
    static constexpr qint64 defaultDays = 30;

    // `vaultKey` is the vault folder's name. Preferences and clock default to the application's.
    explicit SnapshotStore(QString vaultKey);
    SnapshotStore(QString vaultKey, Preferences &preferences, const Clock &clock);

    const QString &vaultKey() const { return m_vaultKey; }

    // Keeps `contents` as a new version unless the newest version holds the same text, then prunes.
    void snapshot(const QString &noteId, const QString &contents);
    // The note's versions, newest first. Claims the note's folder when it has none yet.
    QList<Snapshot> snapshots(const QString &noteId);
    // The version's text, absent when it cannot be read as UTF-8.
    std::optional<QString> contents(const Snapshot &snapshot) const;
    // Moves the history of `oldId` into the folder of `newId`.
    void rekey(const QString &oldId, const QString &newId);

private:
    std::optional<QString> rootUrl() const;
    QStringList candidateFolders(const QString &noteId) const;
    std::optional<QString> existingFolder(const QString &noteId) const;
    std::optional<QString> folder(const QString &noteId) const;
    QList<Snapshot> snapshotsIn(const QString &folder) const;
    void prune(const QString &folder) const;
    qint64 maxAge() const;

    QString m_vaultKey;
    Preferences &m_preferences;
    const Clock &m_clock;
};
