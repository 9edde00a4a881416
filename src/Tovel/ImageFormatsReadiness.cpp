/*
 * Asks Qt for its image format list on a worker, wanting only the loading that causes.
 */
#include "Tovel/ImageFormatsReadiness.h"

#include <QImageReader>
#include <QThreadPool>

namespace ImageFormatsReadiness {

void prepare(QThreadPool &workers)
{
    workers.start([] { QImageReader::supportedImageFormats(); });
}

} // namespace ImageFormatsReadiness
