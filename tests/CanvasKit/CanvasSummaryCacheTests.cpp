#include "Shared/CanvasKit/CanvasSummaryCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Saved as editors save: a new file renamed over the old one, so the times may not move at all.
void replace(const QString &path, const QByteArray &bytes)
{
    const QString fresh = path + QStringLiteral(".new");
    write(fresh, bytes);
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(fresh, path));
}

const QByteArray oneCard = R"({"nodes":[{"id":"a","type":"text","text":"x","x":0,"y":0,"width":10,"height":10}],"edges":[]})";
// The same length as `oneCard`, so that the size doesn't tell the two apart.
const QByteArray oneGroup = R"({"nodes":[{"id":"a","type":"group","text":"","x":0,"y":0,"width":10,"height":10}],"edges":[]})";

} // namespace

TEST(CanvasSummaryCache, FollowsTheFileThroughRewritesAndBreakage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Board.canvas"));
    CanvasSummaryCache cache;
    EXPECT_EQ(cache.summary(path), std::nullopt) << "a missing board has no summary";

    write(path, oneCard);
    const std::optional<QString> first = cache.summary(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(cache.summary(path), first);

    ASSERT_EQ(oneCard.size(), oneGroup.size());
    replace(path, oneGroup);
    const std::optional<QString> second = cache.summary(path);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first) << "a board replaced by one of the same size is read again";

    replace(path, "{ not a board");
    EXPECT_EQ(cache.summary(path), std::nullopt);
    replace(path, oneCard);
    EXPECT_EQ(cache.summary(path), first);
}
