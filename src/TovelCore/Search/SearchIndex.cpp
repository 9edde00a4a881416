/*
 * Keeps a full-text index of notes in an SQLite file and answers searches from it. open() creates
 * the tables and loads the stored hashes, and until it has succeeded searches find nothing and
 * rebuild() does nothing. rebuild() compares the notes with those hashes and writes only the
 * differences, in one transaction. m_rebuildLock keeps rebuilds apart, while m_stateMutex guards
 * the queue pointer and the last rebuild's figures. Searches take their own copy of the queue
 * pointer and need neither lock while they run.
 */
#include "TovelCore/Search/SearchIndex.h"

#include "TovelCore/Search/DatabaseError.h"
#include "TovelCore/Search/DatabaseQueue.h"
#include "TovelCore/Search/PhraseHits.h"
#include "TovelCore/Search/SearchQueryParser.h"
#include "TovelCore/Search/SnippetMarkup.h"
#include "TovelCore/Support/ParallelFor.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <atomic>

Q_LOGGING_CATEGORY(lcSearchIndex, "tovel.search")

namespace {

// Stored note hashes and the result of key() both depend on these values. Changing them makes
// every stored note look changed and gives each vault a different key.
constexpr quint64 fnvBasis = 0xcbf29ce484222325ULL;
constexpr quint64 fnvPrime = 0x100000001b3ULL;

quint64 fnv1a(const QByteArray &bytes, quint64 hash = fnvBasis)
{
    for (char byte : bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // would alter the upper bits of the hash.
        hash ^= static_cast<unsigned char>(byte);
        hash *= fnvPrime;
    }
    return hash;
}

qint64 utf8ContentHash(const QByteArray &title, const QByteArray &body)
{
    quint64 hash = fnv1a(title);
    // The zero byte marks where the title ends, so "ab" with "c" and "a" with "bc" are hashed as
    // different input.
    hash = fnv1a(QByteArray(1, '\0'), hash);
    return static_cast<qint64>(fnv1a(body, hash));
}

// Below this many notes the threads cost more than they save.
constexpr qsizetype parallelPreparationThreshold = 256;
constexpr int maximumPreparationWorkers = 8;

// note_id is stored but not indexed, so finding a row by it scans the table. An existing table is
// left as it is, so an edit to this definition reaches new database files only.
const QString createContentTable = QStringLiteral(
    "CREATE VIRTUAL TABLE IF NOT EXISTS fts_content USING fts5(\n"
    "    note_id UNINDEXED,\n"
    "    title,\n"
    "    body,\n"
    "    tokenize = 'porter unicode61'\n"
    ");");
const QString createHashTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS note_hash (\n"
    "    note_id TEXT PRIMARY KEY,\n"
    "    hash INTEGER NOT NULL\n"
    ");");
const QString deleteRowsById = QStringLiteral("DELETE FROM fts_content WHERE note_id = ?");
const QString deleteRow = QStringLiteral("DELETE FROM fts_content WHERE rowid = ?");
const QString insertRow = QStringLiteral("INSERT INTO fts_content (note_id, title, body) VALUES (?, ?, ?)");
const QString deleteHash = QStringLiteral("DELETE FROM note_hash WHERE note_id = ?");
const QString upsertHash = QStringLiteral("INSERT OR REPLACE INTO note_hash (note_id, hash) VALUES (?, ?)");
// Reading a hit's note id means loading its whole stored row, which for a word in most notes
// costs far more than ranking them. So the ranks are taken first, from the index alone, and only
// the rows ranked at or above the limit-th best rank (ties at the cut included, for the note id
// to break them) are read, ordered and given their snippet: the same rows in the same order as
// ordering every hit by rank and note id. (A negative limit is SQLite's "no limit".)
const QString rankedQuery = QStringLiteral(
    "WITH ranked(id, rank) AS MATERIALIZED (\n"
    "    SELECT rowid, bm25(fts_content, 0.0, 10.0, 1.0) FROM fts_content WHERE fts_content MATCH ?3\n"
    ")\n"
    "SELECT note_id, title,\n"
    "       CASE WHEN phrase_hits(fts_content) <= %1\n"
    "            THEN snippet(fts_content, 2, ?1, ?2, '\u2026', 12) END AS snip,\n"
    "       bm25(fts_content, 0.0, 10.0, 1.0) AS rank\n"
    "FROM fts_content\n"
    "WHERE fts_content MATCH ?3\n"
    "  AND +rowid IN (SELECT id FROM ranked WHERE ?4 < 0 OR rank <= coalesce(\n"
    "      (SELECT rank FROM ranked ORDER BY rank LIMIT 1 OFFSET max(?4, 1) - 1), 9e999))\n"
    "-- Equal ranks are common (the same word once in short notes); the note id breaks the tie\n"
    "-- so that the same search over the same notes always comes back in the same order.\n"
    "ORDER BY rank, note_id\n"
    "LIMIT ?4").arg(PhraseHits::snippetBound);

// Locked, busy, corrupt or unreadable databases are worth a line in the log; a match expression
// that FTS5 rejects is an expected part of searching and is not.
void logUnlessRejected(const DatabaseError &error, const char *what)
{
    if (!error.isRejectedStatement())
        qCWarning(lcSearchIndex, "%s failed: %s (code %d)", what, qUtf8Printable(error.message()), error.resultCode());
}

} // namespace

