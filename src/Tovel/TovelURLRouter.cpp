/*
 * Carries out links of the application's own scheme. The URL is parsed first, and one that does
 * not parse changes nothing; otherwise the kind of link picks one action on the store or opens the
 * settings. Note links search the index by title, while id links go through the public open
 * function, which other code can call directly.
 */
#include "Tovel/TovelURLRouter.h"

#include "Tovel/SettingsOpener.h"
#include "TovelCore/Html/ExportFormat.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Url/TovelURL.h"
#include "TovelStore/VaultStore.h"

#include <QGuiApplication>

namespace TovelURLRouter {

namespace {

std::function<Qt::KeyboardModifiers()> &modifierReader()
{
    // Built on the first call and shared from then on, so a replaced reader stays in force for
    // later links.
    static std::function<Qt::KeyboardModifiers()> reader = [] { return QGuiApplication::queryKeyboardModifiers(); };
    return reader;
}

void selectAndPin(const QString &id, VaultStore &store)
{
    store.setSelectedNoteID(id);
    store.promoteTab(id);
}

} // namespace

void setModifierReader(std::function<Qt::KeyboardModifiers()> reader)
{
    modifierReader() = std::move(reader);
}

void route(const QUrl &url, VaultStore &store)
{
    const std::optional<TovelURL> link = TovelURL::fromUrl(url);
    if (!link)
        return;
    const QString &payload = link->payload();
    switch (link->kind()) {
    case TovelURL::Kind::note:
        // A title the index does not know leaves the selection as it is.
        if (const auto id = store.index().noteId(payload))
            selectAndPin(*id, store);
        break;
    case TovelURL::Kind::noteID:
        open(payload, store);
        break;
    case TovelURL::Kind::search:
        store.setOverlayStartsDeep(true);
        store.setOverlay(VaultStore::Overlay::switcher);
        store.setOverlayQuery(payload);
        break;
    case TovelURL::Kind::tag:
        // The first pair of parentheses fetches the stored reader, the second runs it, so the keys
        // are read at the moment of routing.
        store.browseTag(payload, modifierReader()().testFlag(Qt::AltModifier));
        break;
    case TovelURL::Kind::export_:
        // Exactly "pdf", "html" or "markdown": a link from anywhere picks nothing else.
        if (const auto format = TovelExporter::formatFromRawValue(payload))
            store.exportCurrentNoteToDownloads(*format);
        break;
    case TovelURL::Kind::vault:
        store.openVaultNamed(payload);
        break;
    case TovelURL::Kind::daily:
        store.openDailyNote();
        break;
    case TovelURL::Kind::settings:
        SettingsOpener::open();
        break;
    }
}

void open(const QString &id, VaultStore &store)
{
    // A loaded note is only selected here; promoting its tab is left to the fallback by title
    // below.
    if (store.notesByID().contains(id)) {
        store.setSelectedNoteID(id);
        return;
    }
    if (const auto found = store.index().noteId(TovelURL::titleFromId(id)))
        selectAndPin(*found, store);
}

} // namespace TovelURLRouter
