/*
 * Checks how a VaultStore moves content in and out of its vault: importing folders, exporting,
 * printing, opening a note in another app and copying attachments. The store runs on real files
 * under the harness folder, while rendering, panels, printing and the desktop are replaced by a
 * fake that records calls and gives preset answers. Work that needs a panel is put on the harness
 * scheduler, so a test sets the fake's answers, calls the store and then runs what is due.
 * Summaries and failures alike are read from the store's error message.
 */
#include "common/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Rendering, panels, printing and the desktop as the tests want them, remembering every call.
struct FakeExport final : NoteExportServices {
    QString htmlText = QStringLiteral("<!doctype html><title>x</title>");
    QByteArray pdfBytes = "%PDF-1.7 fake";
    // The panel's answer: empty means that the user cancelled, which is also the state a test
    // starts in.
    std::optional<QString> chosenFile;
    QStringList panels; // "title | proposed name"
    // Copied into the job when print is called, so it has to be set before the scheduler runs that
    // call; changing it later does not alter a job already waiting.
    bool printWorks = true;
    QStringList printed; // job titles
    std::optional<QString> downloads;
    ExternalEditor::Target target = ExternalEditor::Target::systemDefault();
    QStringList opened;

    QString html(const TovelNote &, const std::optional<QString> &) override { return htmlText; }
    QByteArray pdf(const TovelNote &, const std::optional<QString> &) override { return pdfBytes; }
    std::optional<QString> chooseExportFile(const QString &title, const QString &proposedName) override
    {
        panels.append(title + QStringLiteral(" | ") + proposedName);
        return chosenFile;
    }
    void print(const TovelNote &, const std::optional<QString> &, const QString &jobTitle, std::function<void(bool)> finished) override
    {
        printed.append(jobTitle);
        // The job ends later, as the pages are made away from the window's thread.
        pendingPrints.append([finished, works = printWorks] { finished(works); });
    }
    // Print jobs still under way. Nothing here runs them by itself: a test calls each one to make
    // the job end and its result reach the store.
    QList<std::function<void()>> pendingPrints;
    std::optional<QString> downloadsFolder() override { return downloads; }
    ExternalEditor::Target openExternally(const QString &fileUrl) override
    {
        opened.append(fileUrl);
        return target;
    }
};

// Creates the parent folders too, so tests can name deep paths directly. It returns void because a
// fatal gtest assertion needs that; such a failure leaves this helper only, and the calling test
// goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store on a vault folder with the fake export services; `Plan.md` is written and selected.
struct TransferFixture {
    StoreHarness harness;
    // Declared before the store, which keeps a pointer to it through its services: members are
    // destroyed in reverse order, so the fake outlives the store.
    FakeExport exporting;
    std::unique_ptr<VaultStore> store;
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    QString outside = harness.folder.filePath(QStringLiteral("outside"));

    TransferFixture()
    {
        QDir().mkpath(root);
        QDir().mkpath(outside);
        StoreServices services = harness.services();
        services.exporting = &exporting;
        store = std::make_unique<VaultStore>(services);
        store->setVault(std::make_shared<Vault>(root));
    }
    // Writes the file first and loads the note from it, so that note and disk agree, then makes it
    // the store's only note. The load is dereferenced unchecked, so the contents have to be
    // loadable.
    void selectPlan(const QByteArray &contents = "---\ntags: x\n---\nThe plan.\n")
    {
        writeFile(root + QStringLiteral("/Plan.md"), contents);
        store->setNotes({*Vault::loadNote(root + QStringLiteral("/Plan.md"), root)}, false);
        store->setSelectedNoteID(QStringLiteral("Plan.md"));
    }
    // Turns "no message" into an empty string, which suits comparisons with a text. Tests that
    // require that there is no message ask errorMessage() for nullopt instead.
    QString message() const { return store->errorMessage().value_or(QString()); }
};

} // namespace

