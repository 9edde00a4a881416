/*
 * Checks how a VaultStore lists, creates, saves and expands note templates. Tests of listing and
 * expansion hand notes to a store without a vault; those that write files use a vault folder made
 * under the harness and compare the bytes found there. The templates folder is looked up through
 * the TovelTemplateFolder preference, which a test may change between two calls on the same store.
 * Failures come back through the store's error message, so a test that expects the same wording
 * twice clears it in between.
 */
#include "common/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <gtest/gtest.h>

namespace {

struct TemplateFixture {
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();
    QString root = harness.folder.filePath(QStringLiteral("vault"));

    TemplateFixture()
    {
        QDir().mkpath(root);
        store->setVault(std::make_shared<Vault>(root));
    }
    // Answers empty bytes when the file cannot be opened, so a missing file and an empty one look
    // alike; use QFileInfo::exists to test for absence.
    QByteArray read(const QString &relative) const
    {
        QFile file(root + u'/' + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Builds a note from the text of a whole file. The split gives parsed values and body, and the raw
// frontmatter is passed along too, because a saved template is compared byte for byte with this
// text. No test here creates the /vault path.
TovelNote noteWithText(const QString &id, const QString &text)
{
    const FrontmatterCodec::Split split = FrontmatterCodec::split(text);
    return TovelNote(id, QStringLiteral("/vault/") + id, split.frontmatter.values, split.body, std::nullopt,
                     split.frontmatter.raw);
}

} // namespace

TEST(VaultStoreTemplates, ListsNotesBelowTheTemplatesFolderWhateverItsCase)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    // Only the first and third ids qualify: templates-old shares nine letters with the folder, but
    // the name has to end at a slash, and Plan.md lies at the root. The canvas shows that a
    // template need not be Markdown.
    store->setNotes({makeNote(QStringLiteral("templates/work/standup.md")), makeNote(QStringLiteral("templates-old/x.md")),
                     makeNote(QStringLiteral("Templates/Board.canvas")), makeNote(QStringLiteral("Plan.md"))},
                    false);
    EXPECT_EQ(store->templateFolderName(), QStringLiteral("templates"));
    // The same store picks up the new name at its next call, and the listing below must then find
    // the lower-case folder through a capital T.
    harness.preferences.setValue(QStringLiteral("TovelTemplateFolder"), QStringLiteral("Templates"));
    EXPECT_EQ(store->templateFolderName(), QStringLiteral("Templates"));
    QStringList ids;
    for (const TovelNote &note : store->templates())
        ids.append(note.id());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("templates/work/standup.md"), QStringLiteral("Templates/Board.canvas")}));
}

// The folder's first letter is compared as the rest of its name is, ignoring case beyond ASCII too.
TEST(VaultStoreTemplates, AFolderNamedBeyondAsciiListsItsNotesWhateverTheirCase)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    harness.preferences.setValue(QStringLiteral("TovelTemplateFolder"), QStringLiteral("Ébauches"));
    // Ignoring case does not mean ignoring accents: É matches é, but Ebauches with a plain E is
    // another folder. Ébauche.md is a file at the root, not something inside the folder.
    store->setNotes({makeNote(QStringLiteral("ébauches/a.md")), makeNote(QStringLiteral("ÉBAUCHES/b.md")),
                     makeNote(QStringLiteral("Ebauches/c.md")), makeNote(QStringLiteral("Ébauche.md"))},
                    false);
    QStringList ids;
    for (const TovelNote &note : store->templates())
        ids.append(note.id());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("ébauches/a.md"), QStringLiteral("ÉBAUCHES/b.md")}));
}

