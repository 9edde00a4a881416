/*
 * Maps the view modes to stored names, labels and menu digits, with one ordered list behind both
 * the lookup by name and the digits.
 */
#include "TovelCore/Editing/EditorViewMode.h"

namespace EditorViewModes {

const QList<EditorViewMode> &allCases()
{
    // The order is significant: menuKey numbers the modes by their position here.
    static const QList<EditorViewMode> all{EditorViewMode::write, EditorViewMode::read, EditorViewMode::source};
    return all;
}

QString rawValue(EditorViewMode mode)
{
    switch (mode) {
    case EditorViewMode::write:
        return QStringLiteral("write");
    case EditorViewMode::read:
        return QStringLiteral("read");
    case EditorViewMode::source:
        return QStringLiteral("source");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::optional<EditorViewMode> fromRawValue(const QString &raw)
{
    for (EditorViewMode mode : allCases()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString label(EditorViewMode mode)
{
    switch (mode) {
    case EditorViewMode::write:
        return QStringLiteral("Write");
    case EditorViewMode::read:
        return QStringLiteral("Read");
    case EditorViewMode::source:
        return QStringLiteral("Source");
    }
    return {};
}

QString menuKey(EditorViewMode mode)
{
    // Write gives "1" and source "3"; a mode absent from the list would give "0".
    return QString::number(int(allCases().indexOf(mode)) + 1);
}

} // namespace EditorViewModes