TEST(VaultStoreImport, ImportsIntoAFolderNamedAfterTheSourceAndShowsTheSummary)
{
    TransferFixture f;
    const QString source = f.outside + QStringLiteral("/Journal.bear");
    writeFile(source + QStringLiteral("/a.md"), "::marked::\n");
    writeFile(source + QStringLiteral("/b.txt"), "plain\n");

    // The folder takes the source's name without its extension, so Journal.bear becomes Journal,
    // and b.txt arrives as b.md. The summary of a successful import uses the same message as a
    // failure does.
    f.store->importMarkdownFolder(source);
    EXPECT_TRUE(f.store->notesByID().contains(QStringLiteral("Journal/a.md")));
    EXPECT_TRUE(f.store->notesByID().contains(QStringLiteral("Journal/b.md")));
    EXPECT_TRUE(f.message().startsWith(QStringLiteral("Imported 2 notes.")));

    // A file where the folder would go: the importer's failure is reported.
    writeFile(f.root + QStringLiteral("/Blocked"), "x");
    writeFile(f.outside + QStringLiteral("/Blocked/c.md"), "c\n");
    f.store->importMarkdownFolder(f.outside + QStringLiteral("/Blocked"));
    EXPECT_EQ(f.message(), QStringLiteral("Couldn't import that folder: File exists"));

    // A Notion export: its own importer, its own failure sentence.
    writeFile(f.outside + QStringLiteral("/Workspace/Page 0123456789abcdef0123456789abcdef.md"), "# Page\n\nStatus: Done\n");
    // The 32 hexadecimal digits after the page's name are dropped on the way in: the file becomes
    // Page.md in a folder named after the export.
    f.store->importNotionExport(f.outside + QStringLiteral("/Workspace"));
    EXPECT_TRUE(f.store->notesByID().contains(QStringLiteral("Workspace/Page.md")));
    EXPECT_TRUE(f.message().startsWith(QStringLiteral("Imported 1 note"))) << qPrintable(f.message());
    writeFile(f.outside + QStringLiteral("/Export/page.md"), "# Page\n");
    // An ordinary file already has the name that the import folder needs, so creating that folder
    // fails.
    writeFile(f.root + QStringLiteral("/Export"), "x");
    f.store->importNotionExport(f.outside + QStringLiteral("/Export"));
    EXPECT_EQ(f.message(), QStringLiteral("Couldn't import that export: File exists"));

    // No vault: nothing happens.
    StoreHarness harness;
    auto closed = harness.makeStore();
    closed->importMarkdownFolder(source);
    EXPECT_EQ(closed->errorMessage(), std::nullopt);
}

TEST(VaultStoreExport, SavePanelOpensOnALaterTurnAndWritesWhatWasChosen)
{
    TransferFixture f;
    // Nothing selected: no panel.
    f.store->exportCurrentNote(TovelExporter::Format::markdown);
    // Runs whatever is due, so that a panel put off to a later turn would show up in the check
    // below.
    f.harness.scheduler.runDue();
    EXPECT_TRUE(f.exporting.panels.isEmpty());

    f.selectPlan();
    const QString target = f.outside + QStringLiteral("/Chosen.md");
    writeFile(target, "older export"); // the panel has asked before replacing it
    f.exporting.chosenFile = target;
    f.store->exportCurrentNote(TovelExporter::Format::markdown);
    EXPECT_TRUE(f.exporting.panels.isEmpty());
    f.harness.scheduler.runDue();
    EXPECT_EQ(f.exporting.panels, QStringList{QStringLiteral("Export Plan as Markdown | Plan.md")});
    EXPECT_EQ(readFile(target), QByteArray("---\ntags: x\n---\nThe plan.\n")); // the file as on disk
    EXPECT_EQ(f.store->errorMessage(), std::nullopt);

    // Cancelled: nothing written.
    f.exporting.chosenFile.reset();
    // The panel still opens, with a title and an extension that follow the format; only its empty
    // answer stops the export.
    f.store->exportCurrentNote(TovelExporter::Format::html);
    f.harness.scheduler.runDue();
    EXPECT_EQ(f.exporting.panels.last(), QStringLiteral("Export Plan as HTML | Plan.html"));
    EXPECT_FALSE(QFileInfo::exists(f.outside + QStringLiteral("/Plan.html")));
}

