#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QUrl>
#include <functional>

class Preferences;
class VaultStore;

// What the block views of one page need from the page: the store, the preferences, the note shown
// now and the page's one link handler.
struct ReadingContext {
    VaultStore *store = nullptr;
    Preferences *defaults = nullptr;
    std::function<TovelNote()> note;
    std::function<void(const QUrl &)> open;
    // The appearance the page is drawn in.
    bool dark = false;
    // The views are made for a row that waits out of view: their labels hold their text until the
    // row is realized (ReadingBlockBox::realize).
    bool holdText = false;
};
