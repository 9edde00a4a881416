#include "Tovel/Window/Prompts/PromptSheetViews.h"

#include "Tovel/Inspector/VersionHistoryView.h"
#include "Tovel/Window/SlotStandIn.h"

PromptSheetViews PromptSheetViews::standard(VaultStore &store)
{
    PromptSheetViews views;
    views.writingGoal = [](const VaultStore::WritingGoalPrompt &prompt) -> QWidget * {
        auto *view = new SlotStandIn(QStringLiteral("Writing goal"), prompt.target);
        view->setFixedSize(360, 220);
        return view;
    };
    views.versionHistory = [s = &store](const std::optional<TovelNote> &note) -> QWidget * {
        if (!note) {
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
    PromptSheetViews views = *this;
    if (!views.writingGoal)
        views.writingGoal = fallback.writingGoal;
    if (!views.versionHistory)
        views.versionHistory = fallback.versionHistory;
    return views;
}