TEST(VaultStoreExport, FailuresNameTheNoteAndWriteNothing)
{
    TransferFixture f;
    f.selectPlan();
    const QString pdf = f.outside + QStringLiteral("/Plan.pdf");
    f.exporting.chosenFile = pdf;
    // No bytes stand for a failed rendering. The store has no system error to add, so the message
    // ends after the format, and the chosen file must not be created, not even empty.
    f.exporting.pdfBytes.clear();
    f.store->exportCurrentNote(TovelExporter::Format::pdf);
    f.harness.scheduler.runDue();
    EXPECT_EQ(f.message(), QStringLiteral("Couldn't export Plan as PDF."));
    EXPECT_FALSE(QFileInfo::exists(pdf));

    const QString unwritable = f.outside + QStringLiteral("/missing/folder/Plan.pdf");
    // Rendering works again, so the failure that follows can only come from writing: the target's
    // parent folders do not exist, and the export must not create them.
    f.exporting.pdfBytes = "%PDF";
    f.exporting.chosenFile = unwritable;
    f.store->exportCurrentNote(TovelExporter::Format::pdf);
    f.harness.scheduler.runDue();
    EXPECT_TRUE(f.message().startsWith(QStringLiteral("Couldn't export Plan as PDF: "))) << qPrintable(f.message());
    // The chosen path is still the unwritable one. The wording differs by format: the sentence for
    // HTML leaves out the "as PDF" part.
    f.store->exportCurrentNote(TovelExporter::Format::html);
    f.harness.scheduler.runDue();
    EXPECT_TRUE(f.message().startsWith(QStringLiteral("Couldn't export Plan: "))) << qPrintable(f.message());
    EXPECT_FALSE(QFileInfo::exists(f.outside + QStringLiteral("/missing")));
}

TEST(VaultStoreExport, DownloadsNeverReplaceAFileAndMarkdownFallsBackToTheBody)
{
    TransferFixture f;
    f.selectPlan();
    // No Downloads folder, and none can be made: the user is told, nothing is written.
    f.store->exportCurrentNoteToDownloads(TovelExporter::Format::pdf);
    EXPECT_TRUE(f.store->errorMessage().value_or(QString()).startsWith(QStringLiteral("Couldn't export Plan: ")));
    f.store->setErrorMessage(std::nullopt);

    f.exporting.downloads = f.outside;
    writeFile(f.outside + QStringLiteral("/Plan.pdf"), "mine");
    // There is no panel here that could ask about replacing, so a taken name gets a number
    // instead. Plan.pdf is the user's, hence the first export goes to Plan 2.pdf and the second to
    // Plan 3.pdf. Neither waits for the scheduler.
    f.store->exportCurrentNoteToDownloads(TovelExporter::Format::pdf);
    f.store->exportCurrentNoteToDownloads(TovelExporter::Format::pdf);
    EXPECT_EQ(readFile(f.outside + QStringLiteral("/Plan.pdf")), QByteArray("mine"));
    EXPECT_EQ(readFile(f.outside + QStringLiteral("/Plan 2.pdf")), f.exporting.pdfBytes);
    EXPECT_EQ(readFile(f.outside + QStringLiteral("/Plan 3.pdf")), f.exporting.pdfBytes);

    f.store->exportCurrentNoteToDownloads(TovelExporter::Format::html);
    EXPECT_EQ(readFile(f.outside + QStringLiteral("/Plan.html")), f.exporting.htmlText.toUtf8());

    // A file that is not UTF-8 exports the note's body.
    writeFile(f.root + QStringLiteral("/Plan.md"), "caf\xe9\n");
    // The byte E9 followed by a line feed is not valid UTF-8. The note's body is deliberately
    // different from the file, so the exported text shows which of the two was used.
    f.store->setNotes({TovelNote(QStringLiteral("Plan.md"), f.root + QStringLiteral("/Plan.md"), {}, QStringLiteral("the body"))},
                      false);
    f.store->exportCurrentNoteToDownloads(TovelExporter::Format::markdown);
    EXPECT_EQ(readFile(f.outside + QStringLiteral("/Plan.md")), QByteArray("the body"));
    EXPECT_EQ(f.store->errorMessage(), std::nullopt);
}

TEST(VaultStoreExport, PrintingReportsWhatCannotBePrinted)
{
    TransferFixture f;
    f.store->printCurrentNote();
    f.harness.scheduler.runDue();
    EXPECT_TRUE(f.exporting.printed.isEmpty());

    f.selectPlan();
    f.store->printCurrentNote();
    EXPECT_TRUE(f.exporting.printed.isEmpty()); // on a later turn
    f.harness.scheduler.runDue();
    EXPECT_EQ(f.exporting.printed, QStringList{QStringLiteral("Plan")});
    // The exchange empties the list before the jobs run, so the second loop further down meets
    // only the job that is meant to fail.
    for (const auto &finish : std::exchange(f.exporting.pendingPrints, {}))
        finish();
    EXPECT_EQ(f.store->errorMessage(), std::nullopt);

    // A job that fails after the panel reports it when it ends.
    f.exporting.printWorks = false;
    f.store->printCurrentNote();
    f.harness.scheduler.runDue();
    // Sending the job off is not yet a failure: the message may appear only once the job has
    // ended.
    EXPECT_EQ(f.store->errorMessage(), std::nullopt);
    for (const auto &finish : std::exchange(f.exporting.pendingPrints, {}))
        finish();
    EXPECT_EQ(f.message(), QStringLiteral("Couldn't print Plan."));
}

