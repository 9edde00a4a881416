#include "TovelStore/VaultStore.h"

#include "TovelStore/FolderListing.h"

#include "TovelCore/Daily/QuickCapture.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Vault/FileName.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// What recognition parses names with: what the location names notes with. An empty format names
// them with the default one, and a "/" of the format stands as "-" in the name.
QString recognitionFormat(const QString &format)
{
    QString effective = format.isEmpty() ? DailyNote::defaultFormat : format;
    return effective.replace(QLatin1Char('/'), QLatin1Char('-'));
}

} // namespace

// MARK: - Preferences, read at every use

QString VaultStore::dailyNoteFormat() const
{
    return defaults().string(DailyNote::formatKey).value_or(DailyNote::defaultFormat);
}

QString VaultStore::dailyNoteFolder() const
{
    return DailyNote::trimmedFolder(defaults().string(DailyNote::folderKey).value_or(QString()));
}

QString VaultStore::captureFormat() const
{
    return defaults().string(QuickCapture::formatKey).value_or(QuickCapture::defaultFormat);
}

DailyNote::Location VaultStore::dailyNoteLocation(const QDateTime &date) const
{
    return DailyNote::location(date, dailyNoteFormat(), defaults().string(DailyNote::folderKey).value_or(QString()),
                               QTimeZone::systemTimeZone());
}

// MARK: - Opening

void VaultStore::openDailyNote()
{
    openDailyNote(m_services.clock->now());
}

void VaultStore::openDailyNote(const QDateTime &date)
{
    if (!m_vault)
        return;
    const DailyNote::Location location = dailyNoteLocation(date);
    if (m_notesByID.contains(location.id)) {
        setSelectedNoteID(location.id);
        promoteTab(location.id);
        return;
    }
    TovelNote note;
    try {
        note = m_vault->createNote(location.title, location.folder, grantedFolderPaths());
    } catch (const TovelError &error) {
        setErrorMessage(error.message());
        return;
    }
    // A new folder is listed before the note goes in: the tree then gains its folder node with it.
    if (!location.folder.isEmpty() && !m_vaultFolderPaths.contains(location.folder))
        setVaultFolderPaths(visibleFolderPaths(FolderListing::withFolder(m_vaultFolderPaths, location.folder)));
    noteWasCreated(note);
    setSelectedNoteID(note.id());
    promoteTab(note.id());
}

// MARK: - Recognising daily notes

const DateFormat::Formatter &VaultStore::dailyFormatter(const QString &format)
{
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZone().id());
    const QString locale = DateFormat::currentLocale();
    if (!m_dailyFormatterCache || m_dailyFormatterCache->format != format || m_dailyFormatterCache->zone != zone
        || m_dailyFormatterCache->locale != locale) {
        m_dailyFormatterCache = DailyFormatterCache{
            format, zone, locale, std::make_shared<DateFormat::Formatter>(format, QTimeZone::systemTimeZone(), locale)};
    }
    return *m_dailyFormatterCache->formatter;
}

std::optional<QDateTime> VaultStore::dailyNoteDate(const TovelNote &note)
{
    return dailyNoteDate(note.id(), dailyNoteFolder(), dailyNoteFormat());
}

std::optional<QDateTime> VaultStore::dailyNoteDate(const QString &id, const QString &folder, const QString &format)
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    // A note at the top of the vault counts whatever the daily folder is; a subfolder of it does
    // not. Looked at in place: the journal's scan asks this of every note in the vault.
    if (slash > 0 && QStringView(id).first(slash) != folder)
        return std::nullopt;
    return dailyFormatter(recognitionFormat(format)).parse(FileName::baseName(id));
}

namespace {

// The daily notes among `notes`, by date, and every note's id in order.
void scanNotes(const QList<TovelNote> &notes, const QString &folder, const DateFormat::Formatter &formatter,
               QList<VaultStore::DailyNoteEntry> &entries, QStringList &ids)
{
    ids.reserve(notes.size());
    for (const TovelNote &note : notes) {
        const QString &id = note.id();
        ids.append(id);
        const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
        // A note at the top of the vault counts whatever the daily folder is; a subfolder of it
        // does not. Looked at in place: this reads every note of the vault.
        if (slash > 0 && QStringView(id).first(slash) != folder)
            continue;
        if (const auto date = formatter.parse(FileName::baseName(id)))
            entries.append(VaultStore::DailyNoteEntry{*date, id});
    }
    // Notes of the same day keep the sidebar's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const VaultStore::DailyNoteEntry &a, const VaultStore::DailyNoteEntry &b) { return a.date < b.date; });
}

} // namespace

std::shared_ptr<const VaultStore::JournalScan> VaultStore::scanJournal(const QList<TovelNote> &notes, const QString &folder,
                                                                       const QString &format)
{
    auto scan = std::make_shared<JournalScan>();
    scan->folder = folder;
    scan->format = format;
    const DateFormat::Formatter formatter(recognitionFormat(format), QTimeZone::systemTimeZone(), DateFormat::currentLocale());
    scanNotes(notes, folder, formatter, scan->entries, scan->ids);
    return scan;
}

