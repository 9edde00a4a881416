#pragma once

#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include <QMenu>

// How one menu item's title is set when it is not shown in the menu's own font.
struct PopUpItemAttributes {
    Font font;
    Color color;
    // The least and greatest line height of the item; 0 leaves the font's own.
    qreal lineHeight = 0;
    friend bool operator==(const PopUpItemAttributes &, const PopUpItemAttributes &) = default;
};

struct PopUpItem {
    QString title;
    std::optional<PopUpItemAttributes> attributes;
    bool enabled = true;
    bool separator = false;
    friend bool operator==(const PopUpItem &, const PopUpItem &) = default;

    static PopUpItem separatorItem() { return {QString(), std::nullopt, false, true}; }
};

// A button that shows one item of a menu and opens that menu when clicked. The menu is a model of
// items; the QMenu is made from it for each opening, so the model is the one truth tests read.
class PopUpButton : public QWidget {
    Q_OBJECT
public:
    enum class ControlSize { regular, small };
    enum class ArrowPosition { arrow, none };

    explicit PopUpButton(bool pullsDown = false, QWidget *parent = nullptr);
    ~PopUpButton() override;

    const QList<PopUpItem> &items() const { return m_items; }
    int numberOfItems() const { return int(m_items.size()); }
    // Every item's title in order, separators as empty titles.
    QStringList itemTitles() const;
    int indexOfItem(const QString &title) const;

    // Adds a plain item at the end, first removing an earlier item of the same title, so that a
    // title is listed once.
    void addItem(const QString &title);
    // Appends the item as it is, whatever the menu already holds.
    void addMenuItem(const PopUpItem &item);
    void addSeparator() { addMenuItem(PopUpItem::separatorItem()); }
    void removeAllItems();
    void setAttributes(int index, const std::optional<PopUpItemAttributes> &attributes);

    // -1 selects nothing.
    void selectItem(int index);
    // Selects the first item of that title; a title no item has leaves nothing selected.
    void selectItemWithTitle(const QString &title);
    int indexOfSelectedItem() const { return m_selected; }
    std::optional<QString> titleOfSelectedItem() const;

    // When true the button shows the selected item; otherwise it shows its own title item.
    bool usesItemFromMenu() const { return m_usesItemFromMenu; }
    void setUsesItemFromMenu(bool uses);
    const std::optional<QString> &titleItem() const { return m_titleItem; }
    void setTitleItem(const std::optional<QString> &title);
    // The title the face shows now.
    QString displayedTitle() const;

    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown) { m_pullsDown = pullsDown; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    ArrowPosition arrowPosition() const { return m_arrow; }
    void setArrowPosition(ArrowPosition position);
    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size);
    const Font &buttonFont() const { return m_font; }
    void setButtonFont(const Font &font);

    // The menu while it is open.
    QMenu *openMenu() const { return m_menu; }
    // Opens the menu with the selected item over the button (below it for a pull-down button).
    void showMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user chose the item at the index; the selection has already moved to it.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    int intrinsicHeight() const;

private:
    void choose(int index);

    QList<PopUpItem> m_items;
    int m_selected = -1;
    bool m_usesItemFromMenu = true;
    std::optional<QString> m_titleItem;
    bool m_pullsDown;
    bool m_bordered = true;
    ArrowPosition m_arrow = ArrowPosition::arrow;
    ControlSize m_controlSize = ControlSize::regular;
    Font m_font;
    QPointer<QMenu> m_menu;
};
