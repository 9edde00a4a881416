/*
 * Works out which note belongs to a day and adds captured text to it. location() turns a date and
 * the settings into a title, folder and id, url() confines that id to the vault, and append() runs
 * both before it touches the disk. append() then reads, snapshots and rewrites the note under one
 * write lock, and reads it back to confirm the text arrived. The remaining functions serve the
 * settings and recognise daily notes by name. No state is kept between calls, and the title rules
 * are shared, so an example is built the same way as a real title.
 */
#include "TovelCore/Daily/DailyNote.h"

#include "TovelCore/Daily/QuickCapture.h"
#include "TovelCore/Support/FileCoordinator.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/TextFileEncoding.h"

#include <QDir>
#include <QFileInfo>

namespace DailyNote {

namespace {

// Just the empty string is replaced; a format of spaces is passed on as it is.
QString effectiveFormat(const QString &format)
{
    return format.isEmpty() ? defaultFormat : format;
}

// A slash left in the title would act as a folder separator in the id: "yyyy/MM/dd" on 5 March
// 2026 gives "2026-03-05", not nested folders. The copy is needed because replace() edits in
// place.
QString title(const QString &formatted)
{
    QString result = formatted;
    return result.replace(u'/', u'-');
}

QString appendErrorMessage(AppendError::Case value)
{
    switch (value) {
    case AppendError::nothingToSave:
        return QStringLiteral("There is nothing to add to the daily note.");
    case AppendError::notWritten:
        return QStringLiteral("The text could not be saved to the daily note.");
    }
    return {};
}

} // namespace

AppendError::AppendError(Case value) : TovelError(appendErrorMessage(value)), m_case(value) {}

// Slashes and dots inside the folder stay, so "/Work/Daily/ " becomes "Work/Daily" but "../x" is
// unchanged and left for url() to refuse.
QString trimmedFolder(const QString &folder)
{
    return TextRules::trimmedWhere(folder, [](QChar c) { return c == u' ' || c == u'/'; }).toString();
}

// With folder "/Daily/" and an empty format, 5 March 2026 gives the id "Daily/2026-03-05.md", or
// "2026-03-05.md" when the folder trims to nothing. An empty title is not refused here; append()
// does that.
Location location(const QDateTime &date, const QString &format, const QString &folder, const QTimeZone &timeZone)
{
    Location result;
    result.title = title(DateFormat::format(date, effectiveFormat(format), timeZone));
    result.folder = trimmedFolder(folder);
    result.id = (result.folder.isEmpty() ? result.title : result.folder + u'/' + result.title) + QStringLiteral(".md");
    return result;
}

std::optional<QString> url(const QString &root, const Location &location)
{
    return VaultPath::confined(root, location.id);
}

bool isEntry(const QString &relativePath, const QString &folder, const QString &format)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    const QString parent = slash < 0 ? QString() : relativePath.left(slash);
    // The root is accepted whatever the folder setting. Otherwise the whole parent must match, so
    // with folder "Daily" a note in "Daily/2026" is not an entry.
    if (!parent.isEmpty() && parent != trimmedFolder(folder))
        return false;
    const QString name = FileName::baseName(relativePath);
    // What counts is whether the name parses; the resulting date is dropped.
    return DateFormat::parse(name, effectiveFormat(format), QTimeZone::systemTimeZone()).has_value();
}

// The defaults fill in for absent values. The line format stays optional, and append() supplies
// its default.
Settings settings(const Preferences &preferences)
{
    return Settings{preferences.string(folderKey).value_or(defaultFolder),
                    preferences.string(formatKey).value_or(defaultFormat), preferences.string(QuickCapture::formatKey)};
}

