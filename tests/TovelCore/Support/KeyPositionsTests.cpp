#include "TovelCore/Support/KeyPositions.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

// Keys are told apart by their text whenever hashes agree, and every key keeps its position
// through any number of growths, from a table reserved for none.
TEST(KeyPositions, FindsEachKeyByTextThroughCollisionsAndGrowth)
{
    const auto hashes = {
        std::function<std::size_t(const QString &)>([](const QString &) { return std::size_t(7); }),
        std::function<std::size_t(const QString &)>([](const QString &key) { return std::size_t(key.size()); }),
        std::function<std::size_t(const QString &)>([](const QString &key) { return KeyPositions::hashOf(key); }),
    };
    for (const auto &hash : hashes) {
        QStringList keys;
        KeyPositions positions;
        for (int i = 0; i < 300; ++i) {
            const QString key = QStringLiteral("key%1").arg(i);
            const qint32 position = qint32(keys.size());
            EXPECT_EQ(positions.findOrAdd(hash(key), position, [&](qint32 at) { return keys.at(at) == key; }), position);
            keys.append(key);
        }
        for (int i = 299; i >= 0; --i) {
            const QString key = QStringLiteral("key%1").arg(i);
            EXPECT_EQ(positions.findOrAdd(hash(key), 1000, [&](qint32 at) { return keys.at(at) == key; }), i);
        }
        EXPECT_EQ(positions.size(), 300);
    }
}