QList<VaultStore::DailyNoteEntry> VaultStore::dailyNotes()
{
    const QString format = dailyNoteFormat();
    const QString folder = dailyNoteFolder();
    if (m_journalCache && m_journalCache->format == format && m_journalCache->folder == folder) {
        if (m_journalCache->generation == m_notesGeneration)
            return m_journalCache->entries;
        // A save changes a note's text, not the journal: the ids are compared by their storage,
        // which reads the note list in a row instead of every id's text scattered over memory.
        const QStringList &ids = m_journalCache->ids;
        bool sameIds = ids.size() == m_notes.size();
        for (qsizetype i = 0; sameIds && i < ids.size(); ++i) {
            const QString &id = m_notes.at(i).relativePath;
            sameIds = id.size() == ids.at(i).size() && id.constData() == ids.at(i).constData();
        }
        if (sameIds) {
            m_journalCache->generation = m_notesGeneration;
            return m_journalCache->entries;
        }
    }

    bump(m_journalScanCount, Prop::journalScanCount);
    QList<DailyNoteEntry> entries;
    QStringList ids;
    scanNotes(m_notes, folder, dailyFormatter(recognitionFormat(format)), entries, ids);
    m_journalCache = JournalCache{m_notesGeneration, format, folder, entries, std::move(ids)};
    return entries;
}

// MARK: - Stepping

void VaultStore::followJournal(const QSet<QString> &removed, const TovelNote *added, qint64 previousGeneration)
{
    if (!m_journalCache || m_journalCache->generation != previousGeneration)
        return;
    QList<DailyNoteEntry> &entries = m_journalCache->entries;
    entries.removeIf([&](const DailyNoteEntry &entry) { return removed.contains(entry.id) || (added && entry.id == added->id()); });
    if (added) {
        if (const auto date = dailyNoteDate(added->id(), m_journalCache->folder, m_journalCache->format)) {
            const auto at = std::upper_bound(entries.begin(), entries.end(), *date,
                                             [](const QDateTime &day, const DailyNoteEntry &entry) { return day < entry.date; });
            // Notes of one day stand in the sidebar's order: the next look reads them all again.
            if (at != entries.begin() && std::prev(at)->date == *date) {
                m_journalCache.reset();
                return;
            }
            entries.insert(at, DailyNoteEntry{*date, added->id()});
        }
    }
    m_journalCache->generation = m_notesGeneration;
}

void VaultStore::followJournalOverNewOrder(qint64 previousGeneration)
{
    if (!m_journalCache || m_journalCache->generation != previousGeneration)
        return;
    // Only notes of one day are ordered by the list, which just changed: the next look reads
    // them all again. Days of one note each keep their order, and reading every name of the
    // vault again for them would hold the window after each sort.
    const QList<DailyNoteEntry> &entries = m_journalCache->entries;
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (entries[i].date == entries[i - 1].date) {
            m_journalCache.reset();
            return;
        }
    }
    m_journalCache->generation = m_notesGeneration;
}

std::optional<QString> VaultStore::adjacentDailyNote(bool after)
{
    const QList<DailyNoteEntry> entries = dailyNotes();
    if (entries.isEmpty())
        return std::nullopt;
    std::optional<QDateTime> reference;
    if (m_selectedNoteID) {
        if (const auto selected = m_notesByID.constFind(*m_selectedNoteID); selected != m_notesByID.constEnd())
            reference = dailyNoteDate(*selected);
    }
    if (!reference) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        reference = m_services.clock->now().toTimeZone(zone).date().startOfDay(zone);
    }
    if (after) {
        for (const DailyNoteEntry &entry : entries) {
            if (entry.date > *reference)
                return entry.id;
        }
    } else {
        for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
            if (entry->date < *reference)
                return entry->id;
        }
    }
    return std::nullopt;
}

void VaultStore::stepDailyNote(bool after)
{
    if (const auto id = adjacentDailyNote(after)) {
        setSelectedNoteID(*id);
        promoteTab(*id);
    }
}

bool VaultStore::hasAdjacentDailyNote(bool after)
{
    return adjacentDailyNote(after).has_value();
}

// MARK: - Quick capture

bool VaultStore::capture(const QString &text, const QDateTime &now)
{
    if (!m_vault)
        return false;
    const QString trimmed = TextRules::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return false;
    const DailyNote::Location location = dailyNoteLocation(now);
    const TemplateTokens::Context context{location.title, now, location.folder, location.id, {}, DateCalendar::current()};
    const QString line = QuickCapture::line(trimmed, captureFormat(), context, true);
    // A format that renders nothing would keep nothing: that is no successful capture.
    if (line.isEmpty())
        return false;

    if (m_notesByID.contains(location.id)) {
        // A stub's body is empty: appending to it would replace the note's text.
        hydrateStub(location.id);
        TovelNote note = m_notesByID.value(location.id);
        note.body = QuickCapture::appended(line, note.body);
        save(note);
        return true;
    }
    TovelNote note;
    try {
        note = m_vault->createNote(location.title, location.folder, grantedFolderPaths());
    } catch (const TovelError &error) {
        setErrorMessage(error.message());
        return false;
    }
    note.body = QuickCapture::appended(line, note.body);
    save(note);
    return true;
}