TEST(VaultStoreTemplates, ExampleTemplateIsWrittenOnceAndSelected)
{
    TemplateFixture f;
    EXPECT_TRUE(f.store->templates().isEmpty());
    // The call only queues the write: neither the file nor the selection is there until
    // finishBackgroundWrites has run the queue.
    f.store->createExampleTemplate();
    EXPECT_FALSE(QFileInfo::exists(f.root + QStringLiteral("/templates/Meeting Notes.md"))) << "not written on the store's file queue";
    EXPECT_EQ(f.store->selectedNoteID(), std::nullopt);
    f.store->finishBackgroundWrites();
    const QByteArray text = f.read(QStringLiteral("templates/Meeting Notes.md"));
    // Size and line count pin the built-in text without repeating it; losing the space after the
    // empty checkbox, for example, would give 234. An edit that alters its length has to update
    // these numbers.
    EXPECT_EQ(text.size(), 235);
    EXPECT_EQ(text.count('\n'), 18); // 19 lines, none after the last
    EXPECT_TRUE(text.contains("\n- [ ] \n\nFollow up: {{tomorrow}}"));
    EXPECT_EQ(f.store->selectedNoteID(), QStringLiteral("templates/Meeting Notes.md"));
    ASSERT_EQ(f.store->templates().size(), 1);

    const auto prompts = f.store->templatePrompts(f.store->templates().first());
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].label, QStringLiteral("Who was there"));
    EXPECT_EQ(prompts[1].label, QStringLiteral("What is it about"));

    QFile::remove(f.root + QStringLiteral("/templates/Meeting Notes.md"));
    // Puts other bytes under the same name: had the second call rewritten the example, the read at
    // the end would give its 235 bytes instead of these four.
    QFile changed(f.root + QStringLiteral("/templates/Meeting Notes.md"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write("mine");
    changed.close();
    f.store->createExampleTemplate();
    f.store->finishBackgroundWrites();
    EXPECT_EQ(f.store->errorMessage(), QStringLiteral("You already have a \"Meeting Notes\" template."));
    EXPECT_EQ(f.read(QStringLiteral("templates/Meeting Notes.md")), QByteArray("mine"));

    // No vault: nothing.
    auto closed = f.harness.makeStore();
    closed->createExampleTemplate();
    EXPECT_EQ(closed->selectedNoteID(), std::nullopt);
}

TEST(VaultStoreTemplates, SavingANoteAsATemplateKeepsItsWholeTextAndNeverReplaces)
{
    TemplateFixture f;
    const TovelNote note = noteWithText(QStringLiteral("Plan.md"), QStringLiteral("---\ntags: [a]\n---\nBody\n"));
    f.store->setSelectedNoteID(QStringLiteral("Plan.md"));

    // Blanks and tabs around the name are trimmed, giving Weekly.md. Unlike the example template,
    // this one is read back at once, without running the queue first.
    f.store->saveAsTemplate(note, QStringLiteral("  Weekly\t "));
    EXPECT_EQ(f.read(QStringLiteral("templates/Weekly.md")), QByteArray("---\ntags: [a]\n---\nBody\n"));
    EXPECT_TRUE(f.store->notesByID().contains(QStringLiteral("templates/Weekly.md")));
    EXPECT_EQ(f.store->selectedNoteID(), QStringLiteral("Plan.md"));
    EXPECT_EQ(f.store->errorMessage(), std::nullopt);

    // Nothing is left of this name after trimming, so no file is made and the folder still holds
    // Weekly.md alone.
    f.store->saveAsTemplate(note, QStringLiteral("   "));
    EXPECT_EQ(QDir(f.root + QStringLiteral("/templates")).entryList(QDir::Files).size(), 1);

    f.store->saveAsTemplate(noteWithText(QStringLiteral("B.md"), QStringLiteral("other")), QStringLiteral("Weekly"));
    EXPECT_EQ(f.store->errorMessage(), QStringLiteral("A template called \"Weekly\" already exists."));
    EXPECT_EQ(f.read(QStringLiteral("templates/Weekly.md")), QByteArray("---\ntags: [a]\n---\nBody\n"));

    // Names and folders that would leave the templates folder or the vault are refused.
    f.store->saveAsTemplate(note, QStringLiteral("../Escaped"));
    EXPECT_EQ(f.store->errorMessage(), QStringLiteral("Couldn't save the template: Invalid argument"));
    f.harness.preferences.setValue(QStringLiteral("TovelTemplateFolder"), QStringLiteral("../outside"));
    // Cleared because the next refusal has the same wording, and the old message could otherwise
    // satisfy the check.
    f.store->setErrorMessage(std::nullopt);
    f.store->saveAsTemplate(note, QStringLiteral("Escaped"));
    EXPECT_EQ(f.store->errorMessage(), QStringLiteral("Couldn't save the template: Invalid argument"));
    f.store->createExampleTemplate();
    EXPECT_FALSE(QFileInfo::exists(f.root + QStringLiteral("/Escaped.md")));
    EXPECT_FALSE(QFileInfo::exists(f.harness.folder.filePath(QStringLiteral("outside"))));

    // A nested templates folder is fine.
    f.harness.preferences.setValue(QStringLiteral("TovelTemplateFolder"), QStringLiteral("Meta/Templates"));
    // Weekly is free again here: a clash is judged within the current templates folder, and
    // templates/Weekly.md lies in another.
    f.store->saveAsTemplate(note, QStringLiteral("Weekly"));
    EXPECT_EQ(f.read(QStringLiteral("Meta/Templates/Weekly.md")), QByteArray("---\ntags: [a]\n---\nBody\n"));
}

TEST(VaultStoreTemplates, ExpandsForANewNoteAndForAnExistingOne)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const TovelNote templ = noteWithText(QStringLiteral("templates/T.md"),
                                         QStringLiteral("---\nkind: {{title}}\n---\n{{title}} in {{folder}} by {{prompt:Who}}"));
    const QHash<QString, QString> answers{{QStringLiteral("Who"), QStringLiteral("Ann")}};
    EXPECT_EQ(store->applyTemplate(templ, QStringLiteral("Plan"), answers, QStringLiteral("Work")),
              QStringLiteral("---\nkind: Plan\n---\nPlan in Work by Ann"));
    EXPECT_EQ(store->templatePrompts(templ).size(), 1);
    // For an existing note, title and folder come from its id: Projects/Road map.md gives Road map
    // and Projects. The template's frontmatter stays out of this text, and a prompt without an
    // answer becomes nothing, hence the space at the end.
    EXPECT_EQ(store->templateInsertion(templ, makeNote(QStringLiteral("Projects/Road map.md")), {}),
              QStringLiteral("Road map in Projects by "));
}

