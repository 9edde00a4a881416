#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class Preferences;
class UpdateFetcher;

// Asks a JSON feed for the newest version of the application and tells the caller when it is
// newer than the running one: on demand, or automatically at most once every 23 hours, reporting
// each new version once. Showing an update is the caller's task.
class UpdateChecker : public QObject {
public:
    static const QString enabledKey;         // Boolean; absent means enabled
    static const QString lastCheckKey;       // ISO 8601 text of the last check whose feed decoded
    static const QString notifiedVersionKey; // the last version the automatic check reported
    static constexpr qint64 autoCheckInterval = 82'800; // seconds

    struct Feed {
        QString version;
        std::optional<QString> downloadUrl;
        bool operator==(const Feed &) const = default;

        // A JSON object with the string "version" and an optional string or null "downloadURL";
        // nothing for any other body.
        static std::optional<Feed> decode(const QByteArray &body);
    };

    struct Update {
        QString version;
        QUrl url;
        bool operator==(const Update &) const = default;
    };

    // `fetcher` must outlive the checker.
    UpdateChecker(QString currentVersion, QUrl feedUrl, QUrl fallbackUrl, bool prefersFallback, Preferences &defaults,
                  UpdateFetcher &fetcher, QObject *parent = nullptr);

    static bool isAutoCheckEnabled(const Preferences &defaults);
    static bool autoCheckIsDue(const QDateTime &now, const std::optional<QDateTime> &lastCheck);
    // Whether version `a` is older than `b`, comparing the numbers of their dotted pieces.
    static bool isOlder(const QString &a, const QString &b);
    static std::optional<Update> updateAvailable(const QString &current, const Feed &feed, const QUrl &fallbackUrl,
                                                 bool prefersFallback);

    // Fetches the feed; `completion` gets the update or nothing. Never called once the checker
    // is gone.
    void checkNow(std::function<void(std::optional<Update>)> completion);
    // Checks when enabled and due; `completion` is called only with a version the automatic
    // check has not reported before.
    void autoCheckIfDue(const QDateTime &now, std::function<void(const Update &)> completion);

private:
    std::optional<QDateTime> lastCheck() const;

    QString m_currentVersion;
    QUrl m_feedUrl;
    QUrl m_fallbackUrl;
    bool m_prefersFallback;
    Preferences &m_defaults;
    UpdateFetcher &m_fetcher;
};
