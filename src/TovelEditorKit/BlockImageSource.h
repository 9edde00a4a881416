#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelText/TextAttributes.h"

#include <QString>
#include <variant>

// What a block picture in the editor stands for, hung beside the picture on its anchor character.
// Immutable; always made with both its kind and the span of source it replaces.
class BlockImageSource : public TextAttributeObject {
public:
    // A formula: the range of its text alone, inside the delimiters.
    struct Math {
        TextRange latex;
        bool display = false;
        friend bool operator==(const Math &, const Math &) = default;
    };
    // A note embed: the target exactly as written between the brackets.
    struct Embed {
        QString target;
        friend bool operator==(const Embed &, const Embed &) = default;
    };
    // A diagram: the range of its body between the fence lines.
    struct Diagram {
        TextRange source;
        friend bool operator==(const Diagram &, const Diagram &) = default;
    };
    using Kind = std::variant<Math, Embed, Diagram>;

    BlockImageSource(Kind kind, TextRange span) : m_kind(std::move(kind)), m_span(span) {}
    BlockImageSource() = delete;

    const Kind &kind() const { return m_kind; }
    // The whole source the picture replaces: delimiters, fence lines, or the embed line with its
    // leading and trailing blanks.
    TextRange span() const { return m_span; }
    // The same source for its picture's anchor (the last character of the span) standing at
    // `anchor` now. The ranges were taken when the picture was marked; a restyle of other blocks
    // leaves the mark in place while text typed above it moves it.
    BlockImageSource anchoredAt(qsizetype anchor) const
    {
        const qsizetype delta = anchor - (m_span.end() - 1);
        Kind kind = m_kind;
        if (auto *math = std::get_if<Math>(&kind))
            math->latex = math->latex.shifted(delta);
        else if (auto *diagram = std::get_if<Diagram>(&kind))
            diagram->source = diagram->source.shifted(delta);
        return BlockImageSource(std::move(kind), m_span.shifted(delta));
    }

private:
    Kind m_kind;
    TextRange m_span;
};
