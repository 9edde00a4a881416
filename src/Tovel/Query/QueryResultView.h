#pragma once

#include "TovelCore/Query/NoteQuery.h"
#include "TovelCore/Query/QueryNote.h"
#include "TovelStore/VaultStore.h"

#include <QHash>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

// The live result of one query block: the matching notes as a table, list, board or calendar,
// with a count line, inside a rounded frame. Results come from one process-wide cache that holds
// the results of the store's current note-set generation only.
class QueryResultView : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void(const QUrl &)>;

    // `open` follows a title link; the hosting reading view hands down its own handler.
    QueryResultView(VaultStore &store, NoteQuery query, OpenAction open, QWidget *parent = nullptr);

    struct Cache {
        qint64 generation = -1;
        QHash<QString, QList<QueryNote>> results;
    };
    // Main thread only, like every view.
    static const Cache &cache();

    const NoteQuery &query() const { return m_query; }
    // The notes the view shows now.
    const QList<QueryNote> &shownResults() const { return m_shown; }
    // The query's notes for the store's current generation: from the shared cache when it holds
    // them, else from a run of the engine, which the cache then keeps.
    QList<QueryNote> results();

    // "tovel://note/" and the percent-encoded title; absent when that forms no URL.
    static std::optional<QUrl> noteLink(const QString &title);
    // Each word's first letter in capitals and the rest in small letters, whatever the locale.
    static QString columnHeader(const QString &column);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void scheduleRebuild();
    void storeChanged(VaultStore::Prop prop);

    QWidget *listView(const QList<QueryNote> &notes);
    QWidget *tableView(const QList<QueryNote> &notes);
    QWidget *boardView(const QList<QueryNote> &notes);
    QWidget *calendarView(const QList<QueryNote> &notes);
    QWidget *countLine(qsizetype count);
    QWidget *summaryCell(const QString &column, const QList<QueryNote> &notes);
    QWidget *link(const QueryNote &note);

    VaultStore *m_store;
    NoteQuery m_query;
    QString m_key;
    OpenAction m_open;
    QVBoxLayout *m_stack;
    QWidget *m_content = nullptr;
    QList<QueryNote> m_shown;
    // Whether the last evaluation ran the engine: only then do changes to the notes or the index
    // without a new generation call for another.
    bool m_lastMissed = false;
    bool m_rebuildPending = false;
};