TEST(VaultStoreExport, OpeningExternallySavesFirstAndWarnsWhenItWouldReopenTovel)
{
    TransferFixture f;
    EXPECT_EQ(f.store->openSelectedNoteExternally(), std::nullopt);
    EXPECT_TRUE(f.exporting.opened.isEmpty());

    f.selectPlan();
    f.store->liveDrafts.insert(QStringLiteral("Plan.md"), QStringLiteral("Typed but not saved.\n"));
    f.exporting.target = ExternalEditor::Target::wouldReopenTovel();
    QByteArray seen;
    // The callback takes the place of the export services' own opening. It reads the file at the
    // very moment of opening, which proves that the draft was already on disk by then and not
    // saved afterwards. Passing the call on to the fake gives the preset answer.
    const auto target = f.store->openSelectedNoteExternally([&](const QString &file) {
        seen = readFile(file);
        return f.exporting.openExternally(file);
    });
    EXPECT_EQ(target, ExternalEditor::Target::wouldReopenTovel());
    EXPECT_TRUE(seen.endsWith("Typed but not saved.\n"));
    EXPECT_EQ(f.message(), QStringLiteral("Tovel is the default app for this file. Pick an external editor in Settings > General."));

    // A file that opening could run was refused: the user hears why nothing opened.
    f.store->setErrorMessage(std::nullopt);
    f.exporting.target = ExternalEditor::Target::refused();
    // Called without a callback, so the export services give the answer, which is both returned
    // and turned into a message.
    EXPECT_EQ(f.store->openSelectedNoteExternally(), ExternalEditor::Target::refused());
    EXPECT_EQ(f.message(), QStringLiteral("Tovel didn't open Plan in another app: the file is a program or script, and "
                                          "opening it could run it."));

    // By default the export services open it.
    f.store->setErrorMessage(std::nullopt);
    f.exporting.target = ExternalEditor::Target::chosen(QStringLiteral("/opt/editor"));
    EXPECT_EQ(f.store->openSelectedNoteExternally(), ExternalEditor::Target::chosen(QStringLiteral("/opt/editor")));
    EXPECT_EQ(f.exporting.opened.last(), f.root + QStringLiteral("/Plan.md"));
    EXPECT_EQ(f.store->errorMessage(), std::nullopt);
}

TEST(VaultStoreAttachments, CopiesGetFreeNamesAndLinks)
{
    TransferFixture f;
    writeFile(f.outside + QStringLiteral("/one/photo.png"), "first");
    writeFile(f.outside + QStringLiteral("/two/photo.png"), "second");
    writeFile(f.outside + QStringLiteral("/three/photo.png"), "third");

    EXPECT_EQ(f.store->importAttachment(f.outside + QStringLiteral("/one/photo.png")),
              QStringLiteral("![photo](attachments/photo.png)"));
    // The second photo.png must not replace the first, so it is stored as "photo 2.png". The link
    // writes the space as %20, while its label keeps the name of the source file.
    EXPECT_EQ(f.store->importAttachment(f.outside + QStringLiteral("/two/photo.png")),
              QStringLiteral("![photo](attachments/photo%202.png)"));
    EXPECT_EQ(readFile(f.root + QStringLiteral("/attachments/photo.png")), QByteArray("first"));
    EXPECT_EQ(readFile(f.root + QStringLiteral("/attachments/photo 2.png")), QByteArray("second"));
    // The store remembers the files it has written itself, and an attachment's copy counts among
    // them under its final, numbered name.
    EXPECT_TRUE(f.store->isSelfWritten(f.root + QStringLiteral("/attachments/photo 2.png")));

    // A dropped file from outside gets copied and answers its vault path, decoded.
    EXPECT_EQ(f.store->vaultRelativePathImporting(f.outside + QStringLiteral("/three/photo.png")),
              QStringLiteral("attachments/photo 3.png"));

    EXPECT_EQ(f.store->importAttachment(f.outside + QStringLiteral("/gone.png")), std::nullopt);
    EXPECT_TRUE(f.message().startsWith(QStringLiteral("Couldn't add that file: "))) << qPrintable(f.message());

    // An attachments folder that would leave the vault is refused.
    f.harness.preferences.setValue(QStringLiteral("TovelAttachmentsFolder"), QStringLiteral("../elsewhere"));
    f.store->setErrorMessage(std::nullopt);
    EXPECT_EQ(f.store->importAttachment(f.outside + QStringLiteral("/one/photo.png")), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(f.harness.folder.filePath(QStringLiteral("elsewhere"))));
    EXPECT_TRUE(f.message().startsWith(QStringLiteral("Couldn't add that file: ")));
}