// Joins the folder's name with a hash of its whole path, so that two folders both called "Notes"
// get different keys.
QString SearchIndex::key(const QString &vaultRoot)
{
    const QString path = QDir::cleanPath(QFileInfo(vaultRoot).absoluteFilePath());
    // The root folder has no file name, so its path is used instead and the slash then becomes
    // "_".
    QString name = path == QLatin1String("/") ? path : QFileInfo(path).fileName();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name + QLatin1Char('-') + QString::number(fnv1a(path.toUtf8()), 16);
}

qint64 SearchIndex::contentHash(const QString &title, const QString &body)
{
    return utf8ContentHash(title.toUtf8(), body.toUtf8());
}

QString SearchIndex::contentTableSql()
{
    return createContentTable;
}

// The parameters are the two snippet marks, the match expression and the limit, in the order in
// which attempt() binds them. The weights follow the table's columns: 0 for the note id, 10 for
// the title and 1 for the body, and a lower rank is a better match.
QString SearchIndex::rankedSearchSql()
{
    return rankedQuery;
}

SearchIndex::SearchIndex(QString vaultKey) : m_vaultKey(std::move(vaultKey))
{
}

SearchIndex::~SearchIndex() = default;

// Hands out a shared pointer, so a caller keeps its queue alive even if open() replaces it
// meanwhile. The mutex is held just for the copy, not while a query runs.
std::shared_ptr<DatabaseQueue> SearchIndex::queue() const
{
    QMutexLocker locker(&m_stateMutex);
    return m_dbQueue;
}

bool SearchIndex::isOpen() const
{
    return queue() != nullptr;
}

std::optional<QString> SearchIndex::databasePath() const
{
    const auto q = queue();
    return q ? std::optional<QString>(q->path()) : std::nullopt;
}

// Without a support folder the index stays as it was. A DatabaseError from opening the file or
// creating the tables reaches the caller, and the previous queue then remains in use.
void SearchIndex::open()
{
    const std::optional<QString> support = TovelSupportDirectory::tovelFolder();
    if (!support)
        return;
    QString fileName = m_vaultKey;
    // A slash left in the key would place the file in a subfolder.
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path = *support + QLatin1Char('/') + fileName + QStringLiteral(".sqlite");
    auto newQueue = std::make_shared<DatabaseQueue>(path);
    // The tables are created before the queue is published, so no search can meet this database
    // without them.
    newQueue->write([](Database &db) {
        db.execute(createContentTable);
        db.execute(createHashTable);
    });
    {
        QMutexLocker locker(&m_stateMutex);
        m_dbQueue = newQueue;
    }
    // What is known about rows belongs to the database opened before, so the next rebuild has to
    // read it afresh.
    m_hasReconciled = false;
    m_rowIds.clear();
    m_rowIdsAreComplete = false;

    QHash<QString, qint64> hashes;
    try {
        newQueue->read([&hashes](Database &db) {
            DatabaseStatement &statement = db.cachedStatement(QStringLiteral("SELECT note_id, hash FROM note_hash"));
            statement.forEachRow([&hashes](const DatabaseStatement &row) {
                if (!row.isNull(1))
                    hashes.insert(row.text(0), row.int64(1));
            });
        });
    } catch (const DatabaseError &error) {
        logUnlessRejected(error, "Reading the stored note hashes");
        // Half a map is not kept. With no hashes, the next rebuild treats each note as changed and
        // writes it again.
        hashes.clear();
    }
    m_indexedHashes = hashes;
    sweepAbandonedDatabases(path);
}

