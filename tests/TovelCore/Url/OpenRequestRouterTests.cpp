/*
 * Checks how a list of opened URLs becomes one action per URL, with at most one vault to open, and
 * how the router reads kinds and compares folders on disk. The first test passes in its own
 * classifier and touches no files; the second creates a real folder, file and link.
 */
#include "TovelCore/Url/OpenRequestRouter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using OpenRequestRouter::Action;
using OpenRequestRouter::Kind;

TEST(OpenRequestRouter, FirstFolderOpensEverythingElseIsIgnored)
{
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/x/note.md"));
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/x/A"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/x/B"));
    const QUrl bundle = QUrl::fromLocalFile(QStringLiteral("/x/Thing.bundle"));
    const QUrl web(QStringLiteral("https://example.com/A"));
    QList<QUrl> asked;
    // Stands in for the disk lookup and records each URL it is asked about, so the test can also
    // check which ones were looked up.
    const auto classify = [&](const QUrl &url) {
        asked.append(url);
        if (url == file)
            return Kind::file;
        if (url == bundle)
            return Kind::package;
        return Kind::folder;
    };

    const QList<Action> result = OpenRequestRouter::actions({web, file, bundle, a, b}, classify);
    // The results keep the input order. Only the first folder opens; b is a folder too but comes
    // after a and is ignored.
    EXPECT_EQ(result, (QList<Action>{Action::ignore(web), Action::ignore(file), Action::ignore(bundle),
                                     Action::openVault(a), Action::ignore(b)}));
    // The web URL is missing here: it is ignored without being classified. The folder b is still
    // asked about after a was chosen.
    EXPECT_EQ(asked, (QList<QUrl>{file, bundle, a, b}));
    EXPECT_EQ(OpenRequestRouter::vaultFolder(result), a);

    EXPECT_TRUE(OpenRequestRouter::actions({}, classify).isEmpty());
    EXPECT_EQ(OpenRequestRouter::vaultFolder({}), std::nullopt);
    EXPECT_EQ(OpenRequestRouter::vaultFolder({Action::ignore(file)}), std::nullopt);
}

TEST(OpenRequestRouter, KindAndSameFolderReadTheDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString vault = dir.filePath(QStringLiteral("Vault"));
    ASSERT_TRUE(QDir().mkpath(vault + QStringLiteral("/Sub")));
    QFile note(dir.filePath(QStringLiteral("note.md")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    const QString link = dir.filePath(QStringLiteral("Link"));
    ASSERT_TRUE(QFile::link(vault, link));
    const QString gone = dir.filePath(QStringLiteral("Gone"));
    // Created and removed again, so the path is well formed but surely absent.
    ASSERT_TRUE(QDir().mkdir(gone));
    ASSERT_TRUE(QDir().rmdir(gone));

    EXPECT_EQ(OpenRequestRouter::kind(QUrl::fromLocalFile(vault)), Kind::folder);
    EXPECT_EQ(OpenRequestRouter::kind(QUrl::fromLocalFile(note.fileName())), Kind::file);
    EXPECT_EQ(OpenRequestRouter::kind(QUrl::fromLocalFile(gone)), Kind::missing);
    // A URL that is not a local file counts as missing rather than as an error.
    EXPECT_EQ(OpenRequestRouter::kind(QUrl(QStringLiteral("https://example.com"))), Kind::missing);

    const auto same = [](const QString &x, const QString &y) {
        return OpenRequestRouter::isSameFolder(QUrl::fromLocalFile(x), QUrl::fromLocalFile(y));
    };
    EXPECT_FALSE(OpenRequestRouter::isSameFolder(QUrl::fromLocalFile(vault), std::nullopt));
    // Folders are compared by where they lead, so a link, a trailing slash and "Sub/.." all count
    // as the same vault.
    EXPECT_TRUE(same(link, vault));
    EXPECT_TRUE(same(vault + QLatin1Char('/'), vault));
    EXPECT_TRUE(same(vault + QStringLiteral("/Sub/.."), vault));
    // Expects a case-sensitive file system, where the upper-case path names another place.
    EXPECT_FALSE(same(vault.toUpper(), vault));
    EXPECT_FALSE(same(vault + QStringLiteral("/Sub"), vault));
}
