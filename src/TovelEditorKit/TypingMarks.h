#pragma once

#include "TovelCore/Editing/InlineMark.h"
#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <limits>
#include <optional>

// Inline marks armed with an empty selection (Ctrl+B with nothing selected): the next text typed
// at that caret is wrapped in them.
struct TypingMarks {
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();

    // In arming order.
    QList<InlineMark> marks;
    // The caret at which the marks were armed; `notFound` when none is.
    qsizetype location = notFound;

    bool isEmpty() const { return marks.isEmpty(); }
    bool contains(const InlineMark &mark) const { return marks.contains(mark); }

    // Arms the mark, or disarms it when armed. A new location first drops the marks armed elsewhere.
    void toggle(const InlineMark &mark, qsizetype at);
    void clear();
    // Whether text typed over `range` is wrapped: an empty range at `location`, something armed,
    // and typed text that starts with neither whitespace nor a line break.
    bool applies(TextRange range, const QString &typed) const;

    struct Wrapped {
        QString text;
        // Just before the closings: the openings' and the text's UTF-16 length.
        qsizetype caretOffset = 0;
        friend bool operator==(const Wrapped &, const Wrapped &) = default;
    };
    // The openings in arming order, the text, then the closings in reverse order.
    Wrapped wrapping(const QString &text) const;

    // The word around a caret strictly inside it: letters, digits, "'" and U+2019 count, surrogate
    // units never do. None at the text's ends or beside a non-word character.
    static std::optional<TextRange> wordRange(qsizetype offset, const QString &text);
    // The mark (bold, italic, strikethrough, highlight, code, underline, first match) whose opening
    // and closing make up the whole text, with the caret right after the opening.
    static std::optional<InlineMark> emptyPair(const QString &text, qsizetype caretOffset);

    friend bool operator==(const TypingMarks &, const TypingMarks &) = default;
};
