/*
 * Checks how a save dialog's content type is chosen for a document and how that choice settles the
 * file name's extension. The choice is first tested as a plain function over a table of cases,
 * then selection is tested on real dialogs, and last the whole path through a document's
 * prepareSaveDialog(). A fake document supplies the type, path, writable types and proposed name
 * that drive the choice. The type sources and the installed hook are shared by the whole process,
 * so the fixture restores the sources and the hook test compares counts instead of expecting a
 * fixed number.
 */
#include "Shared/UIComponents/Document.h"
#include "Shared/UIComponents/SaveDialog.h"
#include "Shared/UIComponents/SavePanelFormat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString markdown = UniformType::markdownIdentifier();
const QString plainText = UniformType::plainTextIdentifier();
const QString html = QStringLiteral("public.html");
const QString data = QStringLiteral("public.data");

// The result is dereferenced unchecked, so the identifier must be one the type table knows.
// Identifiers such as org.example.notes therefore reach the code under test as plain strings.
UniformType known(const QString &identifier)
{
    return *UniformType::fromIdentifier(identifier);
}

// A document whose own preparation offers its writable types in the dialog and names the file.
class FakeDocument : public Document {
public:
    // No value stands for a document that has no type yet.
    std::optional<QString> type;
    QString path;
    QStringList writable{markdown, plainText};
    QString proposedName = QStringLiteral("Notes");
    bool answer = true;
    // When false, the dialog is left without allowed types, which makes the selection fall back on
    // the document's writable types.
    bool offerInDialog = true;

    std::optional<QString> fileType() const override { return type; }
    QString filePath() const override { return path; }
    QStringList writableTypesForSaveAs() const override { return writable; }

protected:
    bool prepareOwnSaveDialog(SaveDialog &dialog) override
    {
        if (offerInDialog) {
            QList<UniformType> types;
            for (const QString &identifier : writable)
                types << known(identifier);
            dialog.setAllowedContentTypes(types);
        }
        dialog.setNameFieldStringValue(proposedName);
        // Handed back unchanged by prepareSaveDialog(), so a test can set it to false and see that
        // the selection afterwards does not overwrite it.
        return answer;
    }
};

// Keeps the process-wide type sources as each test found them.
class SavePanelFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sources are saved before the assertion because TearDown() runs even when SetUp()
        // fails. In the other order a failed assertion would make it write empty sources back.
        preferred = SavePanelFormat::preferredNewDocumentType;
        created = SavePanelFormat::createdType;
        ASSERT_TRUE(directory.isValid());
    }
    void TearDown() override
    {
        SavePanelFormat::preferredNewDocumentType = preferred;
        SavePanelFormat::createdType = created;
    }

    std::unique_ptr<SaveDialog> dialog()
    {
        auto made = std::make_unique<SaveDialog>();
        // Points the dialog at the temporary directory, so the outcome does not depend on files in
        // the working directory.
        made->setDirectory(directory.path());
        return made;
    }

    QTemporaryDir directory;
    SavePanelFormat::TypeSource preferred;
    SavePanelFormat::TypeSource created;
};

} // namespace

TEST(SavePanelFormatChoice, OffersThePreferredTypeOnlyToUntitledDocumentsOfTheCreationType)
{
    const QString other = QStringLiteral("public.rtf");
    struct Case {
        const char *name;
        std::optional<QString> fileType;
        bool untitled;
        std::optional<QString> preferred;
        QStringList offered;
        std::optional<QString> expected;
    };
    // The preferred type replaces the document's type when the document is untitled, has the
    // creation type (Markdown in the call below) or no type, and the preference is on offer. With
    // Markdown and HTML offered and plain text preferred, the result stays Markdown. The result
    // uses the spelling found in the offer, so "Public.Plain-TEXT" comes back as written there.
    // Letter case is ignored for known types, while an unknown identifier has to match exactly.
    const Case cases[] = {
        {"untitled, default type, preferred offered", markdown, true, plainText, {markdown, plainText}, plainText},
        {"untitled, default type, preferred not offered", markdown, true, plainText, {markdown, html}, markdown},
        {"saved document keeps its type", markdown, false, plainText, {markdown, plainText}, markdown},
        {"untitled, type changed by the user", other, true, plainText, {markdown, plainText, other}, other},
        {"untitled, no type yet", std::nullopt, true, plainText, {markdown, plainText}, plainText},
        {"untitled, no type and no preference", std::nullopt, true, std::nullopt, {markdown}, std::nullopt},
        {"untitled, already of the preferred type", plainText, true, plainText, {plainText}, plainText},
        {"offered in other letter case", std::nullopt, true, plainText, {markdown, "Public.Plain-TEXT"},
         "Public.Plain-TEXT"},
        {"exact spelling wins over letter case", markdown, false, std::nullopt, {"NET.daringfireball.markdown", markdown},
         markdown},
        {"unknown identifier, offered exactly", "org.example.notes", false, std::nullopt, {"org.example.notes"},
         "org.example.notes"},
        {"unknown identifier in other letter case", "org.example.notes", false, std::nullopt, {"ORG.example.notes"},
         std::nullopt},
        {"nothing offered", markdown, true, plainText, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SavePanelFormat::typeToOffer(c.fileType, c.untitled, markdown, c.preferred, c.offered), c.expected)
            << c.name;
    }
}