TEST(VaultStoreAttachments, NamesResolveInsideTheVaultOnly)
{
    TransferFixture f;
    writeFile(f.root + QStringLiteral("/shared.png"), "root");
    writeFile(f.root + QStringLiteral("/attachments/shared.png"), "attachments");
    writeFile(f.root + QStringLiteral("/attachments/v1..2.png"), "dots");
    writeFile(f.root + QStringLiteral("/attachments/my pic.png"), "space");
    writeFile(f.root + QStringLiteral("/Docs/paper.pdf"), "pdf");
    writeFile(f.outside + QStringLiteral("/secret.png"), "secret");

    const struct {
        QString name;
        // Full path of the file found, or none. Plain names are looked for in the root and then in
        // attachments. The two dots in v1..2.png belong to the name and are allowed, whereas a
        // path that climbs out is refused; secret.png does exist, so those rows fail because of
        // where it lies.
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("shared.png"), f.root + QStringLiteral("/shared.png")}, // the vault root first
        {QStringLiteral("v1..2.png"), f.root + QStringLiteral("/attachments/v1..2.png")},
        {QStringLiteral("Docs/paper.pdf"), f.root + QStringLiteral("/Docs/paper.pdf")},
        {QStringLiteral("missing.png"), std::nullopt},
        {QStringLiteral("../outside/secret.png"), std::nullopt},
        {QStringLiteral("Docs/../../outside/secret.png"), std::nullopt},
        {f.outside + QStringLiteral("/secret.png"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.store->attachmentFileUrl(c.name), c.expected) << qPrintable(c.name);
    // Takes the name as a link spells it and decodes it first, so %20 finds the file with a space.
    // In 100%.png no two hexadecimal digits follow the percent sign, so there is nothing to
    // decode.
    EXPECT_EQ(f.store->attachmentUrl(QStringLiteral("my%20pic.png")), f.root + QStringLiteral("/attachments/my pic.png"));
    EXPECT_EQ(f.store->attachmentUrl(QStringLiteral("100%.png")), std::nullopt); // kept as written, not found
}

TEST(VaultStoreAttachments, PathsInsideTheVaultAreFoundThroughLinksWithoutCopying)
{
    TransferFixture f;
    writeFile(f.root + QStringLiteral("/Notes/pic.png"), "x");
    const QString alias = f.harness.folder.filePath(QStringLiteral("alias"));
    // A second way into the same vault: a path through this link does not begin with the root's
    // text, though it leads to the same files.
    ASSERT_TRUE(QFile::link(f.root, alias));

    EXPECT_EQ(f.store->vaultRelativePathIfInside(f.root + QStringLiteral("/Notes/pic.png")), QStringLiteral("Notes/pic.png"));
    EXPECT_EQ(f.store->vaultRelativePathIfInside(f.root + QStringLiteral("/Notes/../Notes/pic.png")),
              QStringLiteral("Notes/pic.png"));
    // The root itself has no path relative to the vault. The next path begins with the same
    // characters as the root but lies in a sibling folder, so comparing the start of the text
    // alone would wrongly accept it.
    EXPECT_EQ(f.store->vaultRelativePathIfInside(f.root), std::nullopt);
    EXPECT_EQ(f.store->vaultRelativePathIfInside(f.root + QStringLiteral("-other/x.png")), std::nullopt);

    // This call copies files that come from outside. Here the link has to be resolved first,
    // giving Notes/pic.png, and the missing attachments folder shows that no copy was made.
    EXPECT_EQ(f.store->vaultRelativePathImporting(alias + QStringLiteral("/Notes/pic.png")), QStringLiteral("Notes/pic.png"));
    EXPECT_FALSE(QFileInfo::exists(f.root + QStringLiteral("/attachments")));
}
