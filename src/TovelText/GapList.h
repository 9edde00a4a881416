#pragma once

#include <QList>
#include <algorithm>

// A list that keeps a run of spare slots (the gap) where it was last changed, so that a series
// of inserts and removals that walks through a long list moves each element a bounded number of
// times instead of shifting the whole tail on every change. Indexes are logical: the gap is never
// seen. `close()` moves the gap to the end and drops it, after which `contiguous()` is the plain
// list of the elements.
template<class T> class GapList {
public:
    qsizetype size() const { return m_items.size() - m_gapLength; }
    bool isEmpty() const { return size() == 0; }

    const T &operator[](qsizetype index) const { return m_items.constData()[slot(index)]; }
    T &operator[](qsizetype index) { return m_items.data()[slot(index)]; }
    const T &last() const { return (*this)[size() - 1]; }

    void append(const T &value) { insert(size(), value); }
    void insert(qsizetype index, const T &value)
    {
        if (m_gapLength == 0 && index == m_items.size()) {
            m_items.append(value);
            return;
        }
        openAt(index, 1);
        m_items.data()[m_gapStart++] = value;
        --m_gapLength;
    }
    // `count` copies of `value` at `index`.
    void insert(qsizetype index, qsizetype count, const T &value)
    {
        if (count <= 0)
            return;
        openAt(index, count);
        T *items = m_items.data();
        std::fill(items + m_gapStart, items + m_gapStart + count, value);
        m_gapStart += count;
        m_gapLength -= count;
    }
    void remove(qsizetype index, qsizetype count)
    {
        if (count <= 0)
            return;
        if (m_gapLength == 0 && index + count == m_items.size()) {
            m_items.remove(index, count);
            return;
        }
        moveGap(index);
        // The removed elements become gap; emptied, so they hold nothing alive.
        T *items = m_items.data();
        std::fill(items + m_gapStart + m_gapLength, items + m_gapStart + m_gapLength + count, T{});
        m_gapLength += count;
    }
    void clear()
    {
        m_items.clear();
        m_gapStart = m_gapLength = 0;
    }

    void close()
    {
        if (m_gapLength == 0)
            return;
        moveGap(size());
        m_items.resize(size());
        m_gapLength = 0;
    }
    // The elements as one list; valid only while the gap is closed.
    const QList<T> &contiguous() const
    {
        Q_ASSERT(m_gapLength == 0);
        return m_items;
    }

    friend bool operator==(const GapList &a, const GapList &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i]))
                return false;
        }
        return true;
    }

private:
    qsizetype slot(qsizetype index) const { return index < m_gapStart ? index : index + m_gapLength; }

    void moveGap(qsizetype to)
    {
        if (m_gapLength == 0) {
            m_gapStart = to;
            return;
        }
        if (to == m_gapStart)
            return;
        T *items = m_items.data();
        if (to < m_gapStart)
            std::move_backward(items + to, items + m_gapStart, items + m_gapStart + m_gapLength);
        else
            std::move(items + m_gapStart + m_gapLength, items + to + m_gapLength, items + m_gapStart);
        m_gapStart = to;
    }

    // Moves the gap to `index` and makes it hold at least `count` slots. A gap grown in
    // proportion to the list keeps the shifting of the tail a constant share of the inserts.
    void openAt(qsizetype index, qsizetype count)
    {
        moveGap(index);
        if (m_gapLength >= count)
            return;
        const qsizetype grow = std::max<qsizetype>(count - m_gapLength, std::max<qsizetype>(16, size() / 4));
        m_items.insert(m_gapStart + m_gapLength, grow, T{});
        m_gapLength += grow;
    }

    QList<T> m_items;
    qsizetype m_gapStart = 0;
    qsizetype m_gapLength = 0;
};
