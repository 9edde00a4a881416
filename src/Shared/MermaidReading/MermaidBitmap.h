#pragma once

#include <QImage>
#include <QSize>

// A transparent premultiplied-ARGB bitmap for a diagram picture. A large one is taken straight from
// the system as zeroed memory (fully transparent already) in huge pages where the system offers
// them, instead of being allocated and then cleared: for a big diagram, faulting in and clearing
// hundreds of megabytes page by page cost more than painting it. The memory of the last large
// bitmap released is kept for the next one and cleared then. Null when the memory is refused.
namespace MermaidBitmap {

QImage cleared(QSize pixels);
// The same bitmap left uncleared when it is reused memory, which `dirty` then says, for a caller
// that clears it piece by piece on the threads that paint it.
QImage taken(QSize pixels, bool &dirty);

} // namespace MermaidBitmap
