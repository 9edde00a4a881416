#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The entry under the pointer in the palette, shared by the view, its tiles and its footer.
class SpecialCharactersViewState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString> &hovered() const { return m_hovered; }
    void setHovered(const std::optional<QString> &entry)
    {
        if (entry == m_hovered)
            return;
        m_hovered = entry;
        emit hoveredChanged();
    }

signals:
    void hoveredChanged();

private:
    std::optional<QString> m_hovered;
};
