/*
 * Exercises the daily note from naming to writing: which path a day gets, which paths count as
 * entries, how captured text is appended, and how the settings are read and explained. The append
 * tests work on real files in a temporary vault and compare raw bytes, going through appendAt,
 * which fixes the calendar to UTC. The times are fixed too, so results do not depend on the
 * machine's clock or zone.
 */
#include "DailyTestSupport.h"

#include "TovelCore/Daily/DailyNote.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/TextFileEncoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <thread>

namespace {

// Must stay above utcCalendar, which is built from it: globals in one source file are initialised
// in order of declaration.
const QTimeZone utcZone = QTimeZone::utc();
const DateCalendar utcCalendar{utcZone};

// An unreadable file gives a marker instead of empty bytes, so a failed comparison tells a missing
// note from an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void, and when it fails it leaves this helper but not the
// calling test. The file is closed on return, so the bytes are on disk before the next append
// reads them.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The empty QString is the date format and selects the default yyyy-MM-dd. A lineFormat of nullopt
// selects the default line, as in "- 09:30 x", whereas an empty string is a real, empty format and
// is refused.
DailyNote::Location appendAt(const QString &root, const QString &text, const QDateTime &now,
                             const std::function<void(const QString &)> &snapshot = {},
                             const QString &folder = QStringLiteral("Daily"),
                             const std::optional<QString> &lineFormat = std::nullopt)
{
    return DailyNote::append(text, now, root, folder, QString(), lineFormat, snapshot, utcCalendar);
}

} // namespace

// Spaces and slashes around the folder are trimmed, so " // " means the top of the vault. Slashes
// that come from the date format turn into dashes, which keeps a title such as 14-01-2025 from
// adding folders.
TEST(DailyNote, LocatesTheNoteOfADay)
{
    const QDateTime date = utc(2025, 1, 14, 9, 30);
    const struct {
        const char *format;
        const char *folder;
        DailyNote::Location expected;
    } cases[] = {
        {"yyyy-MM-dd", "Daily", {"2025-01-14", "Daily", "Daily/2025-01-14.md"}},
        {"", " /Journal/Days/ ", {"2025-01-14", "Journal/Days", "Journal/Days/2025-01-14.md"}},
        {"", " // ", {"2025-01-14", "", "2025-01-14.md"}},
        {"dd/MM/yyyy", "", {"14-01-2025", "", "14-01-2025.md"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DailyNote::location(date, QString::fromLatin1(c.format), QString::fromLatin1(c.folder), utcZone), c.expected);

    // The day is the day in the given time zone.
    EXPECT_EQ(DailyNote::location(utc(2025, 1, 14, 23, 30), QString(), QString(), QTimeZone("Asia/Tokyo")).title,
              QStringLiteral("2025-01-15"));
    EXPECT_EQ(DailyNote::url(QStringLiteral("/v"), {"t", "Daily", "Daily/t.md"}), QStringLiteral("/v/Daily/t.md"));
    // location() accepts a folder that climbs out of the vault; it is url() that gives no result
    // for it. Code that touches the disk therefore has to go through url().
    EXPECT_FALSE(DailyNote::url(QStringLiteral("/v"), DailyNote::location(date, QString(), QStringLiteral("../x"), utcZone)));
}

// The configured folder may be written with a leading slash. The name without its extension must
// match the format as a whole, so "2025-01-14 draft" fails. A dated note at the top of the vault
// counts as well, but one in another folder does not.
TEST(DailyNote, RecognisesEntries)
{
    const struct {
        const char *path;
        const char *format;
        bool entry;
    } cases[] = {
        {"Daily/2025-01-14.md", "", true},
        {"2025-01-14.md", "yyyy-MM-dd", true},
        {"Other/2025-01-14.md", "", false},
        {"Daily/Meeting.md", "", false},
        {"Daily/2025-01-14 draft.md", "", false},
        {"Daily/14 January 2025.md", "d MMMM yyyy", true},
        {"Daily/14-01-2025.md", "dd/MM/yyyy", false},
    };
    // "January" can be parsed only with English month names, so the test must not depend on the
    // machine's locale.
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto &c : cases) {
        EXPECT_EQ(DailyNote::isEntry(QString::fromLatin1(c.path), QStringLiteral("/Daily"), QString::fromLatin1(c.format)), c.entry)
            << c.path;
    }
}

// The text is trimmed at its ends, while the line break inside "first\nsecond" is kept. The
// snapshot callback receives the text the note held before the append.
TEST(DailyNote, AppendCreatesThenAppendsWithSnapshots)
{
    QTemporaryDir vault;
    QStringList snapshots;
    const auto keep = [&](const QString &text) { snapshots.append(text); };

    const DailyNote::Location location = appendAt(vault.path(), QStringLiteral("  x \n"), utc(2025, 1, 14, 9, 30), keep);
    EXPECT_EQ(location.id, QStringLiteral("Daily/2025-01-14.md"));
    const QString path = vault.path() + QStringLiteral("/Daily/2025-01-14.md");
    EXPECT_EQ(contents(path), QByteArray("- 09:30 x\n"));
    // The first append creates the note, so there is no earlier text to keep.
    EXPECT_TRUE(snapshots.isEmpty());

    appendAt(vault.path(), QStringLiteral("first\nsecond"), utc(2025, 1, 14, 10, 5), keep);
    EXPECT_EQ(contents(path), QByteArray("- 09:30 x\n- 10:05 first\nsecond\n"));
    EXPECT_EQ(snapshots, QStringList{QStringLiteral("- 09:30 x\n")});
}

// The note is decoded, extended and encoded again in its own encoding. Its three closing line
// feeds shrink to one before the new line is added.
TEST(DailyNote, AppendKeepsTheNotesEncoding)
{
    QTemporaryDir vault;
    const QString path = vault.path() + QStringLiteral("/Daily/2025-01-14.md");
    write(path, TextFileEncoding(TextFileEncoding::utf16LittleEndian).encode(QStringLiteral("Morning ☕\n\n\n")));
    appendAt(vault.path(), QStringLiteral("x"), utc(2025, 1, 14, 9, 30));
    const QByteArray bytes = contents(path);
    // FF FE is the byte order mark of little-endian UTF-16, checked on the raw bytes because
    // decoded text does not show it.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(TextFileEncoding::decode(bytes),
              (TextFileEncoding::Decoded{QStringLiteral("Morning ☕\n- 09:30 x\n"), TextFileEncoding::utf16LittleEndian}));
}

