#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QUrl>
#include <Qt>
#include <functional>

class VaultStore;

// What a click on a link in reading mode does when it is not a jump inside the note: web and mail
// addresses go to the desktop, the application's note and tag links are resolved here, and
// everything else (other schemes, relative paths) does nothing.
class ReadingLinkRouter {
public:
    using Modifiers = std::function<Qt::KeyboardModifiers()>;

    // `shownNote` gives the note on the page at the moment of the click; `modifiers` the keys held
    // then (the application's keyboard state by default).
    ReadingLinkRouter(VaultStore &store, std::function<TovelNote()> shownNote, Modifiers modifiers = {});

    void handleExternalLink(const QUrl &url) const;

    // The last path component, percent-decoded; the undecoded component when it does not decode.
    static QString lastPathComponent(const QUrl &url);

private:
    void openNote(const QString &name) const;

    VaultStore *m_store;
    std::function<TovelNote()> m_shownNote;
    Modifiers m_modifiers;
};