TEST(VaultStoreTemplates, InsertionAppendsTheBodyAndPlacesTheCaret)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    // Each row inserts one template into one body. Line feeds that open the template are dropped,
    // and a gap of two is put before it, counting one that the body already ends with, so the
    // bodies with and without a final line feed give the same text. An empty body gets no gap.
    const struct {
        QString templateText;
        QString targetBody;
        std::optional<QString> body; // none: nothing would change
        // Counted from the start of the whole new body: Intro is 5, the gap 2 and abcde 5, hence
        // 12. Without a cursor marker there is none. In the flag row the sum is 1 for the old
        // flag, 2 for the gap and 2 for the new flag with its space.
        std::optional<qsizetype> caret;
    } cases[] = {
        {QStringLiteral("\n\n  \n"), QStringLiteral("Text"), std::nullopt, std::nullopt},
        {QStringLiteral("Hello"), QStringLiteral("Hello"), QStringLiteral("Hello\n\nHello"), std::nullopt},
        {QStringLiteral("Hello"), QString(), QStringLiteral("Hello"), std::nullopt},
        {QStringLiteral("Hello"), QStringLiteral("A\n"), QStringLiteral("A\n\nHello"), std::nullopt},
        {QStringLiteral("Hello"), QStringLiteral("A"), QStringLiteral("A\n\nHello"), std::nullopt},
        {QStringLiteral("\n\nabcde{{cursor}}rest"), QStringLiteral("Intro"), QStringLiteral("Intro\n\nabcderest"), 12},
        // The marker among the dropped line feeds puts the caret at the start of the insertion.
        {QStringLiteral("\n{{cursor}}\nx"), QStringLiteral("Intro"), QStringLiteral("Intro\n\nx"), 7},
        // Characters, not UTF-16 units: the flag counts once.
        {QStringLiteral("\U0001F1EB\U0001F1F7 {{cursor}}"), QStringLiteral("\U0001F1EB\U0001F1F7"),
         QStringLiteral("\U0001F1EB\U0001F1F7\n\n\U0001F1EB\U0001F1F7 "), 1 + 2 + 2},
    };
    for (const auto &c : cases) {
        const auto result = store->templateInsertionNote(noteWithText(QStringLiteral("templates/T.md"), c.templateText),
                                                         makeNote(QStringLiteral("Intro.md"), c.targetBody), {});
        ASSERT_EQ(result.has_value(), c.body.has_value()) << qPrintable(c.templateText);
        if (!result)
            continue;
        EXPECT_EQ(result->note.body, *c.body) << qPrintable(c.templateText);
        EXPECT_EQ(result->caret, c.caret) << qPrintable(c.templateText);
    }
}

TEST(VaultStoreTemplates, InsertionMergesTheTemplatesProperties)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const TovelNote templ = noteWithText(QStringLiteral("templates/T.md"),
                                         QStringLiteral("---\nstatus: draft\ntags: [meeting]\n---\n"));
    const TovelNote target = noteWithText(QStringLiteral("Notes/Call.md"), QStringLiteral("---\ntags: [work]\n---\nText\n"));

    const auto result = store->templateInsertionNote(templ, target, {});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->note.body, QStringLiteral("Text\n")); // a body of nothing leaves the body alone
    EXPECT_EQ(result->caret, std::nullopt);
    EXPECT_EQ(result->note.frontmatter.value(QStringLiteral("status")), QStringLiteral("draft"));
    // The merge has to reach the raw frontmatter as well as the parsed values, since the note
    // carries both side by side.
    EXPECT_TRUE(result->note.frontmatterRaw->contains(QStringLiteral("status: draft")));
    EXPECT_TRUE(result->note.frontmatter.value(QStringLiteral("tags")).contains(QStringLiteral("meeting")));
    EXPECT_TRUE(result->note.frontmatter.value(QStringLiteral("tags")).contains(QStringLiteral("work")));

    // Once the note holds the template's properties, inserting again changes nothing.
    EXPECT_EQ(store->templateInsertionNote(templ, result->note, {}), std::nullopt);
}

TEST(VaultStoreTemplates, NewNoteMenuTitleNamesTheFolder)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    EXPECT_EQ(store->newNoteMenuTitle(), QStringLiteral("New Note"));
    store->setSelectedFolderPath(QStringLiteral("Projects/Inbox"));
    EXPECT_EQ(store->newNoteMenuTitle(), QStringLiteral("New Note in Inbox"));
}
