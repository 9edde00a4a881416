#pragma once

#include <QList>

// The starts of a text's lines, ascending, followed through edits. An edit moves every start after
// it; that move is kept pending from the last edit's place on and is settled only between that place
// and the next edit's, so that typing costs the starts near the caret, not every start below it.
class LineStartList {
public:
    LineStartList() = default;
    explicit LineStartList(QList<qsizetype> starts) : m_starts(std::move(starts)) {}

    qsizetype size() const { return m_starts.size(); }
    bool isEmpty() const { return m_starts.isEmpty(); }
    qsizetype at(qsizetype index) const { return m_starts.at(index) + (index >= m_shiftFrom ? m_shift : 0); }
    // The index of the first start after `offset`; size() when none is.
    qsizetype upperBound(qsizetype offset) const;
    // Whether a line starts exactly at `offset`.
    bool contains(qsizetype offset) const;
    QList<qsizetype> toList() const;

    // Puts `replacement` in place of the starts at [first, last) and moves every start from `last`
    // on by `delta`.
    void replace(qsizetype first, qsizetype last, const QList<qsizetype> &replacement, qsizetype delta);

private:
    // The starts from m_shiftFrom on are held m_shift less than they are.
    QList<qsizetype> m_starts;
    qsizetype m_shiftFrom = 0;
    qsizetype m_shift = 0;
};
