#pragma once

#include "TovelCore/Markdown/IncrementalRestyle.h"
#include "TovelCore/Markdown/MarkdownNode.h"

#include <QString>
#include <memory>
#include <optional>

class Executor;

// One parse of a whole text on a background thread, which the main thread looks at between its
// own steps and never waits for: a long note is parsed once there while the window stays free.
class BackgroundParse {
public:
    // Parses `text` (a copy that shares the caller's storage) on `executor`'s background threads;
    // a parse asked for before is let go.
    void start(Executor &executor, const QString &text);
    // Lets go of the parse asked for, finished or not.
    void clear() { m_state.reset(); }
    bool isAsked() const { return m_state != nullptr; }
    // Whether the last parse started, asked for still or let go, is still running: a new one
    // waits for it, so that edits during a long parse never pile parses up on the threads.
    bool isBusy() const;
    // What the background makes of the text besides its tree, so that taking the parse costs the
    // main thread nothing that grows with the note: the top-level blocks in text order, and the
    // text's parts learned with the labels that reach across them.
    struct Parsed {
        QList<MarkdownNode> blocks;
        IncrementalRestyle parts;
    };
    // Whether the parse has finished and is of `text`.
    bool isDoneFor(const QString &text) const;
    // Hands over the parse once isDoneFor(text); it is let go of then.
    std::optional<Parsed> take(const QString &text);

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::shared_ptr<State> m_last;
};
