#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <optional>

// The stretches of a text still to be styled, ascending and apart, kept where they stand while the
// text is edited.
class StylingBacklog {
public:
    bool isEmpty() const { return m_ranges.isEmpty(); }
    const QList<TextRange> &ranges() const { return m_ranges; }
    void clear() { m_ranges.clear(); }
    void add(TextRange range);
    void remove(TextRange range);
    // Follows an edit that put `inserted` characters in place of `removed` ones at `at`: a stretch
    // after it moves with it, one it touches grows to span what was put in.
    void edited(qsizetype at, qsizetype removed, qsizetype inserted);
    // The first stretch that ends after `position`, else the first one; none when all is styled.
    std::optional<TextRange> next(qsizetype position) const;
    // The stretches of [0, length) outside the backlog.
    QList<TextRange> complement(qsizetype length) const;

    friend bool operator==(const StylingBacklog &, const StylingBacklog &) = default;

private:
    QList<TextRange> m_ranges;
};