TEST(UniformTypeTable, IdentifiersIgnoreLetterCase)
{
    // Asserted first because the next line dereferences the result.
    ASSERT_TRUE(UniformType::fromIdentifier(QStringLiteral("Public.Plain-Text")));
    EXPECT_EQ(UniformType::fromIdentifier(QStringLiteral("Public.Plain-Text"))->identifier, plainText);
    // A mere prefix of a known identifier is no match.
    EXPECT_FALSE(UniformType::fromIdentifier(QStringLiteral("public.plain")));
    EXPECT_EQ(UniformType::fromMimeTypeName(QStringLiteral("text/markdown"))->identifier, markdown);
    for (const UniformType &type : UniformType::knownTypes())
        EXPECT_TRUE(type.mimeType().isValid()) << qPrintable(type.mimeTypeName);
}

TEST_F(SavePanelFormatTest, SelectingATypeSettlesTheNameExtension)
{
    struct Case {
        const char *name;
        QString startType;
        QString fileName;
        QString type;
        QString expectedType;
        QString expectedName;
    };
    // Three kinds of outcome are covered: the extension is corrected, the name already fits, or
    // the request is refused and both type and name stay. "Essay.markdown" becomes "Essay.md"
    // because the type's preferred extension is applied, yet "Notes.TXT" keeps its spelling when
    // plain text is selected. A leading full stop belongs to the base name, so ".notes" gains
    // ".md" instead of losing its text.
    const Case cases[] = {
        {"extension in other letter case stays", markdown, "Notes.TXT", plainText, plainText, "Notes.TXT"},
        {"missing extension is added", plainText, "Notes", markdown, markdown, "Notes.md"},
        {"other extension is replaced", plainText, "Essay.markdown", markdown, markdown, "Essay.md"},
        {"empty name stays empty", plainText, "", markdown, markdown, ""},
        {"leading full stop starts no extension", plainText, ".notes", markdown, markdown, ".notes.md"},
        {"type without an extension leaves the name", markdown, "Notes.md", data, data, "Notes.md"},
        {"type already current changes nothing", markdown, "Notes.txt", markdown, markdown, "Notes.txt"},
        {"type not allowed changes nothing", markdown, "Notes.txt", html, markdown, "Notes.txt"},
        {"identifier of no type changes nothing", markdown, "Notes.txt", "org.example.notes", markdown, "Notes.txt"},
    };
    FakeDocument document;
    for (const Case &c : cases) {
        auto saveDialog = dialog();
        // HTML is a known type but is left out here, which is what makes it the disallowed case.
        saveDialog->setAllowedContentTypes({known(markdown), known(plainText), known(data)});
        saveDialog->setCurrentContentType(known(c.startType));
        // The name goes in after the type, so setting the type cannot alter the name the case
        // starts from.
        saveDialog->setNameFieldStringValue(c.fileName);
        // Confirms the starting type, so that a dialog that refused it is not mistaken for a
        // result of select().
        ASSERT_EQ(saveDialog->currentContentType(), known(c.startType)) << c.name;
        SavePanelFormat::select(c.type, *saveDialog, document);
        EXPECT_EQ(saveDialog->currentContentType(), known(c.expectedType)) << c.name;
        EXPECT_EQ(saveDialog->nameFieldStringValue(), c.expectedName) << c.name;
    }
}

TEST_F(SavePanelFormatTest, EveryDocumentGetsTheSelectionAfterItsOwnPreparation)
{
    SavePanelFormat::install();
    // An earlier test in the same process may have installed the hook already, so the count is
    // taken after one install() and compared after the second.
    const qsizetype hooks = Document::saveDialogHookCount();
    SavePanelFormat::install();
    EXPECT_TRUE(SavePanelFormat::isInstalled());
    EXPECT_EQ(Document::saveDialogHookCount(), hooks) << "registered on the first call only";

    SavePanelFormat::preferredNewDocumentType = [] { return std::optional<QString>(plainText); };
    FakeDocument untitled;
    untitled.type = markdown;
    // Refusing here shows two things at once: the answer is passed on, and the type and name are
    // still settled.
    untitled.answer = false;
    auto first = dialog();
    EXPECT_FALSE(untitled.prepareSaveDialog(*first)) << "the document's own answer stands";
    EXPECT_EQ(first->currentContentType(), known(plainText));
    EXPECT_EQ(first->nameFieldStringValue(), QStringLiteral("Notes.txt"));

    FakeDocument saved;
    saved.type = markdown;
    saved.path = directory.filePath(QStringLiteral("Notes.md"));
    // Plain text is listed first and is also the preference, so ending on Markdown shows that a
    // saved document keeps its own type.
    saved.writable = {plainText, markdown};
    saved.proposedName = QStringLiteral("Notes.md");
    auto second = dialog();
    EXPECT_TRUE(saved.prepareSaveDialog(*second));
    EXPECT_EQ(second->currentContentType(), known(markdown));
    EXPECT_EQ(second->nameFieldStringValue(), QStringLiteral("Notes.md"));

    // A dialog offering nothing gets the document's writable types as the offer, and selects
    // nothing it does not allow.
    FakeDocument bare;
    bare.type = markdown;
    bare.offerInDialog = false;
    auto third = dialog();
    // Asked before preparation, while the dialog still has no allowed types of its own.
    EXPECT_EQ(SavePanelFormat::offeredTypes(*third, bare), bare.writable);
    EXPECT_TRUE(bare.prepareSaveDialog(*third));
    // No extension was added, since no type was selected in the dialog.
    EXPECT_EQ(third->nameFieldStringValue(), QStringLiteral("Notes"));
}
