/*
 * Parses a text on a background thread and hands the result to the thread that asked. The job and
 * this object share one heap-allocated state, whose `done` flag separates the job's writing from
 * the caller's reading. Callers start a parse, poll it with the text they hold now, and take it
 * once it matches.
 */
#include "TovelCore/Markdown/BackgroundParse.h"

#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/Executor.h"

#include <algorithm>
#include <atomic>

struct BackgroundParse::State {
    QString text;
    Parsed parsed;
    // Set by the parsing thread once `tree` is written; read with acquire before `tree` is.
    std::atomic<bool> done{false};
};

void BackgroundParse::start(Executor &executor, const QString &text)
{
    auto state = std::make_shared<State>();
    state->text = text;
    // `m_state` is what can still be taken; `m_last` outlives a clear or a take, so that isBusy()
    // still sees a job that was let go.
    m_state = state;
    m_last = state;
    // The job holds the state alone: a parse let go meanwhile finishes into nobody's hands.
    executor.runInBackground([state] {
        const MarkdownNode tree = TovelMarkdown::parse(state->text);
        state->parsed.parts.learn(state->text, tree);
        state->parsed.parts.prepareLabels(state->text);
        QList<MarkdownNode> blocks = tree.children;
        // Stable, so blocks that start at the same location keep their order in the tree.
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](const MarkdownNode &a, const MarkdownNode &b) { return a.range.location < b.range.location; });
        state->parsed.blocks = std::move(blocks);
        state->done.store(true, std::memory_order_release);
    });
}

bool BackgroundParse::isDoneFor(const QString &text) const
{
    if (!m_state || !m_state->done.load(std::memory_order_acquire))
        return false;
    const QString &parsed = m_state->text;
    // Text still sharing its storage matches by pointer, which spares comparing every character.
    return parsed.size() == text.size() && (parsed.constData() == text.constData() || parsed == text);
}

std::optional<BackgroundParse::Parsed> BackgroundParse::take(const QString &text)
{
    if (!isDoneFor(text))
        return std::nullopt;
    // The job writes nothing after setting `done`, so moving out of the shared state cannot race
    // with it.
    Parsed parsed = std::move(m_state->parsed);
    m_state.reset();
    return parsed;
}

bool BackgroundParse::isBusy() const
{
    return m_last && !m_last->done.load(std::memory_order_acquire);
}
