#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SaveDialog;

// What the window kit needs of a document that can be saved: its type, where it lives, the types
// it can be written as, and the preparation of its save dialog. Hooks registered for the process
// run after every document's own preparation.
class Document {
public:
    using SaveDialogHook = std::function<void(Document &, SaveDialog &)>;

    virtual ~Document() = default;

    // The type identifier of the document's content, absent when it has none yet.
    virtual std::optional<QString> fileType() const = 0;
    // Empty for a document that was never saved.
    virtual QString filePath() const = 0;
    // The type identifiers the document can be written as by "save as".
    virtual QStringList writableTypesForSaveAs() const = 0;

    bool isUntitled() const { return filePath().isEmpty(); }

    // Lets the document prepare `dialog`, then runs the registered hooks; answers what the
    // document's own preparation answered.
    bool prepareSaveDialog(SaveDialog &dialog);

    static void addSaveDialogHook(SaveDialogHook hook);
    static qsizetype saveDialogHookCount();

protected:
    // The document's own preparation; false refuses the dialog.
    virtual bool prepareOwnSaveDialog(SaveDialog &) { return true; }
};
