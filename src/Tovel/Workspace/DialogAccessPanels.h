#pragma once

#include "Tovel/Workspace/Workspace.h"

// The access panels as modal file dialogs.
class DialogAccessPanels final : public AccessPanels {
public:
    std::optional<QString> chooseFolder(const Request &request) override;
    std::optional<QString> chooseApplication(const Request &request) override;
};