TEST(DailyNote, AppendRefusals)
{
    QTemporaryDir vault;
    const QDateTime now = utc(2025, 1, 14, 9, 30);
    try {
        appendAt(vault.path(), QStringLiteral(" \n\t "), now);
        FAIL() << "blank text was appended";
    } catch (const DailyNote::AppendError &error) {
        EXPECT_EQ(error.value(), DailyNote::AppendError::nothingToSave);
    }
    // An empty capture format would write nothing: refused the same way.
    EXPECT_THROW(appendAt(vault.path(), QStringLiteral("x"), now, {}, QStringLiteral("Daily"), QString()),
                 DailyNote::AppendError);
    // A refusal must come before anything is created, the Daily folder included.
    EXPECT_TRUE(QDir(vault.path()).isEmpty());

    // The folder preference cannot lead out of the vault.
    QTemporaryDir outside;
    // Both temporary folders are made side by side, so "../" and the other one's name leads from
    // the vault to a folder that really exists.
    const QString escape = QStringLiteral("../") + QFileInfo(outside.path()).fileName();
    try {
        appendAt(vault.path(), QStringLiteral("x"), now, {}, escape);
        FAIL() << "wrote outside the vault";
    } catch (const DailyNote::LocationError &error) {
        EXPECT_TRUE(error.message().contains(escape)) << error.what();
    }
    EXPECT_TRUE(QDir(outside.path()).isEmpty());

    // A note that is not text is left alone and no snapshot is taken of it.
    const QString path = vault.path() + QStringLiteral("/Daily/2025-01-14.md");
    // E9 opens a multi-byte sequence in UTF-8 and "!" cannot continue it, so these bytes do not
    // decode.
    write(path, QByteArray("caf\xE9!"));
    bool snapshotTaken = false;
    EXPECT_THROW(appendAt(vault.path(), QStringLiteral("x"), now, [&](const QString &) { snapshotTaken = true; }),
                 InapplicableEncodingError);
    EXPECT_EQ(contents(path), QByteArray("caf\xE9!"));
    EXPECT_FALSE(snapshotTaken);
}

