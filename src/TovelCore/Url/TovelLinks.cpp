/*
 * Decides whether the donation link is shown; with no receipt location in this build,
 * showsDonateLink() without arguments gives true.
 */
#include "TovelCore/Url/TovelLinks.h"

#include <QFileInfo>

namespace TovelLinks {

std::optional<QString> receiptLocation()
{
    return std::nullopt;
}

bool showsDonateLink(const std::optional<QString> &receipt)
{
    return !receipt || !QFileInfo::exists(*receipt);
}

bool showsDonateLink()
{
    return showsDonateLink(receiptLocation());
}

} // namespace TovelLinks
