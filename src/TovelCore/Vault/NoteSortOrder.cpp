/*
 * Converts a sort order to and from its raw text and gives its menu text. fromRawValue() compares
 * against rawValue() for each entry of allCases(), so a new order must be added to that list and
 * to both switches.
 */
#include "TovelCore/Vault/NoteSortOrder.h"

std::optional<NoteSortOrder> NoteSortOrder::fromRawValue(const QString &rawValue)
{
    // The match is exact, letter case included: "nameascending" gives nothing.
    for (NoteSortOrder order : allCases()) {
        if (order.rawValue() == rawValue)
            return order;
    }
    return std::nullopt;
}

QString NoteSortOrder::rawValue() const
{
    switch (m_case) {
    case nameAscending: return QStringLiteral("nameAscending");
    case nameDescending: return QStringLiteral("nameDescending");
    case modifiedNewest: return QStringLiteral("modifiedNewest");
    case modifiedOldest: return QStringLiteral("modifiedOldest");
    }
    return {};
}

QString NoteSortOrder::label() const
{
    switch (m_case) {
    case nameAscending: return QStringLiteral("Name (A to Z)");
    case nameDescending: return QStringLiteral("Name (Z to A)");
    case modifiedNewest: return QStringLiteral("Recently modified");
    case modifiedOldest: return QStringLiteral("Least recently modified");
    }
    return {};
}
