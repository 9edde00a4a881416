#pragma once

#include <QFont>
#include <QHash>
#include <QProxyStyle>

// Draws the items of a pop-up's menu in their own fonts while the menu measures them in its own.
// A QMenu measures every item through its font when the item carries one, which loads every face
// of a long font menu before it shows; here only the items that are drawn load theirs.
class PopUpMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    PopUpMenuStyle() = default;

    // Items are known by their titles, which a pop-up lists once each.
    void setItemFont(const QString &title, const QFont &font) { m_fonts.insert(title, font); }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;

private:
    QHash<QString, QFont> m_fonts;
};
