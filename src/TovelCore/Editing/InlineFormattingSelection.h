#pragma once

#include "TovelCore/Editing/InlineMark.h"
#include "TovelCore/Support/TextRange.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// Whether a format covers every unit of a range, some of them or none.
class FormattingPresence {
public:
    enum Case { off, on, mixed };

    constexpr FormattingPresence(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    QString rawValue() const;
    static std::optional<FormattingPresence> fromRawValue(const QString &rawValue);

private:
    Case m_case;
};

// The inline formats the formatting bar and the Format menu show.
class InlineFormattingKind {
public:
    enum Case { bold, italic, underline, strikethrough, highlight, code, link };

    constexpr InlineFormattingKind(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    // The raw value is the case name.
    QString rawValue() const;
    static std::optional<InlineFormattingKind> fromRawValue(const QString &rawValue);
    // The kind a mark pair writes; absent for any other pair (links have none).
    static std::optional<InlineFormattingKind> fromMark(const InlineMark &mark);
    static const QList<InlineFormattingKind> &allCases();

private:
    Case m_case;
};

inline size_t qHash(InlineFormattingKind kind, size_t seed = 0) { return qHash(int(kind), seed); }

// The presence of each inline format in a selection, read from the parsed note.
class InlineFormattingSelection {
public:
    // Every kind reads off.
    static InlineFormattingSelection empty() { return {}; }

    // The state of the selection; a caret measures the unit after it. A selection outside the
    // text (the caret at its very end included) reads empty.
    static InlineFormattingSelection read(const QString &text, TextRange selection);
    // The whole range, marks included, of the innermost bold, italic, strikethrough or highlight
    // run of `kind` around `offset`; absent for the other kinds.
    static std::optional<TextRange> run(InlineFormattingKind of, qsizetype around, const QString &text);

    FormattingPresence operator[](InlineFormattingKind kind) const { return m_values.value(kind, FormattingPresence::off); }

    friend bool operator==(const InlineFormattingSelection &, const InlineFormattingSelection &) = default;

private:
    QHash<InlineFormattingKind, FormattingPresence> m_values;
};
