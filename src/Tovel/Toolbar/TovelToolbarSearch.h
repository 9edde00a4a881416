#pragma once

#include "Tovel/Overlay/OverlayControlStyle.h"

class VaultStore;

// The toolbar's search field look-alike: opens the quick switcher in place of whatever overlay is
// shown, and closes it when it is the one shown.
class TovelToolbarSearch : public OverlayControlStyle::StyledLabel {
    Q_OBJECT
public:
    explicit TovelToolbarSearch(VaultStore &store, QWidget *parent = nullptr);

    // Shows the switcher's state: the accent outline and the "selected" state while it is open.
    void refresh();
    bool isSwitcherShown() const { return m_switcherShown; }

private:
    class Label;
    VaultStore &m_store;
    bool m_switcherShown = false;
};
