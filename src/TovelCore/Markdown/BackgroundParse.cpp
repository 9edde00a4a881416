#include "TovelCore/Markdown/BackgroundParse.h"

#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/Executor.h"

#include <atomic>

struct BackgroundParse::State {
    QString text;
    MarkdownNode tree;
    // Set by the parsing thread once `tree` is written; read with acquire before `tree` is.
    std::atomic<bool> done{false};
};

void BackgroundParse::start(Executor &executor, const QString &text)
{
    auto state = std::make_shared<State>();
    state->text = text;
    m_state = state;
    m_last = state;
    // The job holds the state alone: a parse let go meanwhile finishes into nobody's hands.
    executor.runInBackground([state] {
        state->tree = TovelMarkdown::parse(state->text);
        state->done.store(true, std::memory_order_release);
    });
}

std::optional<MarkdownNode> BackgroundParse::treeFor(const QString &text) const
{
    if (!m_state || !m_state->done.load(std::memory_order_acquire))
        return std::nullopt;
    const QString &parsed = m_state->text;
    if (parsed.size() != text.size() || (parsed.constData() != text.constData() && parsed != text))
        return std::nullopt;
    return m_state->tree;
}

bool BackgroundParse::isBusy() const
{
    return m_last && !m_last->done.load(std::memory_order_acquire);
}
