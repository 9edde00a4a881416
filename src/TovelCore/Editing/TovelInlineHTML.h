#pragma once

#include <QString>
#include <optional>

// Raw inline HTML the editor gives meaning to.
namespace TovelInlineHTML {

// True for an opening underline tag ("<u>"), false for a closing one ("</u>"), absent for anything
// else. Case and surrounding spaces are ignored; a line break is not.
std::optional<bool> underlineTag(const QString &html);

} // namespace TovelInlineHTML
