/*
 * Checks the rules that keep paths within a vault folder, at two levels. The confined and isInside
 * tests use made-up paths and need no such folder on disk, while the last test builds real folders
 * and symbolic links and checks where a path ends up once links are followed.
 */
#include "TovelCore/Support/VaultPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(VaultPath, ConfinedRejectsEscapes)
{
    const QString root = QStringLiteral("/v/vault");
    // "a/./b" and "a//b" would stay inside the vault but are refused as well: the path must
    // already be in plain form and is not tidied up first.
    const char16_t *refused[] = {u"", u"/etc/passwd", u"..", u"../x.md", u"a/../../x", u"a/./b", u".", u"a//b", u"a/"};
    for (const char16_t *r : refused)
        EXPECT_FALSE(VaultPath::confined(root, QString::fromUtf16(r))) << QString::fromUtf16(r).toStdString();
    // The explicit length keeps the NUL inside the string; without it the conversion would stop
    // after "a".
    EXPECT_FALSE(VaultPath::confined(root, QString::fromUtf16(u"a\0b", 3)));
    EXPECT_EQ(VaultPath::confined(root, QStringLiteral("Projects/Plan.md")), QStringLiteral("/v/vault/Projects/Plan.md"));
    // Two dots are refused only as a whole component, so this name passes, and the root's trailing
    // slash is not doubled.
    EXPECT_EQ(VaultPath::confined(root + QLatin1Char('/'), QStringLiteral("v1..2.png")), QStringLiteral("/v/vault/v1..2.png"));
    EXPECT_EQ(VaultPath::confined(root, QStringLiteral(".hidden")), QStringLiteral("/v/vault/.hidden"));
    EXPECT_EQ(VaultPath::confinedFolder(root, QString()), root);
}

TEST(VaultPath, InsideComparesWholeComponents)
{
    EXPECT_TRUE(VaultPath::isInside(QStringLiteral("/v/vault"), QStringLiteral("/v/vault/a/b.md")));
    EXPECT_TRUE(VaultPath::isInside(QStringLiteral("/v/vault"), QStringLiteral("/v/vault")));
    // A bare string prefix test would accept this sibling folder.
    EXPECT_FALSE(VaultPath::isInside(QStringLiteral("/v/vault"), QStringLiteral("/v/vault-other/a.md")));
    EXPECT_FALSE(VaultPath::isInside(QStringLiteral("/v/vault"), QStringLiteral("/v/vault/../x.md")));
    EXPECT_EQ(VaultPath::relativePath(QStringLiteral("/v/vault/"), QStringLiteral("/v/vault/a/b.md")), QStringLiteral("a/b.md"));
}

TEST(VaultPath, ResolvedConfinementFollowsLinksOnTheWay)
{
    QTemporaryDir temporary;
    const QString vault = temporary.filePath(QStringLiteral("vault"));
    const QString outside = temporary.filePath(QStringLiteral("outside"));
    const QString granted = temporary.filePath(QStringLiteral("granted"));
    for (const QString &folder : {vault + QStringLiteral("/Inner"), outside, granted})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(outside, vault + QStringLiteral("/Away")));
    ASSERT_TRUE(QFile::link(vault + QStringLiteral("/Inner"), vault + QStringLiteral("/Alias")));
    ASSERT_TRUE(QFile::link(granted, vault + QStringLiteral("/Granted")));
    // The target's folder does not exist either, so the link can only be judged by the path it
    // names.
    ASSERT_TRUE(QFile::link(temporary.filePath(QStringLiteral("nowhere/file.md")), vault + QStringLiteral("/Dangling.md")));

    const struct {
        const char *relative;
        bool inside;
    } cases[] = {
        {"Note.md", true},
        {"New/Deeper/Note.md", true},
        {"Alias/Note.md", true}, // a link that stays inside
        {"Away/Note.md", false},
        {"Away/New/Note.md", false},
        {"Dangling.md", false}, // a write would create the link's target
        {"Granted/Note.md", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.relative);
        // The last argument lists further folders that count as inside; the trailing slash on the
        // entry must not matter.
        EXPECT_EQ(VaultPath::resolvesInside(vault, vault + QLatin1Char('/') + QLatin1String(c.relative),
                                            {granted + QLatin1Char('/')}),
                  c.inside);
    }
    // Without the grant the granted folder is outside like any other.
    EXPECT_FALSE(VaultPath::resolvesInside(vault, vault + QStringLiteral("/Granted/Note.md")));
    // The link is replaced by its target and the part that does not exist yet is appended. The
    // expected side is canonical because the temporary folder may itself lie behind a link.
    EXPECT_EQ(VaultPath::resolved(vault + QStringLiteral("/Away/New/Note.md")),
              QFileInfo(outside).canonicalFilePath() + QStringLiteral("/New/Note.md"));
}
