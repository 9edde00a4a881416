#pragma once

#include "Shared/WritingAids/WritingAids.h"
#include "Shared/WritingAids/WritingAidsOptions.h"
#include "TovelCore/Support/TextRange.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Executor;
class QObject;
class QThreadPool;
class ThreadPoolExecutor;

// The background half of the writing aids: analyses a text block by block and keeps each block's
// analysis while the block stays in the text, so that an edit re-analyses only what it touched.
// Only the thread that runs compute() touches the cache; the worker lives in a shared pointer so
// that a job still running keeps it alive after its controller is gone.
class WritingAidsWorker {
public:
    // One block of an analysis; the user's patterns spend the analysis's shared budget.
    using BlockAnalyser = std::function<WritingAids::Analysis(const QString &block, const QList<TextRange> &excluded,
                                                             const QList<TextRange> &lengthExcluded,
                                                             const WritingAidsOptions &options,
                                                             WritingAids::PatternBudget &budget)>;

    struct Request {
        QString text;
        WritingAidsOptions options;
        bool quotes = false;
        std::function<QList<TextRange>(const QString &)> extra;
    };

    // A block's analysis depends on its text and its exclusions relative to its start, never on
    // where it sits in the note.
    struct BlockKey {
        QString text;
        QList<qsizetype> excluded;
        QList<qsizetype> lengthExcluded;
        bool operator==(const BlockKey &) const = default;
    };

    // Null analyses with the shared engine.
    explicit WritingAidsWorker(BlockAnalyser analyser = nullptr);
    ~WritingAidsWorker();

    // Starts a new run: every run started before it gives up at its next check (between blocks,
    // or inside a user pattern) instead of finishing work whose result no one will use. Any thread.
    quint64 startRun() { return ++m_latestRun; }
    // The analysis of `run` (from startRun()); nothing when a newer run took over meanwhile.
    std::optional<WritingAids::Analysis> compute(const Request &request, quint64 run);
    // A run of its own, superseding any other.
    WritingAids::Analysis compute(const Request &request) { return compute(request, startRun()).value_or(WritingAids::Analysis()); }

    // One thread, so jobs run one at a time in submission order; made on first use, on the
    // controller's thread.
    QThreadPool *pool();
    Executor &executor();
    // An object on the controller's thread that outlives every job: what results are posted to,
    // since the controller itself may go while a job runs.
    QObject *anchor() const { return m_anchor; }
    // Jobs queued after this is set return at once.
    void abandon() { m_abandoned = true; }
    bool isAbandoned() const { return m_abandoned; }

    qsizetype cachedBlocks() const { return m_cache.size(); }

private:
    BlockAnalyser m_analyser;
    QHash<BlockKey, WritingAids::Analysis> m_cache;
    std::optional<WritingAidsOptions> m_cacheOptions;
    QThreadPool *m_pool = nullptr;
    std::unique_ptr<ThreadPoolExecutor> m_executor;
    QObject *m_anchor = nullptr;
    std::atomic<bool> m_abandoned = false;
    std::atomic<quint64> m_latestRun = 0;
};

size_t qHash(const WritingAidsWorker::BlockKey &key, size_t seed = 0);
