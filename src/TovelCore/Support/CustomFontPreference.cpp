/*
 * Narrows a stored font name in steps: a blank one counts as none, one the caller's check rejects
 * counts as none, and a reading face of its own overrides the family.
 */
#include "TovelCore/Support/CustomFontPreference.h"

namespace CustomFontPreference {

std::optional<QString> stored(const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    const QString trimmed = raw->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> effective(const std::optional<QString> &raw,
                                 const std::function<bool(const QString &)> &isInstalled)
{
    const std::optional<QString> name = stored(raw);
    // An empty isInstalled counts as "not installed"; calling it would throw.
    if (!name || !isInstalled || !isInstalled(*name))
        return std::nullopt;
    return name;
}

std::optional<QString> reading(const std::optional<QString> &family, bool readerFaceChosen)
{
    if (readerFaceChosen)
        return std::nullopt;
    return family;
}

} // namespace CustomFontPreference
