// Typing into long notes: what the window does around a keystroke and a save.
#include "Journey.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelText/TextStorage.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// Every batch of attribute changes the note's storage makes while it is watched: the ranges it
// styled again.
struct RestyleLog {
    QList<TextRange> ranges;
    QMetaObject::Connection connection;
    explicit RestyleLog(TextStorage *storage)
    {
        connection = QObject::connect(storage, &TextStorage::didProcessEditing, [this, storage] {
            if (storage->editedMask() & TextStorage::editedAttributes)
                ranges.append(storage->editedRange());
        });
    }
    ~RestyleLog() { QObject::disconnect(connection); }
    QString describe() const
    {
        QStringList parts;
        for (const TextRange &range : ranges)
            parts << QStringLiteral("%1+%2").arg(range.location).arg(range.length);
        return parts.join(QLatin1Char(' '));
    }
};

} // namespace

// The autosave writes the note's own text; the store's note set changes with it, but nothing the
// styling reads did, so the note is not styled again. A note that appears and gives a link its
// target still restyles the link.
TEST(JourneysTyping, AnAutosaveOfTheNotesOwnTextStylesNothingAgain)
{
    Journey journey;
    const QString page = realSizePage(60000) + QStringLiteral("\nSee [[Arrives later]].\n");
    journey.writeFiles({{QStringLiteral("Long.md"), page.toUtf8()}, {QStringLiteral("Other.md"), "# Other\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Long"));
    journey.clickIntoText();
    journey.type(QStringLiteral("typed"));
    // The keystrokes' own styling is done; the autosave waits for a pause longer than this.
    journey.settle(60);
    TovelNSTextView *view = journey.textView();
    ASSERT_NE(view, nullptr);
    RestyleLog log(view->textStorage());
    const QString text = journey.editorText();
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Long.md"), text.toUtf8())) << "the autosave never wrote the typing";
    journey.settle(500);
    EXPECT_TRUE(log.ranges.isEmpty()) << "the save styled again: " << qPrintable(log.describe());

    journey.writeFile(QStringLiteral("Arrives later.md"), "# Arrives later\n");
    EXPECT_TRUE(Journey::waitUntil([&] { return !log.ranges.isEmpty(); }, 15000)) << "a new link target left the note's styling alone";
}
