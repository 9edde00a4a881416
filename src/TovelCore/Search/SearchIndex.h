#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

class DatabaseQueue;
struct TovelNote;

// The per-vault full-text database: SQLite FTS5 in the support folder, "<vault key>.sqlite".
// Rebuilds write only what changed, by a content hash of each note's title and indexed text.
// The object may be used from several threads: every database access goes through the vault's
// one serial queue, and rebuilds exclude each other.
class SearchIndex {
public:
    struct Result {
        QString id;
        QString title;
        QString snippet; // the body around the match, matched terms between SnippetMarkup's markers
        double score = 0; // the negated bm25 rank: larger is better
        bool operator==(const Result &) const = default;
    };

    struct RebuildStats {
        int inserted = 0;
        int removed = 0;
        bool operator==(const RebuildStats &) const = default;
    };

    // Another vault's database unchanged for longer than this goes at the sweep.
    static constexpr qint64 abandonedDatabaseAge = 2592000;
    // The most databases the sweep leaves beside the one in use.
    static constexpr int maximumKeptDatabases = 60;

    // The vault key of the folder at `vaultRoot`: its name ("/" as "_"), "-" and the FNV-1a hash
    // of its cleaned path in lower-case hexadecimal.
    static QString key(const QString &vaultRoot);
    // FNV-1a 64 over the title's UTF-8, a zero byte and the text's UTF-8, read as signed.
    static qint64 contentHash(const QString &title, const QString &body);

    // The full-text table and the ranked search as this index runs them (parameters: the two
    // snippet markers, the match expression, the limit), for comparing against SQLite alone.
    static QString contentTableSql();
    static QString rankedSearchSql();

    explicit SearchIndex(QString vaultKey);
    ~SearchIndex();

    // Opens or creates the database and its tables, loads the stored hashes and, on the first
    // open of the run, sweeps abandoned databases. Without a support folder it does nothing.
    // Throws DatabaseError.
    void open();
    bool isOpen() const;
    // The database file once open.
    std::optional<QString> databasePath() const;

    // Brings the database up to date with `notes`, every note of the vault. Throws DatabaseError
    // when the write fails; the bookkeeping then stays as it was.
    void rebuild(const QList<TovelNote> &notes);
    RebuildStats lastRebuildStats() const;
    int lastRebuildSQLiteSteps() const;

    // Ranked hits for a search-box query, at most `limit`.
    QList<Result> search(const QString &query, int limit = 30) const;
    // The ids of notes whose title or text holds the phrase; absent when the query cannot run.
    std::optional<QStringList> noteIds(const QString &containingPhrase) const;

    // The sweep itself, without the once-per-run guard: in the kept file's folder, removes the
    // other "sqlite" databases unchanged since before `now` minus the age limit, then all but the
    // newest kept-count, then the empty folders directly inside "snapshots".
    static void removeAbandonedDatabases(const QString &keeping, const QDateTime &now);

private:
    static void sweepAbandonedDatabases(const QString &keeping);
    static std::optional<QList<Result>> attempt(const QString &match, int limit, DatabaseQueue &queue);
    std::shared_ptr<DatabaseQueue> queue() const;

    mutable QMutex m_stateMutex; // guards the queue pointer and the statistics
    std::shared_ptr<DatabaseQueue> m_dbQueue;
    QString m_vaultKey;
    QHash<QString, qint64> m_indexedHashes;
    RebuildStats m_lastRebuildStats;
    int m_lastRebuildSQLiteSteps = 0;
    bool m_hasReconciled = false;
    QHash<QString, QList<qint64>> m_rowIds;
    bool m_rowIdsAreComplete = false;
    QMutex m_rebuildLock;
};
