#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QList>

// What a background job borrows of the store's note set through an offer: the list only, as the
// jobs that sort or index it need no lookup table. The offer is the store's read-base offer, so
// that the store's next in-place edit withdraws it instead of copying the list on its thread.
template <typename Offered>
void borrowOnlyNotes(Offered &offered, const QList<TovelNote> &notes)
{
    offered.base->notes = notes;
    offered.base->byId = {};
    offered.base->stubs = {};
}
