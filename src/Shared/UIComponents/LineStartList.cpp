#include "Shared/UIComponents/LineStartList.h"

#include <algorithm>

qsizetype LineStartList::upperBound(qsizetype offset) const
{
    qsizetype low = 0;
    qsizetype high = size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (at(middle) <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool LineStartList::contains(qsizetype offset) const
{
    const qsizetype after = upperBound(offset);
    return after > 0 && at(after - 1) == offset;
}

QList<qsizetype> LineStartList::toList() const
{
    QList<qsizetype> starts;
    starts.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        starts.append(at(i));
    return starts;
}

void LineStartList::replace(qsizetype first, qsizetype last, const QList<qsizetype> &replacement, qsizetype delta)
{
    // Settle the pending move between where it starts and `last`, so that it starts at `last`.
    if (m_shiftFrom < last) {
        for (qsizetype i = m_shiftFrom; i < last; ++i)
            m_starts[i] += m_shift;
    } else {
        for (qsizetype i = last; i < m_shiftFrom; ++i)
            m_starts[i] -= m_shift;
    }
    // Only a change in the number of lines moves the starts after them in the list.
    const qsizetype replaced = last - first;
    if (replacement.size() > replaced)
        m_starts.insert(last, replacement.size() - replaced, 0);
    else if (replacement.size() < replaced)
        m_starts.remove(first + replacement.size(), replaced - replacement.size());
    std::copy(replacement.cbegin(), replacement.cend(), m_starts.begin() + first);
    m_shiftFrom = first + replacement.size();
    m_shift += delta;
}
