#pragma once

#include "TovelCore/Daily/DateFormat.h"
#include "TovelCore/Support/TovelError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <functional>
#include <optional>

class Preferences;

// The note of a calendar day: its name and place in the vault, recognising such notes, the title
// formats the settings offer, and appending captured text to today's note.
namespace DailyNote {

inline const QString folderKey = QStringLiteral("TovelDailyNoteFolder");
inline const QString formatKey = QStringLiteral("TovelDailyNoteFormat");
inline const QString defaultFolder = QStringLiteral("Daily");
inline const QString defaultFormat = QStringLiteral("yyyy-MM-dd");
inline const QStringList formatPresets = {
    QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd EEEE"), QStringLiteral("d MMMM yyyy"),
    QStringLiteral("dd-MM-yyyy"), QStringLiteral("MMMM d, yyyy"),    QStringLiteral("MM-dd-yyyy"),
};

struct Location {
    QString title;  // the date in the title format, every "/" made a "-"
    QString folder; // vault-relative, trimmed of spaces and slashes; empty for the vault root
    QString id;     // folder + "/" + title + ".md", or title + ".md" at the root
    friend bool operator==(const Location &, const Location &) = default;
};

// Raised by append(). The cases keep their order.
class AppendError : public TovelError {
public:
    enum Case { nothingToSave, notWritten };
    explicit AppendError(Case value);
    Case value() const noexcept { return m_case; }
    friend bool operator==(const AppendError &a, const AppendError &b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

// Raised when the folder or title format would put the daily note outside the vault, or give it
// no name at all.
class LocationError : public TovelError {
public:
    using TovelError::TovelError;
};

// The folder setting as a vault-relative folder: spaces and "/" trimmed from both ends.
QString trimmedFolder(const QString &folder);

// The note of `date` in `timeZone`. An empty format means "yyyy-MM-dd".
Location location(const QDateTime &date, const QString &format, const QString &folder,
                  const QTimeZone &timeZone = QTimeZone::systemTimeZone());

// The absolute path of the note; absent when the location does not stay inside `root` (a folder
// such as "../x" or "a//b").
std::optional<QString> url(const QString &root, const Location &location);

// Whether the note at `relativePath` is a daily note: at the vault root or in the daily folder,
// and named by a date in `format`.
bool isEntry(const QString &relativePath, const QString &folder, const QString &format);

struct Settings {
    QString folder;
    QString format;
    std::optional<QString> lineFormat;
    friend bool operator==(const Settings &, const Settings &) = default;
};

// The folder, title format and capture line format stored in `preferences`, with their defaults.
Settings settings(const Preferences &preferences);

// Appends `text` as one capture line to the daily note of `now`, creating its folder and the note
// when missing, in the note's own encoding, through an atomic write that no other coordinated
// writer of the note can interleave with. `snapshot` receives the note's previous text when there
// was any. Returns where the note is. Throws AppendError, LocationError, and FileError (also
// InapplicableEncodingError for a note that is not text; it is then left untouched).
Location append(const QString &text, const QDateTime &now, const QString &root, const QString &folder,
                const QString &format, const std::optional<QString> &lineFormat,
                const std::function<void(const QString &)> &snapshot = {},
                const DateCalendar &calendar = DateCalendar::current());

// The settings pane's explanation of a preset; absent for any other format.
std::optional<QString> formatHint(const QString &format);
bool isPreset(const QString &format);
// The presets, and a custom current format after them.
QStringList formatChoices(const QString &current);
// `date` written in `format` (empty: "yyyy-MM-dd") as a title, slashes made hyphens.
QString example(const QString &format, const QDateTime &date, const QTimeZone &timeZone, const QString &locale);
// Whether every day of a year gets a title of its own in `format`.
bool namesEachDay(const QString &format);

} // namespace DailyNote
