/*
 * compute() cuts the text into blocks, analyses each with the exclusions that fall inside it, and
 * adds the results up in whole-text positions. A block whose text and exclusions match one from
 * the last finished run is taken from the cache. Each run carries a number and gives up once a
 * newer number exists, leaving the cached blocks usable for the next run. The cache has no lock:
 * the pool's single thread is what keeps two jobs from using it at once.
 */
#include "TovelEditorKit/WritingAidsWorker.h"

#include "TovelCore/Markdown/ProseExclusions.h"
#include "TovelCore/Support/CheckedLineLength.h"
#include "TovelCore/Support/Executor.h"

#include <QThread>
#include <QThreadPool>

namespace {

// Ranges at 3 with length 4 and at 10 with length 2 become 3, 4, 10, 2, plain numbers that the
// block key can compare and hash.
QList<qsizetype> flattened(const QList<TextRange> &ranges)
{
    QList<qsizetype> numbers;
    numbers.reserve(ranges.size() * 2);
    for (const TextRange &range : ranges)
        numbers << range.location << range.length;
    return numbers;
}

} // namespace

size_t qHash(const WritingAidsWorker::BlockKey &key, size_t seed)
{
    return qHashMulti(seed, key.text, key.excluded, key.lengthExcluded);
}

WritingAidsWorker::WritingAidsWorker(BlockAnalyser analyser) : m_analyser(std::move(analyser)), m_anchor(new QObject)
{
    if (!m_analyser) {
        m_analyser = [](const QString &block, const QList<TextRange> &excluded, const QList<TextRange> &lengthExcluded,
                        const WritingAidsOptions &options, WritingAids::PatternBudget &budget) {
            return WritingAids::analysis(block, excluded, lengthExcluded, options, budget);
        };
    }
}

WritingAidsWorker::~WritingAidsWorker()
{
    // The last job may be what lets the worker go; a pool cannot be deleted from its own thread, so
    // its owner's thread deletes it (and the anchor) once the job has returned.
    const bool home = QThread::currentThread() == m_anchor->thread();
    // Deleting a pool waits for its jobs, so the pool goes first and the anchor still exists while
    // they end. The pool is null if no job ever asked for it.
    for (QObject *object : {static_cast<QObject *>(m_pool), m_anchor}) {
        if (!object)
            continue;
        if (home)
            delete object;
        else
            object->deleteLater();
    }
}

Executor &WritingAidsWorker::executor()
{
    if (!m_executor)
        m_executor = std::make_unique<ThreadPoolExecutor>(pool());
    return *m_executor;
}

QThreadPool *WritingAidsWorker::pool()
{
    if (!m_pool) {
        m_pool = new QThreadPool;
        m_pool->setObjectName(QStringLiteral("app.tovel.writing-aids"));
        // More than one thread would break both the submission order and the unlocked use of the
        // cache.
        m_pool->setMaxThreadCount(1);
        m_pool->setThreadPriority(QThread::LowPriority);
    }
    return m_pool;
}

std::optional<WritingAids::Analysis> WritingAidsWorker::compute(const Request &request, quint64 run)
{
    // Relaxed order is enough, since only the number itself is compared and no other data is read
    // on the strength of it.
    WritingAids::PatternBudget budget([this, run] { return m_latestRun.load(std::memory_order_relaxed) != run; });
    if (budget.isCancelled())
        return std::nullopt;
    // The options shape every analysis but are not part of the block key, so a change of options
    // has to empty the whole cache.
    if (!m_cacheOptions || *m_cacheOptions != request.options) {
        m_cache.clear();
        m_cacheOptions = request.options;
    }
    const QList<TextRange> extra = request.extra ? request.extra(request.text) : QList<TextRange>();
    const ProseExclusions::Result exclusions =
        ProseExclusions::ranges(request.text, ProseExclusions::Options{!request.quotes}, extra);

    WritingAids::Analysis total;
    QHash<BlockKey, WritingAids::Analysis> cache;
    for (const TextRange &block : WritingAids::blocks(request.text)) {
        if (budget.isCancelled())
            return std::nullopt;
        // A block with an overlong line adds no marks, sentences or counts, and is not cached.
        if (CheckedLineLength::holdsLongLine(request.text, block))
            continue;
        const QList<TextRange> excluded = WritingAids::clipped(exclusions.excluded, block);
        const QList<TextRange> lengthExcluded = WritingAids::clipped(exclusions.sentenceLengthExcluded, block);
        BlockKey key{block.of(request.text), flattened(excluded), flattened(lengthExcluded)};
        auto found = m_cache.constFind(key);
        // A block reached after the patterns' time ran out was never searched by them: it is
        // shown as it is but not kept, so that a later run, with time of its own, searches it.
        const bool searched = found != m_cache.cend() || !budget.isSpent();
        // A copy, not a move out of the old cache: if this run gives up at a later block, the old
        // cache must still be whole.
        WritingAids::Analysis analysis = found != m_cache.cend()
            ? *found
            : m_analyser(key.text, excluded, lengthExcluded, request.options, budget);
        // A mark at 5 in a block that starts at 120 lands at 125 in the total, while the cached
        // analysis keeps 5 and stays valid when the block moves.
        for (const WritingAidMark &mark : std::as_const(analysis.marks))
            total.marks.append(mark.shifted(block.location));
        for (const WritingAidSentence &sentence : std::as_const(analysis.sentences))
            total.sentences.append(sentence.shifted(block.location));
        total.counts = total.counts + analysis.counts;
        if (searched)
            cache.insert(std::move(key), std::move(analysis));
    }
    // Asked once more before the caches are exchanged, since a newer run may have started during
    // the last block.
    if (budget.isCancelled())
        return std::nullopt;
    // The new cache holds only blocks met in this run, so those that have left the text drop out
    // here.
    m_cache = std::move(cache);
    return total;
}
