#pragma once

#include "Tovel/Workspace/Workspace.h"
#include "TovelStore/StoreServices.h"
#include "TovelCore/Support/TovelError.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cerrno>

// A desktop that records what it is asked to open. A path is readable when it exists and is not
// listed in `unreadable`.
struct FakeWorkspace final : Workspace {
    QSet<QString> unreadable;
    QStringList handlers;
    std::optional<QString> defaultApp;
    QString own = QStringLiteral("/usr/share/applications/tovel.desktop");
    QStringList opened;
    QList<std::pair<QString, QString>> openedWith;
    QStringList revealed;

    bool isReadable(const QString &path) override
    {
        return QFileInfo::exists(path) && !unreadable.contains(QDir::cleanPath(path));
    }
    QStringList applicationsToOpen(const QString &) override { return handlers; }
    std::optional<QString> defaultApplicationToOpen(const QString &) override { return defaultApp; }
    QString ownApplication() override { return own; }
    void open(const QString &fileUrl) override { opened.append(fileUrl); }
    void open(const QString &fileUrl, const QString &application) override { openedWith.append({fileUrl, application}); }
    void reveal(const QString &path) override { revealed.append(path); }
};

// Answers every panel with `answer` and keeps the requests.
struct AnsweringPanels final : AccessPanels {
    std::optional<QString> answer;
    QList<Request> folderRequests;
    QList<Request> applicationRequests;

    std::optional<QString> chooseFolder(const Request &request) override
    {
        folderRequests.append(request);
        return answer;
    }
    std::optional<QString> chooseApplication(const Request &request) override
    {
        applicationRequests.append(request);
        return answer;
    }
};

// Records are "bm:<path>#<n>", n counting the records made. A record resolves to its path, or to
// where `moved` says the folder went (then stale, as a moved folder's record is); `stale` marks
// records that resolve stale in place; paths in `unrecordable` give no record.
struct FakeBookmarks final : VaultBookmarks {
    QHash<QString, QString> moved;
    QSet<QString> stale;
    QSet<QString> unrecordable;
    int made = 0;
    int resolved = 0;

    static QString pathOf(const QByteArray &bookmark) { return QString::fromUtf8(bookmark.mid(3)).section(u'#', 0, 0); }

    std::optional<QByteArray> makeBookmark(const QString &folderUrl) override
    {
        if (unrecordable.contains(folderUrl))
            return std::nullopt;
        return QStringLiteral("bm:%1#%2").arg(QDir::cleanPath(folderUrl)).arg(++made).toUtf8();
    }
    VaultBookmarkAccess::Resolved resolve(const QByteArray &bookmark) override
    {
        ++resolved;
        if (!bookmark.startsWith("bm:"))
            throw FileError::fromErrno(QString(), EINVAL);
        const QString path = pathOf(bookmark);
        if (moved.contains(path))
            return {moved.value(path), true};
        return {path, stale.contains(path)};
    }
    std::optional<VaultBookmarkAccess::Label> label(const QByteArray &) override { return std::nullopt; }
    bool isVolumeMounted(const QByteArray &) override { return true; }
    bool isReachable(const QString &, double) override { return true; }
};
