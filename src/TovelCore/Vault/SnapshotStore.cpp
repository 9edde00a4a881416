#include "TovelCore/Vault/SnapshotStore.h"

#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString markerName = QStringLiteral(".tovel-note-id");
const QString versionSuffix = QStringLiteral(".md");

bool writeUtf8(const QString &path, const QString &text)
{
    try {
        FileAccess::writeAtomically(path, text.toUtf8());
    } catch (const FileError &) {
        return false;
    }
    return true;
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

QStringList entryNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

// The seconds a version's file name stands for: the name with every ".md" removed, read as a
// decimal number. Names that don't read, or read as something not finite, are not versions.
std::optional<double> secondsOf(const QString &name)
{
    static const Regex decimal(QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    QString number = name;
    number.remove(versionSuffix);
    if (!decimal.firstMatch(number))
        return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A version's name: the moment in seconds with its milliseconds, and a counter in the
// millionths when a version of the same millisecond is already kept, so that two saves close
// together never share a file. It stays a decimal number of seconds, as every name ever was.
QString versionName(qint64 microUnits)
{
    const qint64 seconds = microUnits / 1'000'000;
    const qint64 millis = (microUnits / 1000) % 1000;
    const qint64 counter = microUnits % 1000;
    QString name = QString::number(seconds) + QLatin1Char('.') + QStringLiteral("%1").arg(millis, 3, 10, QLatin1Char('0'));
    if (counter != 0)
        name += QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
    return name + versionSuffix;
}

} // namespace

QString SnapshotStore::Snapshot::displayDate() const
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale()));
    if (!format)
        return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
    icu::UnicodeString text;
    format->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

SnapshotStore::SnapshotStore(QString vaultKey)
    : SnapshotStore(std::move(vaultKey), Preferences::standard(), SystemClock::instance())
{
}

SnapshotStore::SnapshotStore(QString vaultKey, Preferences &preferences, const Clock &clock)
    : m_vaultKey(std::move(vaultKey)), m_preferences(preferences), m_clock(clock)
{
}

std::optional<QString> SnapshotStore::rootUrl() const
{
    const std::optional<QString> support = TovelSupportDirectory::tovelFolder();
    if (!support)
        return std::nullopt;
    QString vaultFolder = m_vaultKey;
    vaultFolder.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString root = *support + QStringLiteral("/snapshots/") + vaultFolder;
    QDir().mkpath(root);
    return root;
}

QStringList SnapshotStore::candidateFolders(const QString &noteId) const
{
    const std::optional<QString> root = rootUrl();
    if (!root)
        return {};
    QString base = noteId;
    base.replace(QLatin1Char('/'), QStringLiteral("__"));
    QStringList candidates{*root + QLatin1Char('/') + base};
    for (int suffix = 2; suffix <= 9; ++suffix)
        candidates.append(*root + QLatin1Char('/') + base + QLatin1Char('-') + QString::number(suffix));
    return candidates;
}

