/*
 * Compares the running version with the one named in a JSON feed. A check fetches the feed,
 * decodes it, records the time and hands the caller an update or nothing. The automatic check is a
 * wrapper around the same path: it first asks the preferences whether it is enabled and due, and
 * afterwards drops a version it has already reported. Replies may arrive after the checker is
 * gone, so the callbacks hold it weakly and test it before use.
 */
#include "Tovel/UpdateChecker.h"

#include "Tovel/UpdateFetcher.h"
#include "TovelCore/Support/Preferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace {

// Must stay above the key definitions below, because constants in one file are initialised in the
// order they are written.
const QString keyPrefix = QStringLiteral("app.tovel.");

// Reads one number per dotted piece by joining the digits found in it: "v1.10-rc2" gives 1 and
// 102. A piece without digits still adds a 0, so later pieces keep their place, while empty pieces
// are skipped.
QList<qint64> versionNumbers(const QString &version)
{
    QList<qint64> numbers;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        QString digits;
        for (const char32_t character : piece.toUcs4()) {
            if (QChar::isDigit(character) || QChar::category(character) == QChar::Number_Letter ||
                QChar::category(character) == QChar::Number_Other)
                digits.append(QString::fromUcs4(&character, 1));
        }
        // Only a plain decimal number reads; other numerals and overflowing ones count as 0.
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok);
        numbers.append(ok ? number : 0);
    }
    return numbers;
}

// The feed comes from the network: only a web address may be handed on, never one that would
// open a local file or start a program.
std::optional<QUrl> webAddress(const QString &text)
{
    // Strict parsing refuses malformed text instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

const QString UpdateChecker::enabledKey = keyPrefix + QStringLiteral("autoUpdateCheckEnabled");
const QString UpdateChecker::lastCheckKey = keyPrefix + QStringLiteral("autoUpdateLastCheck");
const QString UpdateChecker::notifiedVersionKey = keyPrefix + QStringLiteral("autoUpdateNotifiedVersion");

std::optional<UpdateChecker::Feed> UpdateChecker::Feed::decode(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue download = object.value(QStringLiteral("downloadURL"));
    if (!version.isString())
        return std::nullopt;
    Feed feed{version.toString(), std::nullopt};
    // A missing or null address is accepted, but one of another type, such as a number, rejects
    // the whole feed.
    if (download.isString())
        feed.downloadUrl = download.toString();
    else if (!download.isUndefined() && !download.isNull())
        return std::nullopt;
    return feed;
}

UpdateChecker::UpdateChecker(QString currentVersion, QUrl feedUrl, QUrl fallbackUrl, bool prefersFallback,
                             Preferences &defaults, UpdateFetcher &fetcher, QObject *parent)
    : QObject(parent),
      m_currentVersion(std::move(currentVersion)),
      m_feedUrl(std::move(feedUrl)),
      m_fallbackUrl(std::move(fallbackUrl)),
      m_prefersFallback(prefersFallback),
      m_defaults(defaults),
      m_fetcher(fetcher)
{
}

bool UpdateChecker::isAutoCheckEnabled(const Preferences &defaults)
{
    // An invalid value means the key was never set, which counts as enabled.
    return !defaults.value(enabledKey).isValid() || defaults.boolean(enabledKey);
}

bool UpdateChecker::autoCheckIsDue(const QDateTime &now, const std::optional<QDateTime> &lastCheck)
{
    // The limit itself is due: 82,800 seconds after the last check passes, 82,799 does not.
    return !lastCheck || lastCheck->secsTo(now) >= autoCheckInterval;
}

bool UpdateChecker::isOlder(const QString &a, const QString &b)
{
    const QList<qint64> left = versionNumbers(a);
    const QList<qint64> right = versionNumbers(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // The shorter version is padded with zeros, so "1.2" and "1.2.0" are equal, and "1.9" is
        // older than "1.10" because 9 is less than 10.
        const qint64 x = left.value(i, 0);
        const qint64 y = right.value(i, 0);
        if (x != y)
            return x < y;
    }
    return false;
}

std::optional<UpdateChecker::Update> UpdateChecker::updateAvailable(const QString &current, const Feed &feed,
                                                                    const QUrl &fallbackUrl, bool prefersFallback)
{
    if (!isOlder(current, feed.version))
        return std::nullopt;
    QUrl url = fallbackUrl;
    // An address that is refused does not hide the update; the version is still reported, with the
    // fallback address.
    if (feed.downloadUrl && !prefersFallback)
        url = webAddress(*feed.downloadUrl).value_or(fallbackUrl);
    return Update{feed.version, url};
}

void UpdateChecker::checkNow(std::function<void(std::optional<Update>)> completion)
{
    QPointer<UpdateChecker> self(this);
    m_fetcher.fetch(m_feedUrl, [self, completion = std::move(completion)](std::optional<QByteArray> body) {
        if (!self)
            return;
        const std::optional<Feed> feed = body ? Feed::decode(*body) : std::nullopt;
        std::optional<Update> update;
        if (feed) {
            // Only a decoded feed moves the time, so a failed fetch leaves the automatic check
            // due. A check on demand moves it as well and thereby postpones the automatic one.
            self->m_defaults.setValue(lastCheckKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            update = updateAvailable(self->m_currentVersion, *feed, self->m_fallbackUrl, self->m_prefersFallback);
        }
        completion(update);
    });
}

void UpdateChecker::autoCheckIfDue(const QDateTime &now, std::function<void(const Update &)> completion)
{
    if (!isAutoCheckEnabled(m_defaults) || !autoCheckIsDue(now, lastCheck()))
        return;
    QPointer<UpdateChecker> self(this);
    checkNow([self, completion = std::move(completion)](std::optional<Update> update) {
        if (!self || !update)
            return;
        if (self->m_defaults.stringValue(notifiedVersionKey) == update->version)
            return;
        // Stored before the caller is told, so nothing here touches the checker after the
        // completion has run.
        self->m_defaults.setValue(notifiedVersionKey, update->version);
        completion(*update);
    });
}

std::optional<QDateTime> UpdateChecker::lastCheck() const
{
    const std::optional<QString> text = m_defaults.stringValue(lastCheckKey);
    if (!text)
        return std::nullopt;
    // Text that is not a date counts as no check at all, which makes the next one due.
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