SearchIndex::RebuildStats SearchIndex::lastRebuildStats() const
{
    QMutexLocker locker(&m_stateMutex);
    return m_lastRebuildStats;
}

int SearchIndex::lastRebuildSQLiteSteps() const
{
    QMutexLocker locker(&m_stateMutex);
    return m_lastRebuildSQLiteSteps;
}

// `notes` has to be the complete set, because an indexed note that is absent from it is deleted
// from the index. If the write throws, the stored hashes in memory stay as they were, in step with
// the rolled-back database, and the next rebuild finds the same differences again.
void SearchIndex::rebuild(const QList<TovelNote> &notes)
{
    QMutexLocker rebuildLocker(&m_rebuildLock);
    const std::shared_ptr<DatabaseQueue> db = queue();
    if (!db)
        return;

    // Hashing needs each note's UTF-8, which is also what SQLite stores: made once, in parallel,
    // and kept only for the notes that changed, so that the write does nothing per row but bind.
    struct Prepared {
        bool indexed = false;
        bool changed = false;
        qint64 hash = 0;
        QByteArray title;
        QByteArray text;
    };
    // Sized beforehand, so each call of `prepare` fills its own element and the list never has to
    // grow under the workers.
    QList<Prepared> prepared(notes.size());
    const auto prepare = [&](qsizetype i) {
        const TovelNote &note = notes[i];
        Prepared &result = prepared[i];
        const QString text = note.indexedText();
        // A canvas without text is left out of `current` below, so one that was indexed earlier is
        // removed.
        if (note.isCanvas() && text.isEmpty())
            return;
        result.indexed = true;
        result.title = note.title().toUtf8();
        result.text = text.toUtf8();
        result.hash = utf8ContentHash(result.title, result.text);
        const auto stored = m_indexedHashes.constFind(note.id());
        result.changed = stored == m_indexedHashes.constEnd() || *stored != result.hash;
        if (!result.changed) {
            result.title.clear();
            result.text.clear();
        }
    };
    if (notes.size() >= parallelPreparationThreshold)
        parallelFor(notes.size(), maximumPreparationWorkers, prepare);
    else
        for (qsizetype i = 0; i < notes.size(); ++i)
            prepare(i);

    struct Changed {
        // Both pointers lead into `notes` and `prepared`, which must stay unaltered until the
        // write is over.
        const TovelNote *note;
        Prepared *row;
    };
    QHash<QString, qint64> current;
    current.reserve(notes.size());
    QList<Changed> changed;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        Prepared &row = prepared[i];
        if (!row.indexed)
            continue;
        current.insert(notes[i].id(), row.hash);
        if (row.changed)
            changed.append({&notes[i], &row});
    }
    QSet<QString> removed;
    for (auto it = m_indexedHashes.constBegin(); it != m_indexedHashes.constEnd(); ++it) {
        if (!current.contains(it.key()))
            removed.insert(it.key());
    }

    // The first rebuild after open() also looks at the rows themselves, since the content table
    // may hold ids that have no stored hash. Rows whose note is gone are then removed too. One id
    // may have several rows, hence a list for each.
    if (!m_hasReconciled) {
        // Set before the read, so a failed read is not tried again until the next open();
        // deletions go by note id in the meantime.
        m_hasReconciled = true;
        QHash<QString, QList<qint64>> rows;
        try {
            db->read([&rows](Database &database) {
                database.cachedStatement(QStringLiteral("SELECT rowid, note_id FROM fts_content"))
                    .forEachRow([&rows](const DatabaseStatement &row) {
                        if (!row.isNull(1))
                            rows[row.text(1)].append(row.int64(0));
                    });
            });
            // Set only after a full read, because deleting by row id from a partial map would
            // leave rows behind.
            m_rowIdsAreComplete = true;
        } catch (const DatabaseError &error) {
            logUnlessRejected(error, "Reading the search rows");
            rows.clear();
        }
        m_rowIds = rows;
        for (auto it = m_rowIds.constBegin(); it != m_rowIds.constEnd(); ++it) {
            if (!current.contains(it.key()))
                removed.insert(it.key());
        }
    }

    // With nothing to write, no transaction is started and the figures are set to zero.
    if (changed.isEmpty() && removed.isEmpty()) {
        QMutexLocker locker(&m_stateMutex);
        m_lastRebuildStats = {0, 0};
        m_lastRebuildSQLiteSteps = 0;
        return;
    }

    // The transaction works on a copy, which replaces the member only after the commit. A rollback
    // therefore leaves m_rowIds describing the rows that are really there.
    QHash<QString, QList<qint64>> rowIds = m_rowIds;
    const bool complete = m_rowIdsAreComplete;
    int steps = 0;
    db->write([&](Database &database) {
        DatabaseStatement *statements[] = {&database.cachedStatement(deleteRowsById), &database.cachedStatement(deleteRow),
                                           &database.cachedStatement(insertRow), &database.cachedStatement(deleteHash),
                                           &database.cachedStatement(upsertHash)};
        auto &[byNoteId, byRowId, insert, dropHash, storeHash] = statements;
        // The counters live as long as the cached statements, so they are zeroed to count this
        // rebuild alone.
        for (DatabaseStatement *statement : statements)
            statement->virtualMachineSteps(true);
        const auto countSteps = [&] {
            for (DatabaseStatement *statement : statements)
                steps += statement->virtualMachineSteps(true);
        };
        // With a complete map each row is deleted directly by its row id, and a new note costs no
        // deletion at all. Otherwise each id costs a scan of the table.
        const auto deleteRows = [&](const QString &id) {
            if (complete) {
                for (qint64 rowId : rowIds.value(id))
                    byRowId->bind({rowId}).run();
            } else {
                byNoteId->bind({id}).run();
            }
            rowIds.remove(id);
        };
        try {
            for (const QString &id : removed) {
                deleteRows(id);
                dropHash->bind({id}).run();
            }
            for (const Changed &entry : changed) {
                const QString &id = entry.note->id();
                // The full-text table does not enforce unique note ids, so the old rows must go
                // before the insert or the note would be found twice.
                deleteRows(id);
                insert->bind({id, DatabaseUtf8Text{entry.row->title}, DatabaseUtf8Text{entry.row->text}}).run();
                // Has to be read before the hash is stored, because that insert changes the
                // connection's last row id.
                rowIds.insert(id, {database.lastInsertedRowId()});
                // Stored in the same transaction as the row, so a hash is never committed without
                // the text it describes.
                storeHash->bind({id, entry.row->hash}).run();
            }
        } catch (...) {
            countSteps();
            throw;
        }
        countSteps();
    });

    m_rowIds = std::move(rowIds);
    m_indexedHashes = std::move(current);
    QMutexLocker locker(&m_stateMutex);
    // The first figure counts new notes as well as edited ones.
    m_lastRebuildStats = {int(changed.size()), int(removed.size())};
    m_lastRebuildSQLiteSteps = steps;
}

