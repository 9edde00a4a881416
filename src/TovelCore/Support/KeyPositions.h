#pragma once

#include <QHash>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <vector>

// Where each distinct key stands in a list the caller keeps, found by the key's hash. The table
// holds eight bytes a slot, the hash beside the position, so that a probe reads a key only when
// the hashes agree and growing never reads a key at all. Made for tens of thousands of string
// keys, where every probe of a QHash would follow a pointer into a string and the tables would
// no longer fit the caches.
class KeyPositions {
public:
    explicit KeyPositions(qsizetype expected = 0) { reserve(expected); }

    // The hash that keys of text are filed by: QHash's own, so that the bucket a key takes in a
    // QHash can be told from it without hashing the key again.
    static std::size_t hashOf(QStringView key) { return qHash(key, QHashSeed::globalSeed()); }

    qsizetype size() const { return m_size; }

    // Room for `expected` keys without growing.
    void reserve(qsizetype expected)
    {
        const std::size_t wanted = std::bit_ceil(std::size_t(std::max<qsizetype>(expected, 4)) * 2);
        if (wanted > m_slots.size())
            rehash(wanted);
    }

    // Starts loading the slot a look-up of `hash` begins at: a run of look-ups of keys known
    // ahead then waits for memory side by side instead of one after another.
    void prefetch(std::size_t hash) const
    {
#if defined(__GNUC__)
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[quint32(hash) & (m_slots.size() - 1)]);
#else
        Q_UNUSED(hash);
#endif
    }

    // How far ahead of a run of look-ups to prefetch.
    static constexpr qsizetype prefetchDistance = 16;

    // The position filed for the key with `hash` for which `isKeyAt(position)` holds; when there
    // is none, `position` is filed for it and returned.
    template <typename IsKeyAt> qint32 findOrAdd(std::size_t hash, qint32 position, IsKeyAt isKeyAt)
    {
        if (std::size_t(m_size + 1) * 2 > m_slots.size())
            rehash(m_slots.size() * 2);
        const quint32 shortHash = quint32(hash);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = shortHash & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.position < 0) {
                slot = {shortHash, position};
                ++m_size;
                return position;
            }
            if (slot.hash == shortHash && isKeyAt(slot.position))
                return slot.position;
        }
    }

private:
    struct Slot {
        quint32 hash = 0;
        qint32 position = -1; // -1: empty
    };

    void rehash(std::size_t slotCount)
    {
        std::vector<Slot> old(slotCount);
        old.swap(m_slots);
        const std::size_t mask = slotCount - 1;
        for (const Slot &slot : old) {
            if (slot.position < 0)
                continue;
            std::size_t i = slot.hash & mask;
            while (m_slots[i].position >= 0)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    qsizetype m_size = 0;
};
