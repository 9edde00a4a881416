#pragma once

#include "Tovel/InstanceMessage.h"

#include <QString>
#include <QUrl>

// The two intents that act on the running application: each becomes the request a later
// `tovel ARGS` process hands over, so that it waits in the same queues as a link or a folder
// opened from outside while the application is still starting.
namespace OpenIntents {

// The note link for `title`; the router looks the title up, so nothing is checked here.
InstanceMessage openNote(const QString &title);

// The open-vault request for `folder`. Throws IntentError (not a folder) for anything but an
// existing folder.
InstanceMessage openVault(const QUrl &folder);

} // namespace OpenIntents