// A list, even an empty one, means that the query ran; nothing means that SQLite reported an
// error. search() relies on this difference.
std::optional<QList<SearchIndex::Result>> SearchIndex::attempt(const QString &match, int limit, DatabaseQueue &queue)
{
    if (match.isEmpty())
        return QList<Result>{};
    try {
        return queue.read([&](Database &db) {
            return db.fetchAll<Result>(rankedQuery, {SnippetMarkup::open, SnippetMarkup::close, match, qint64(limit)},
                                       [](const DatabaseStatement &row) {
                                           // SQLite's rank is lower for better matches, so the
                                           // sign is turned: a rank of -3.5 becomes a score of
                                           // 3.5. A row with too many hits has a NULL snippet,
                                           // which arrives as a null string.
                                           return Result{row.text(0), row.text(1), row.text(2),
                                                         row.isNull(3) ? 0.0 : -row.real(3)};
                                       });
        });
    } catch (const DatabaseError &error) {
        logUnlessRejected(error, "Searching");
        return std::nullopt;
    }
}

QList<SearchIndex::Result> SearchIndex::search(const QString &query, int limit) const
{
    const QString trimmed = query.trimmed();
    const std::shared_ptr<DatabaseQueue> db = queue();
    if (trimmed.isEmpty() || !db)
        return {};
    const SearchQueryParser::Parsed parsed = SearchQueryParser::parse(trimmed);
    if (parsed.ftsQuery.isEmpty())
        return {};
    if (auto results = attempt(parsed.ftsQuery, limit, *db))
        return *results;
    // The fallback runs only when the first query failed, not when it ran and found nothing.
    if (auto results = attempt(parsed.fallbackQuery, limit, *db))
        return *results;
    return {};
}

