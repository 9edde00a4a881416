/*
 * Supplies the factories that make the content of two sheets, and fills in whichever of them a
 * caller left out. The standard factories keep a pointer to the store, so the store must outlive
 * them and the sheets they make.
 */
#include "Tovel/Window/Prompts/PromptSheetViews.h"

#include "Tovel/Inspector/VersionHistoryView.h"
#include "Tovel/Goals/WritingGoalSheet.h"

PromptSheetViews PromptSheetViews::standard(VaultStore &store)
{
    PromptSheetViews views;
    views.writingGoal = [s = &store](const VaultStore::WritingGoalPrompt &prompt) -> QWidget * {
        // Clearing the request takes the sheet down.
        return new WritingGoalSheet(*s, prompt, *s->services().scheduler, [s] { s->setWritingGoalPrompt(std::nullopt); });
    };
    views.versionHistory = [s = &store](const std::optional<TovelNote> &note) -> QWidget * {
        if (!note) {
            // This blank widget has no close callback; the dialog hosting it reports the closing
            // instead.
            auto *empty = new QWidget;
            empty->setFixedSize(360, 120);
            return empty;
        }
        // Closing clears the store's field, which takes the sheet down.
        return new VersionHistoryView(*s, *note, [s] { s->setHistoryNoteID(std::nullopt); });
    };
    return views;
}

PromptSheetViews PromptSheetViews::completed(VaultStore &store) const
{
    const PromptSheetViews fallback = standard(store);
    // Works on a copy, so a factory the caller set is kept and this object stays unchanged.
    PromptSheetViews views = *this;
    if (!views.writingGoal)
        views.writingGoal = fallback.writingGoal;
    if (!views.versionHistory)
        views.versionHistory = fallback.versionHistory;
    return views;
}
