/*
 * Picks one window out of a snapshot by running tests in order of preference; the first window in
 * list order wins within each test. The functions build on one another, from raiseTarget() to
 * editorIndex() to onScreenEditorIndex(). An index holds only for the list it was computed from.
 */
#include "TovelCore/Support/WindowChoice.h"

namespace WindowChoice {

namespace {

template <typename Predicate> std::optional<qsizetype> firstWhere(const QList<State> &states, Predicate matches)
{
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (matches(states.at(i)))
            return i;
    }
    return std::nullopt;
}

} // namespace

bool isPlainCandidate(const State &state)
{
    return !state.isPanel && state.canBecomeMain && state.hasContentView && state.width > 400 && state.isResizable;
}

std::optional<qsizetype> onScreenEditorIndex(const QList<State> &states)
{
    if (const auto editor = firstWhere(states, [](const State &s) { return s.isEditorScene && s.isVisible; }))
        return editor;
    return firstWhere(states, [](const State &s) { return isPlainCandidate(s) && s.isVisible; });
}

std::optional<qsizetype> editorIndex(const QList<State> &states)
{
    // An editor scene window wins even when hidden, ahead of a plain candidate on screen.
    if (const auto editor = firstWhere(states, [](const State &s) { return s.isEditorScene; }))
        return editor;
    // No editor scene window exists by now, so only the plain fallback inside this call can match.
    if (const auto onScreen = onScreenEditorIndex(states))
        return onScreen;
    if (const auto miniaturized = firstWhere(states, [](const State &s) { return isPlainCandidate(s) && s.isMiniaturized; }))
        return miniaturized;
    return firstWhere(states, isPlainCandidate);
}

std::optional<qsizetype> raiseTarget(const QList<State> &states)
{
    if (const auto launcher = firstWhere(states, [](const State &s) { return s.isWelcome && (s.isVisible || s.isMiniaturized); }))
        return launcher;
    return editorIndex(states);
}

} // namespace WindowChoice
