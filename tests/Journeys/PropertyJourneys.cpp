// Properties written in the file in forms the card must read as YAML means them.
#include "Journey.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/PropertiesCardView.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

// A property written as an empty quoted string ('' or "") is an empty value: the card shows an
// empty field, and editing another property leaves the empty value's line as it was written.
TEST(JourneysProperties, AnEmptyQuotedValueShowsEmptyAndStaysAsWritten)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Props.md"), "---\ndesc: ''\nalt: \"\"\nstatus: draft\n---\nBody text.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Props"));
    EditorView *editor = journey.editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Journey::waitUntil([&] { return editor->propertiesCard() && editor->propertiesCard()->isVisible(); }))
        << "no properties card";
    PropertiesCardView *card = editor->propertiesCard();
    ASSERT_TRUE(Journey::waitUntil([&] { return card->field(QStringLiteral("status")) != nullptr; }));

    for (const QString key : {QStringLiteral("desc"), QStringLiteral("alt")}) {
        QLineEdit *field = card->field(key);
        ASSERT_NE(field, nullptr) << key.toStdString() << " shows no text field";
        EXPECT_EQ(field->text(), QString()) << key.toStdString() << " shows its quotes";
    }

    // Into the empty field and out again: nothing to write.
    journey.click(card->field(QStringLiteral("desc")));
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == card->field(QStringLiteral("desc")); }));
    QLineEdit *status = card->field(QStringLiteral("status"));
    journey.click(status);
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == status; }));
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
    journey.type(QStringLiteral("done"));
    journey.press(Qt::Key_Return);

    const QByteArray expected = "---\ndesc: ''\nalt: \"\"\nstatus: done\n---\nBody text.\n";
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Props.md"), expected)) << journey.readFile(QStringLiteral("Props.md")).toStdString();
    ASSERT_NE(card->field(QStringLiteral("desc")), nullptr);
    EXPECT_EQ(card->field(QStringLiteral("desc"))->text(), QString());
    journey.quit();
    EXPECT_EQ(journey.readFile(QStringLiteral("Props.md")), expected);
}

// A date-time written the short ways a person writes one shows that moment in its picker, not
// today; text that names no moment still leaves the file alone.
TEST(JourneysProperties, AShortDateTimeShowsItsOwnMomentInThePicker)
{
    Journey journey;
    const QByteArray note = "---\nwhen: 2024-01-02 10:30\nstamped: 2024-01-02T10:30:15\n---\nBody text.\n";
    journey.writeFiles({{QStringLiteral("Dated.md"), note}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Dated"));
    EditorView *editor = journey.editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Journey::waitUntil([&] { return editor->propertiesCard() && editor->propertiesCard()->isVisible(); }))
        << "no properties card";
    PropertiesCardView *card = editor->propertiesCard();
    for (const QString &key : {QStringLiteral("when"), QStringLiteral("stamped")}) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(Journey::waitUntil([&] { return card->control(key) != nullptr; }));
        auto *picker = qobject_cast<QDateTimeEdit *>(card->control(key));
        ASSERT_NE(picker, nullptr) << "no date-time picker";
        EXPECT_TRUE(picker->isVisible());
        EXPECT_EQ(picker->text(), QStringLiteral("2024-01-02 10:30"));
    }
    Journey::settle(300);
    EXPECT_EQ(journey.readFile(QStringLiteral("Dated.md")), note);
    journey.quit();
}
