/*
 * Checks which application a note is handed to. The choice is kept in Preferences as a record, and
 * open() weighs it against the system default and this application's own entry, then returns a
 * Target saying what it did. The fake workspace logs the hand-over in one of two lists, opened for
 * the system default and openedWith for a chosen application, so leaving both empty means nothing
 * was launched. The Editors fixture supplies real desktop entries on disk, since applications are
 * named by the paths of those files.
 */
#include "Tovel/Workspace/ExternalEditor.h"
#include "WorkspaceFakes.h"
#include "TovelCore/Support/Preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ExternalEditor::Target;

namespace {

// Returns the path it was given, so the fixture can create a file and initialise a member in one
// expression. The body follows a fixed header and supplies the Name line.
QString writeEntry(const QString &path, const QByteArray &body)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("[Desktop Entry]\nType=Application\nExec=editor %f\n" + body);
    return path;
}

// Desktop entries for this application (with a second name through a symbolic link) and for an
// editor, a note, and the fake desktop installed.
struct Editors {
    QTemporaryDir folder;
    QString tovel = writeEntry(folder.filePath(QStringLiteral("tovel.desktop")), "Name=Tovel\n");
    QString tovelLink = folder.filePath(QStringLiteral("linked-tovel.desktop"));
    QString writer = writeEntry(folder.filePath(QStringLiteral("writer.desktop")), "Name=Writer\n");
    // Created here to set the path; the constructor reopens it with WriteOnly, which truncates, so
    // the note ends up holding only its heading.
    QString note = writeEntry(folder.filePath(QStringLiteral("Note.md")), "");
    Preferences defaults{QString()};
    FakeWorkspace workspace;
    AnsweringPanels panels;
    Desktop::Scoped scoped{{&workspace, &panels, nullptr}};

    Editors()
    {
        // The link needs the entry it points to, which the member initialisers have already
        // written. workspace.own holds the direct path, so the link is a different spelling of the
        // same application.
        QFile::link(tovel, tovelLink);
        workspace.own = tovel;
        QFile file(note);
        file.open(QIODevice::WriteOnly);
        file.write("# Note\n");
    }
};

} // namespace

TEST(ExternalEditor, ChoosesTheTargetAndOpensOnlyOutsideTovel)
{
    enum App { none, tovel, writer, gone };
    // A choice that resolves wins over the default, even when it is this app. Otherwise the
    // default decides. If the application so found is Tovel itself, the result is wouldReopenTovel
    // and nothing opens: "gone" with Tovel as default falls through to the default and ends there.
    const struct {
        const char *what;
        App chosen;
        App systemDefault;
        Target::Kind kind;
    } cases[] = {
        {"chosen is this app, another is default", tovel, writer, Target::Kind::wouldReopenTovel},
        {"chosen other app", writer, tovel, Target::Kind::chosen},
        {"no choice, this app default", none, tovel, Target::Kind::wouldReopenTovel},
        {"no choice, no app for the file", none, none, Target::Kind::systemDefault},
        {"no choice, another default", none, writer, Target::Kind::systemDefault},
        {"choice no longer resolves", gone, writer, Target::Kind::systemDefault},
        {"choice no longer resolves, this app default", gone, tovel, Target::Kind::wouldReopenTovel},
    };
    for (const auto &c : cases) {
        Editors editors;
        const auto path = [&](App app) -> std::optional<QString> {
            switch (app) {
            case tovel: return editors.tovelLink; // same app through the link
            case writer: return editors.writer;
            case gone: return editors.folder.filePath(QStringLiteral("gone.desktop"));
            case none: break;
            }
            return std::nullopt;
        };
        // The entry has to exist while the choice is recorded, because a missing one leaves no
        // record. Deleting it afterwards gives a stored choice that no longer resolves.
        if (c.chosen == gone) {
            const QString doomed = writeEntry(*path(gone), "Name=Gone\n");
            ExternalEditor::setChosenApp(doomed, editors.defaults);
            QFile::remove(doomed);
        } else if (c.chosen != none) {
            ExternalEditor::setChosenApp(path(c.chosen), editors.defaults);
        }
        // Tovel as default is given by its direct path, while as a choice it comes through the
        // link, so both spellings have to be recognised as this app.
        editors.workspace.defaultApp = c.systemDefault == tovel ? std::optional(editors.tovel) : path(c.systemDefault);

        const Target target = ExternalEditor::open(editors.note, editors.defaults);
        EXPECT_EQ(target.kind, c.kind) << c.what;
        const bool toSystem = c.kind == Target::Kind::systemDefault;
        const bool toChosen = c.kind == Target::Kind::chosen;
        EXPECT_EQ(editors.workspace.opened, toSystem ? QStringList{editors.note} : QStringList()) << c.what;
        EXPECT_EQ(editors.workspace.openedWith.size(), toChosen ? 1 : 0) << c.what;
        if (toChosen) {
            EXPECT_EQ(target, Target::chosen(editors.writer));
            // The pair holds the file first and the application second.
            EXPECT_EQ(editors.workspace.openedWith.first(), std::pair(editors.note, editors.writer));
        }
    }
}