// Appending reads the note and writes it back, so two unguarded appends could each start from the
// same text and one line would vanish. Both threads write to the same day's note to provoke that.
TEST(DailyNote, ConcurrentAppendsLoseNothing)
{
    QTemporaryDir vault;
    const auto appendMany = [&](const QString &prefix) {
        for (int i = 0; i < 6; ++i)
            appendAt(vault.path(), prefix + QString::number(i), utc(2025, 1, 14, 9, 30), {}, QStringLiteral("Daily"),
                     QStringLiteral("{{text}}"));
    };
    std::thread first(appendMany, QStringLiteral("a"));
    std::thread second(appendMany, QStringLiteral("b"));
    // Both threads use the vault by reference, so they must end before the note is read and the
    // folder is removed.
    first.join();
    second.join();
    const QStringList lines = QString::fromUtf8(contents(vault.path() + QStringLiteral("/Daily/2025-01-14.md")))
                                  .split(u'\n', Qt::SkipEmptyParts);
    // The count rules out repeated lines and the loop below rules out lost ones: 2 threads times 6
    // appends.
    EXPECT_EQ(lines.size(), 12);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(lines.contains(QStringLiteral("a") + QString::number(i)));
        EXPECT_TRUE(lines.contains(QStringLiteral("b") + QString::number(i)));
    }
}

TEST(DailyNote, FormatsForTheSettings)
{
    EXPECT_EQ(DailyNote::formatHint(QStringLiteral("MM-dd-yyyy")), QStringLiteral("Month, day, year, as in the US."));
    EXPECT_FALSE(DailyNote::formatHint(QStringLiteral("yyyy")));
    // The choices are the presets, followed by the current format when it is not one of them. "d
    // MMMM yyyy" is a preset and adds nothing, while "yyyy/MM/dd" comes last.
    EXPECT_EQ(DailyNote::formatChoices(QString()), DailyNote::formatPresets);
    EXPECT_EQ(DailyNote::formatChoices(QStringLiteral("d MMMM yyyy")), DailyNote::formatPresets);
    EXPECT_EQ(DailyNote::formatChoices(QStringLiteral("yyyy/MM/dd")).last(), QStringLiteral("yyyy/MM/dd"));

    const QDateTime date = utc(2025, 1, 14, 9, 30);
    EXPECT_EQ(DailyNote::example(QStringLiteral("dd/MM/yyyy"), date, utcZone, QStringLiteral("en_US")), QStringLiteral("14-01-2025"));
    // Day and month names follow the locale passed in, not the application's default.
    EXPECT_EQ(DailyNote::example(QStringLiteral("EEEE, d. MMMM"), date, utcZone, QStringLiteral("de_DE")),
              QStringLiteral("Dienstag, 14. Januar"));
    EXPECT_EQ(DailyNote::example(QString(), date, utcZone, QStringLiteral("en_US")), QStringLiteral("2025-01-14"));

    for (const QString &preset : DailyNote::formatPresets)
        EXPECT_TRUE(DailyNote::namesEachDay(preset)) << preset.toStdString();
    EXPECT_TRUE(DailyNote::namesEachDay(QString()));
    // Two days of one year must not share a title, but a title may return the next year, so
    // "MM/dd" passes. "MMMM yyyy" would put a whole month into one note.
    EXPECT_TRUE(DailyNote::namesEachDay(QStringLiteral("MM/dd")));
    EXPECT_FALSE(DailyNote::namesEachDay(QStringLiteral("MMMM yyyy")));
    EXPECT_FALSE(DailyNote::namesEachDay(QStringLiteral("'Today'")));
}

TEST(DailyNote, ReadsItsSettings)
{
    Preferences preferences{QString()};
    EXPECT_EQ(DailyNote::settings(preferences),
              (DailyNote::Settings{QStringLiteral("Daily"), QStringLiteral("yyyy-MM-dd"), std::nullopt}));
    // A stored empty folder is a choice of its own and does not fall back to Daily, which applies
    // only while the key is unset.
    preferences.setValue(DailyNote::folderKey, QString());
    preferences.setValue(QStringLiteral("TovelCaptureFormat"), QStringLiteral("* {{text}}"));
    EXPECT_EQ(DailyNote::settings(preferences),
              (DailyNote::Settings{QString(), QStringLiteral("yyyy-MM-dd"), QStringLiteral("* {{text}}")}));
}
