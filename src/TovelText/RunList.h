#pragma once

#include "TovelText/TextAttributes.h"

#include <QList>
#include <algorithm>

// One run of an attributed string: the attributes that hold from `start` to the next run's start.
struct AttributeRun {
    qsizetype start = 0;
    TextAttributes attributes;
    friend bool operator==(const AttributeRun &, const AttributeRun &) = default;
};

// The runs of an attributed string, kept so that an edit costs in proportion to the runs it
// touches, not to the runs of the whole string.
//
// The list keeps a run of spare slots (the gap) where it was last changed, so that inserting or
// removing runs there moves no others. The runs after the gap keep their starts relative to a
// base that `shiftFrom` moves, so that an edit changing the string's length shifts every run
// after it by changing one number. Moving the gap elsewhere costs the runs it passes, which for
// typing in one place is none. Indexes are logical: the gap is never seen.
class RunList {
public:
    using Run = AttributeRun;

    qsizetype size() const { return m_items.size() - m_gapLength; }
    bool isEmpty() const { return size() == 0; }

    qsizetype start(qsizetype index) const
    {
        return index < m_gapStart ? m_items.at(index).start : m_items.at(index + m_gapLength).start + m_base;
    }
    const TextAttributes &attributes(qsizetype index) const { return m_items.at(slot(index)).attributes; }
    TextAttributes &attributes(qsizetype index) { return m_items.data()[slot(index)].attributes; }
    Run at(qsizetype index) const { return Run{start(index), attributes(index)}; }
    // Takes the run out of its slot, leaving its attributes empty; for moving runs about.
    Run take(qsizetype index) { return Run{start(index), std::move(attributes(index))}; }
    void set(qsizetype index, Run run)
    {
        Run &item = m_items.data()[slot(index)];
        item.start = index < m_gapStart ? run.start : run.start - m_base;
        item.attributes = std::move(run.attributes);
    }

    // The index of the last run starting at or before `position`; -1 when none does.
    qsizetype lastStartingAtOrBefore(qsizetype position) const
    {
        qsizetype low = 0;
        qsizetype high = size();
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (position < start(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low - 1;
    }

    void append(Run run) { insert(size(), std::move(run)); }
    void insert(qsizetype index, Run run)
    {
        // A list built run by run from its start, as a new string's is, keeps no spare slots.
        if (m_gapLength == 0 && m_gapStart == m_items.size() && index == size()) {
            m_items.append(std::move(run));
            ++m_gapStart;
            return;
        }
        openAt(index, 1);
        // The slot joins the runs before the gap, which keep their starts as they are.
        m_items.data()[m_gapStart++] = std::move(run);
        --m_gapLength;
    }
    // `count` empty runs at `index`, to be set.
    void insertEmpty(qsizetype index, qsizetype count)
    {
        if (count <= 0)
            return;
        openAt(index, count);
        m_gapStart += count;
        m_gapLength -= count;
    }
    void remove(qsizetype index, qsizetype count)
    {
        if (count <= 0)
            return;
        moveGap(index);
        // The removed runs become gap; emptied, so they hold no attributes alive.
        Run *items = m_items.data();
        std::fill(items + m_gapStart + m_gapLength, items + m_gapStart + m_gapLength + count, Run{});
        m_gapLength += count;
    }
    // Moves the start of every run from `index` on by `delta`.
    void shiftFrom(qsizetype index, qsizetype delta)
    {
        if (delta == 0 || index >= size())
            return;
        moveGap(index);
        m_base += delta;
    }
    void clear()
    {
        m_items.clear();
        m_gapStart = m_gapLength = 0;
        m_base = 0;
    }

    // Moves the gap to the end and drops it.
    void close()
    {
        if (m_gapLength == 0 && m_gapStart == m_items.size())
            return;
        moveGap(size());
        m_items.resize(size());
        m_gapLength = 0;
    }
    // The runs as one list.
    QList<Run> toList() const
    {
        QList<Run> runs;
        runs.reserve(size());
        for (qsizetype i = 0; i < size(); ++i)
            runs.append(at(i));
        return runs;
    }

    friend bool operator==(const RunList &a, const RunList &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.start(i) != b.start(i) || !(a.attributes(i) == b.attributes(i)))
                return false;
        }
        return true;
    }

private:
    qsizetype slot(qsizetype index) const { return index < m_gapStart ? index : index + m_gapLength; }

    // The runs passed change sides of the gap, and so how their starts are kept.
    void moveGap(qsizetype to)
    {
        if (to == m_gapStart)
            return;
        Run *items = m_items.data();
        if (m_gapLength == 0) {
            // No slots to move: only how the runs between are kept changes.
            if (to < m_gapStart) {
                for (qsizetype i = to; i < m_gapStart; ++i)
                    items[i].start -= m_base;
            } else {
                for (qsizetype i = m_gapStart; i < to; ++i)
                    items[i].start += m_base;
            }
            m_gapStart = to;
            return;
        }
        if (to < m_gapStart) {
            for (qsizetype i = to; i < m_gapStart; ++i)
                items[i].start -= m_base;
            std::move_backward(items + to, items + m_gapStart, items + m_gapStart + m_gapLength);
        } else {
            for (qsizetype i = m_gapStart + m_gapLength; i < to + m_gapLength; ++i)
                items[i].start += m_base;
            std::move(items + m_gapStart + m_gapLength, items + to + m_gapLength, items + m_gapStart);
        }
        m_gapStart = to;
    }

    // Moves the gap to `index` and makes it hold at least `count` slots. A gap grown in
    // proportion to the list keeps the moving of the tail a constant share of the inserts.
    void openAt(qsizetype index, qsizetype count)
    {
        moveGap(index);
        if (m_gapLength >= count)
            return;
        const qsizetype grow = std::max<qsizetype>(count - m_gapLength, std::max<qsizetype>(16, size() / 4));
        m_items.insert(m_gapStart + m_gapLength, grow, Run{});
        m_gapLength += grow;
    }

    QList<Run> m_items;
    qsizetype m_gapStart = 0;
    qsizetype m_gapLength = 0;
    // Added to the kept start of every run after the gap.
    qsizetype m_base = 0;
};
