#include "Tovel/ImageFormatsReadiness.h"

#include <QImageReader>
#include <QThreadPool>

namespace ImageFormatsReadiness {

void prepare()
{
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
}

} // namespace ImageFormatsReadiness
