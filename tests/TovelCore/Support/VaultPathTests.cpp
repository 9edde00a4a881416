#include "TovelCore/Support/VaultPath.h"

#include <gtest/gtest.h>

TEST(VaultPath, ConfinedRejectsEscapes)
{
    const QString root = QStringLiteral("/v/vault");
    const char16_t *refused[] = {u"", u"/etc/passwd", u"..", u"../x.md", u"a/../../x", u"a/./b", u".", u"a//b", u"a/"};
    for (const char16_t *r : refused)
        EXPECT_FALSE(VaultPath::confined(root, QString::fromUtf16(r))) << QString::fromUtf16(r).toStdString();
    EXPECT_FALSE(VaultPath::confined(root, QString::fromUtf16(u"a\0b", 3)));
    EXPECT_EQ(VaultPath::confined(root, QStringLiteral("Projects/Plan.md")), QStringLiteral("/v/vault/Projects/Plan.md"));
    EXPECT_EQ(VaultPath::confined(root + QLatin1Char('/'), QStringLiteral("v1..2.png")), QStringLiteral("/v/vault/v1..2.png"));
    EXPECT_EQ(VaultPath::confined(root, QStringLiteral(".hidden")), QStringLiteral("/v/vault/.hidden"));
    EXPECT_EQ(VaultPath::confinedFolder(root, QString()), root);
}

TEST(VaultPath, InsideComparesWholeComponents)
{
    EXPECT_TRUE(VaultPath::isInside(QStringLiteral("/v/vault"), QStringLiteral("/v/vault/a/b.md")));
    EXPECT_TRUE(VaultPath::isInside(QStringLiteral("/v/vault"), QStringLiteral("/v/vault")));
    EXPECT_FALSE(VaultPath::isInside(QStringLiteral("/v/vault"), QStringLiteral("/v/vault-other/a.md")));
    EXPECT_FALSE(VaultPath::isInside(QStringLiteral("/v/vault"), QStringLiteral("/v/vault/../x.md")));
    EXPECT_EQ(VaultPath::relativePath(QStringLiteral("/v/vault/"), QStringLiteral("/v/vault/a/b.md")), QStringLiteral("a/b.md"));
}