TEST(ExternalEditor, ChoiceIsKeptAsARecordAndCleared)
{
    Editors editors;
    EXPECT_EQ(ExternalEditor::chosenApp(editors.defaults), std::nullopt);
    ExternalEditor::setChosenApp(editors.writer, editors.defaults);
    EXPECT_TRUE(editors.defaults.dataValue(ExternalEditor::bookmarkKey).has_value());
    EXPECT_EQ(ExternalEditor::chosenApp(editors.defaults), editors.writer);
    // The name shown matches the entry's Name line, "Writer", and not the file name
    // writer.desktop.
    EXPECT_EQ(ExternalEditor::displayName(ExternalEditor::chosenApp(editors.defaults)), QStringLiteral("Writer"));

    // No record can be made of a missing entry: the earlier choice stays.
    ExternalEditor::setChosenApp(editors.folder.filePath(QStringLiteral("missing.desktop")), editors.defaults);
    EXPECT_EQ(ExternalEditor::chosenApp(editors.defaults), editors.writer);

    // Clearing removes the key itself instead of storing an empty record, and the name then falls
    // back to the wording for the system default.
    ExternalEditor::setChosenApp(std::nullopt, editors.defaults);
    EXPECT_FALSE(editors.defaults.contains(ExternalEditor::bookmarkKey));
    EXPECT_EQ(ExternalEditor::displayName(ExternalEditor::chosenApp(editors.defaults)), QStringLiteral("the system default"));
}

TEST(ExternalEditor, SameAppAndTheChooser)
{
    Editors editors;
    // Applications are compared by the file they lead to: a symbolic link and a path with "/./"
    // both match the plain path. A missing first application matches nothing, so an unset choice
    // is not taken for Tovel.
    EXPECT_TRUE(ExternalEditor::isSameApp(editors.tovelLink, editors.tovel));
    EXPECT_TRUE(ExternalEditor::isSameApp(editors.folder.path() + QStringLiteral("/./tovel.desktop"), editors.tovel));
    EXPECT_FALSE(ExternalEditor::isSameApp(editors.writer, editors.tovel));
    EXPECT_FALSE(ExternalEditor::isSameApp(std::nullopt, editors.tovel));

    // With no answer set, the panel counts as cancelled and no application is returned.
    EXPECT_EQ(ExternalEditor::chooseApp(), std::nullopt);
    editors.panels.answer = editors.writer;
    EXPECT_EQ(ExternalEditor::chooseApp(), editors.writer);
    const AccessPanels::Request &asked = editors.panels.applicationRequests.first();
    EXPECT_EQ(asked.message, QStringLiteral("Pick the app Tovel should open notes in."));
    EXPECT_EQ(asked.prompt, QStringLiteral("Choose"));
    EXPECT_EQ(asked.startFolder, QStringLiteral("/usr/share/applications"));
}

TEST(ExternalEditor, RefusesAFileThatCouldRun)
{
    Editors editors;
    // A resolving choice is set first, so without the refusal the script would go to the writer
    // and appear in openedWith.
    ExternalEditor::setChosenApp(editors.writer, editors.defaults);
    // The name has no extension, so it gives no hint. The content starts with "#!" and the owner
    // may execute it.
    const QString script = editors.folder.filePath(QStringLiteral("notes"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nrm -rf \"$HOME\"\n");
    // The execute bit is added to the existing permissions, which keeps the file readable and
    // writable.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    file.close();
    EXPECT_EQ(ExternalEditor::open(script, editors.defaults), Target::refused());
    // A desktop entry passed as the document is refused too, even though the same path is accepted
    // as the application to open with.
    EXPECT_EQ(ExternalEditor::open(editors.writer, editors.defaults), Target::refused());
    EXPECT_TRUE(editors.workspace.openedWith.isEmpty());
    EXPECT_TRUE(editors.workspace.opened.isEmpty());
}
