#pragma once

#include <QList>
#include <QString>
#include <optional>

// The orders in which the sidebar lists the notes and folders of each level of the tree.
class NoteSortOrder {
public:
    enum Case : quint8 { nameAscending, nameDescending, modifiedNewest, modifiedOldest };

    constexpr NoteSortOrder(Case value = nameAscending) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<NoteSortOrder> allCases() { return {nameAscending, nameDescending, modifiedNewest, modifiedOldest}; }
    static std::optional<NoteSortOrder> fromRawValue(const QString &rawValue);
    QString rawValue() const;
    // The text of the order in menus.
    QString label() const;

private:
    Case m_case;
};
