/*
 * Tells images by the extension of their name alone, without opening the file.
 */
#include "TovelCore/Vault/ImageFiles.h"

#include "TovelCore/Vault/FileName.h"

// Built on the first call and shared afterwards, so the reference stays valid.
const QSet<QString> &ImageFiles::extensions()
{
    static const QSet<QString> names{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                     QStringLiteral("gif"),  QStringLiteral("heic"), QStringLiteral("heif"),
                                     QStringLiteral("webp"), QStringLiteral("tiff"), QStringLiteral("tif"),
                                     QStringLiteral("bmp")};
    return names;
}

bool ImageFiles::isImage(const QString &name)
{
    // The set holds lower-case entries only, so "PNG" has to be lowered to match.
    return extensions().contains(FileName::pathExtension(name).toLower());
}