std::optional<QString> SnapshotStore::existingFolder(const QString &noteId) const
{
    for (const QString &candidate : candidateFolders(noteId)) {
        if (!exists(candidate))
            return std::nullopt;
        const std::optional<QString> marker = FileAccess::readUtf8(candidate + QLatin1Char('/') + markerName);
        if (!marker || *marker == noteId)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> SnapshotStore::folder(const QString &noteId) const
{
    for (const QString &candidate : candidateFolders(noteId)) {
        const QString markerPath = candidate + QLatin1Char('/') + markerName;
        if (!exists(candidate)) {
            QDir().mkpath(candidate);
            writeUtf8(markerPath, noteId);
            return candidate;
        }
        const std::optional<QString> marker = FileAccess::readUtf8(markerPath);
        if (!marker) {
            writeUtf8(markerPath, noteId);
            return candidate;
        }
        if (*marker == noteId)
            return candidate;
    }
    return std::nullopt;
}

QList<SnapshotStore::Snapshot> SnapshotStore::snapshotsIn(const QString &folder) const
{
    // Ordered by the whole number the name holds: versions of one millisecond differ only in
    // their counter, which the date (to the millisecond) does not show.
    QList<std::pair<double, Snapshot>> found;
    for (const QString &name : entryNames(folder)) {
        if (!name.endsWith(versionSuffix))
            continue;
        const std::optional<double> seconds = secondsOf(name);
        if (!seconds)
            continue;
        const auto msecs = static_cast<qint64>(std::llround(*seconds * 1000.0));
        found.append({*seconds, {name, QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC), folder + QLatin1Char('/') + name}});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Snapshot> list;
    list.reserve(found.size());
    for (auto &entry : found)
        list.append(std::move(entry.second));
    return list;
}

void SnapshotStore::snapshot(const QString &noteId, const QString &contents)
{
    const std::optional<QString> noteFolder = folder(noteId);
    if (!noteFolder)
        return;
    const QList<Snapshot> existing = snapshotsIn(*noteFolder);
    if (!existing.isEmpty()) {
        const std::optional<QString> newest = FileAccess::readUtf8(existing.first().url);
        if (newest && *newest == contents)
            return;
    }
    // A version kept earlier in this same millisecond is never replaced: the new one takes the
    // next counter after it, so that it also lists as the newer of the two.
    const qint64 millisecond = m_clock.now().toMSecsSinceEpoch() * 1000;
    qint64 unit = millisecond;
    if (!existing.isEmpty()) {
        const std::optional<double> newest = secondsOf(existing.first().id);
        const double newestUnit = newest ? std::round(*newest * 1'000'000.0) : -1.0;
        if (newestUnit >= double(millisecond) && newestUnit < double(millisecond + 1000))
            unit = qint64(newestUnit) + 1;
    }
    while (exists(*noteFolder + QLatin1Char('/') + versionName(unit)))
        ++unit;
    writeUtf8(*noteFolder + QLatin1Char('/') + versionName(unit), contents);
    prune(*noteFolder);
}

QList<SnapshotStore::Snapshot> SnapshotStore::snapshots(const QString &noteId)
{
    const std::optional<QString> noteFolder = folder(noteId);
    return noteFolder ? snapshotsIn(*noteFolder) : QList<Snapshot>{};
}

std::optional<QString> SnapshotStore::contents(const Snapshot &snapshot) const
{
    return FileAccess::readUtf8(snapshot.url);
}

qint64 SnapshotStore::maxAge() const
{
    const std::optional<qint64> days = m_preferences.integerValue(QStringLiteral("TovelSnapshotDays"));
    return (days ? *days : defaultDays) * 60 * 60 * 24;
}

void SnapshotStore::prune(const QString &noteFolder) const
{
    const QList<Snapshot> list = snapshotsIn(noteFolder);
    const QDateTime cutoff = m_clock.now().addSecs(-maxAge());
    const std::optional<qint64> count = m_preferences.integerValue(QStringLiteral("TovelSnapshotCount"));
    const qint64 limit = count ? *count : defaultCount;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i >= limit || list[i].date < cutoff)
            QFile::remove(list[i].url);
    }
}

void SnapshotStore::rekey(const QString &oldId, const QString &newId)
{
    if (oldId == newId)
        return;
    const std::optional<QString> oldFolder = existingFolder(oldId);
    if (!oldFolder)
        return;
    const std::optional<QString> newFolder = folder(newId);
    if (!newFolder)
        return;
    // A folder without a marker can be found for the old id and then claimed for the new one:
    // it is already where the history has to be, and removing it would lose every version.
    if (QFileInfo(*oldFolder).canonicalFilePath() == QFileInfo(*newFolder).canonicalFilePath())
        return;
    bool everythingMoved = true;
    for (const QString &name : entryNames(*oldFolder)) {
        if (!name.endsWith(versionSuffix))
            continue;
        QString destination = *newFolder + QLatin1Char('/') + name;
        if (exists(destination)) {
            const std::optional<double> seconds = secondsOf(name);
            const double whole = seconds ? std::trunc(*seconds) : 0.0;
            qint64 n = (whole >= -9.2e18 && whole <= 9.2e18) ? static_cast<qint64>(whole) : 0;
            do {
                ++n;
                destination = *newFolder + QLatin1Char('/') + QString::number(n) + versionSuffix;
            } while (exists(destination));
        }
        if (!QFile::rename(*oldFolder + QLatin1Char('/') + name, destination))
            everythingMoved = false;
    }
    // Only a folder whose versions all moved goes: a failed move must not cost its version.
    if (everythingMoved)
        QDir(*oldFolder).removeRecursively();
}
