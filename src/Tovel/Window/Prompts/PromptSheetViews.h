#pragma once

#include "TovelStore/VaultStore.h"

#include <functional>
#include <optional>

class QWidget;

// The views of the sheets the prompts host but do not build: the writing-goal sheet and the
// version history. A view that is not built yet comes as a stand-in naming it.
struct PromptSheetViews {
    std::function<QWidget *(const VaultStore::WritingGoalPrompt &prompt)> writingGoal;
    // `note`: none when the note asked for is gone; the sheet is then empty.
    std::function<QWidget *(const std::optional<TovelNote> &note)> versionHistory;

    static PromptSheetViews standard(VaultStore &store);
    // These views with every empty one taken from `standard`.
    PromptSheetViews completed(VaultStore &store) const;
};
