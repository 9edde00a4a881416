/*
 * Runs a document's own save-dialog preparation and then the registered hooks in order of
 * registration, even when the preparation answered false.
 */
#include "Shared/UIComponents/Document.h"

namespace {

QList<Document::SaveDialogHook> &saveDialogHooks()
{
    static QList<Document::SaveDialogHook> hooks;
    return hooks;
}

} // namespace

bool Document::prepareSaveDialog(SaveDialog &dialog)
{
    const bool prepared = prepareOwnSaveDialog(dialog);
    for (const SaveDialogHook &hook : saveDialogHooks())
        hook(*this, dialog);
    return prepared;
}

void Document::addSaveDialogHook(SaveDialogHook hook)
{
    // Calling an empty std::function throws, so none is stored.
    if (hook)
        saveDialogHooks() << std::move(hook);
}

qsizetype Document::saveDialogHookCount()
{
    return saveDialogHooks().size();
}
