#pragma once

#include "TovelStore/StoreServices.h"

// The store's folder panels as the desktop's file dialogs.
class DialogVaultPanels final : public VaultPanels {
public:
    Result runOpenPanel(const OpenPanel &panel) override;
    Result runSavePanel(const SavePanel &panel) override;
};