Location append(const QString &text, const QDateTime &now, const QString &root, const QString &folder,
                const QString &format, const std::optional<QString> &lineFormat,
                const std::function<void(const QString &)> &snapshot, const DateCalendar &calendar)
{
    const QString trimmed = TextRules::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        throw AppendError(AppendError::nothingToSave);

    // The title uses the calendar's time zone, and the same calendar goes into the template
    // context, so both see the same day near midnight.
    const Location where = location(now, format, folder, calendar.timeZone);
    if (where.title.isEmpty())
        throw LocationError(QStringLiteral("The daily note title format \u201C%1\u201D gives no title.").arg(format));
    const std::optional<QString> path = url(root, where);
    if (!path) {
        throw LocationError(QStringLiteral("The daily notes folder \u201C%1\u201D must be a folder inside the vault.")
                                .arg(where.folder));
    }

    const TemplateTokens::Context context{where.title, now, where.folder, where.id, {}, calendar};
    const QString line = QuickCapture::line(trimmed, lineFormat.value_or(QuickCapture::defaultFormat), context, false);
    // An empty capture format renders nothing; saying so beats reporting a save that kept nothing.
    if (line.isEmpty())
        throw AppendError(AppendError::nothingToSave);

    const QString parent = QFileInfo(*path).absolutePath();
    // A daily note swapped for a symbolic link to a file elsewhere is never written through; a
    // link to another note of the vault, or a daily folder that is itself a linked folder, is.
    if (!VaultPath::resolvesInside(root, *path, {parent})) {
        throw LocationError(QStringLiteral("The daily note \u201C%1\u201D leads to a file outside the vault; nothing was written.")
                                .arg(where.id));
    }
    // Comes after every check on the location, so a refused one leaves no new folder behind.
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(parent))
        throw FileError(QStringLiteral("The folder \u201C%1\u201D couldn\u2019t be created.").arg(where.folder), parent);

    {
        // Held from the read to the write: text another coordinated writer added in between would
        // otherwise be overwritten. The block ends before the check below, which releases the
        // lock.
        const FileCoordinator::WriteLock lock(*path);
        // A new note starts empty in UTF-8; an existing one replaces both values, so it is written
        // back in the encoding it was read with.
        TextFileEncoding::Decoded previous{QString(), TextFileEncoding::utf8};
        if (QFileInfo::exists(*path))
            previous = TextFileEncoding::read(*path);
        // Runs with the lock held and before the write, so an exception from the callback leaves
        // the note as it was.
        if (!previous.text.isEmpty() && snapshot)
            snapshot(previous.text);
        previous.encoding.write(QuickCapture::appended(line, previous.text), *path);
    }

    // Looks for the line instead of comparing the whole text, because another writer may add to
    // the note once the lock is gone.
    const std::optional<QString> written = TextFileEncoding::text(*path);
    if (!written || !written->contains(line))
        throw AppendError(AppendError::notWritten);
    return where;
}

std::optional<QString> formatHint(const QString &format)
{
    // Paired with formatPresets by position: "d MMMM yyyy" is at index 2 and gets the third hint.
    // Both lists must keep the same order and length.
    static const QStringList hints = {
        QStringLiteral("Year first. Sorts into date order in any list."),
        QStringLiteral("Year first, with the day of the week."),
        QStringLiteral("Day first, month in words."),
        QStringLiteral("Day, month, year."),
        QStringLiteral("Month first, in words, as in the US."),
        QStringLiteral("Month, day, year, as in the US."),
    };
    const qsizetype index = formatPresets.indexOf(format);
    if (index < 0)
        return std::nullopt;
    return hints[index];
}

bool isPreset(const QString &format)
{
    return formatPresets.contains(format);
}

QStringList formatChoices(const QString &current)
{
    // An empty current format stands for the default, which is already a preset, so it adds no
    // choice.
    if (!current.isEmpty() && !isPreset(current))
        return formatPresets + QStringList{current};
    return formatPresets;
}

QString example(const QString &format, const QDateTime &date, const QTimeZone &timeZone, const QString &locale)
{
    return title(DateFormat::format(date, effectiveFormat(format), timeZone, locale));
}

// Tries the 365 days of 2026 and stops at the first empty or repeated title. "EEEE" fails at
// offset 7, when Thursday comes round again, while "MM-dd" passes although its titles recur the
// next year.
bool namesEachDay(const QString &format)
{
    const QTimeZone utc = QTimeZone::utc();
    const DateCalendar gregorian{utc};
    // Noon in UTC keeps each step well inside its day, and the fixed locale makes the answer
    // independent of the user's language.
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0), utc);
    const DateFormat::Formatter formatter(effectiveFormat(format), utc, QStringLiteral("en_US_POSIX"));
    QSet<QString> seen;
    for (int offset = 0; offset < 365; ++offset) {
        const std::optional<QDateTime> day = gregorian.addingDays(start, offset);
        if (!day)
            continue;
        const QString name = title(formatter.format(*day));
        if (name.isEmpty() || seen.contains(name))
            return false;
        seen.insert(name);
    }
    return true;
}

} // namespace DailyNote