// Nothing is returned for a blank phrase, a closed index or a failed query; an empty list means
// that no note holds the phrase.
std::optional<QStringList> SearchIndex::noteIds(const QString &containingPhrase) const
{
    const QString trimmed = containingPhrase.trimmed();
    const std::shared_ptr<DatabaseQueue> db = queue();
    if (trimmed.isEmpty() || !db)
        return std::nullopt;
    QString phrase = trimmed;
    // A quote inside would end the FTS5 string early. The input say "hi" now is searched as "say
    // hi now", and the outer quotes make words such as AND plain text.
    phrase.remove(QLatin1Char('"'));
    phrase = QLatin1Char('"') + phrase + QLatin1Char('"');
    try {
        return db->read([&](Database &database) {
            return QStringList(database.fetchAll<QString>(QStringLiteral("SELECT note_id FROM fts_content WHERE fts_content MATCH ?"),
                                                          {phrase}, [](const DatabaseStatement &row) { return row.text(0); }));
        });
    } catch (const DatabaseError &error) {
        logUnlessRejected(error, "Searching for a phrase");
        return std::nullopt;
    }
}

void SearchIndex::sweepAbandonedDatabases(const QString &keeping)
{
    // Shared by all indexes in the process. The atomic exchange lets one caller through, even if
    // several indexes are opened at the same moment.
    static std::atomic<bool> hasSwept{false};
    if (hasSwept.exchange(true))
        return;
    removeAbandonedDatabases(keeping, QDateTime::currentDateTimeUtc());
}

// Works in three passes over the folder that holds `keeping`: databases past the age limit, then
// databases beyond the permitted number, then empty folders under "snapshots". The file `keeping`
// itself is spared in both database passes.
void SearchIndex::removeAbandonedDatabases(const QString &keeping, const QDateTime &now)
{
    // Cleaned and made absolute because isKept compares paths as text.
    const QString kept = QDir::cleanPath(QFileInfo(keeping).absoluteFilePath());
    const QString folder = QFileInfo(kept).path();
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    const QDateTime cutoff = now.addSecs(-abandonedDatabaseAge);

    QFileInfoList databases;
    for (const QFileInfo &entry : entries) {
        if (FileName::pathExtension(entry.fileName()) == QLatin1String("sqlite"))
            databases.append(entry);
    }
    const auto isKept = [&kept](const QFileInfo &entry) { return QDir::cleanPath(entry.absoluteFilePath()) == kept; };
    // Only plain files are databases: a folder or a link that happens to carry the name is left alone.
    const auto remove = [](const QFileInfo &entry) {
        if (entry.isFile() && !entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
    };

    for (const QFileInfo &database : databases) {
        if (isKept(database))
            continue;
        const QDateTime modified = database.lastModified();
        // A file without a valid time is not judged by age here; in the next pass it counts as the
        // oldest.
        if (modified.isValid() && modified < cutoff)
            remove(database);
    }

    if (databases.size() > maximumKeptDatabases) {
        QList<std::pair<QFileInfo, QDateTime>> dated;
        for (const QFileInfo &database : databases) {
            const QDateTime modified = database.lastModified();
            dated.append({database, modified.isValid() ? modified : QDateTime::fromMSecsSinceEpoch(LLONG_MIN / 2, Qt::UTC)});
        }
        // Newest first, so the files from index maximumKeptDatabases on are the ones to go. Files
        // removed above are still in the list, but they sort behind those newer than the cutoff.
        // The kept file takes up a place, and if it falls past the limit it stays as one extra.
        std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        for (qsizetype i = maximumKeptDatabases; i < dated.size(); ++i) {
            if (!isKept(dated[i].first))
                remove(dated[i].first);
        }
    }

    const QString snapshots = folder + QStringLiteral("/snapshots");
    QDir snapshotsDir(snapshots);
    if (!snapshotsDir.exists() || !snapshotsDir.isReadable())
        return;
    for (const QFileInfo &entry :
         snapshotsDir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!entry.isDir() || entry.isSymLink())
            continue;
        QDir vaultFolder(entry.absoluteFilePath());
        // An unreadable folder would list as empty, so readability is tested first. Hidden and
        // system entries are listed too, so a folder that holds only those does not pass for
        // empty.
        if (vaultFolder.isReadable() &&
            vaultFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
            QDir().rmdir(entry.absoluteFilePath());
    }
}
