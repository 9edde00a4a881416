#pragma once

#include <QString>
#include <QUrl>
#include <Qt>
#include <functional>

class VaultStore;

// Turns a link of the application's "tovel" scheme into an action on the store. A link's payload
// is only ever looked up among the loaded notes and the index, never used as a path.
namespace TovelURLRouter {

void route(const QUrl &url, VaultStore &store);
// Selects the note with this id; a note that moved away is found again by its title and pinned.
void open(const QString &id, VaultStore &store);

// Where the tag route reads the keys held down (Alt asks for the switcher); tests replace it.
void setModifierReader(std::function<Qt::KeyboardModifiers()> reader);

} // namespace TovelURLRouter
