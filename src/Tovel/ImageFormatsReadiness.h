#pragma once

class QThreadPool;

// The image format plugins, which the first icon a window makes would otherwise load on the
// window's thread (every plugin opened to learn what it reads).
namespace ImageFormatsReadiness {

// Loads them on one of `workers`; an icon made meanwhile waits for the load under way.
void prepare(QThreadPool &workers);

} // namespace ImageFormatsReadiness
