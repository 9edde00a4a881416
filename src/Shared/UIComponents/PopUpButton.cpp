/*
 * Keeps a list of items and one selected index, and paints the title they lead to on a button
 * face. The mutators edit the list, hold the index at a real item or at -1, and ask for layout or
 * repainting. A left press, Space or Down leads to showMenu(), which builds a new QMenu from the
 * list. Picking an action there leads to choose(), which emits activated(); selecting from code
 * emits nothing.
 */
#include "Shared/UIComponents/PopUpButton.h"
#include "Shared/UIComponents/PopUpMenuStyle.h"
#include "Shared/UIComponents/ToolbarPopUpFace.h"

#include "Shared/Themes/SystemColors.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// Room the base face keeps left of its title and for its arrow on the right.
constexpr qreal titleInset = 8;
// Taken from the title's width in paintEvent() and added to it in sizeHint(), so a change here
// moves both.
constexpr qreal arrowRoom = 20;
constexpr qreal cornerRadius = 5;
} // namespace

PopUpButton::PopUpButton(bool pullsDown, QWidget *parent)
    : QWidget(parent), m_pullsDown(pullsDown), m_font(Font::systemFont(Font::systemFontSize()))
{
    // Tab reaches the button, but a click does not take the keyboard focus from the widget that
    // has it.
    setFocusPolicy(Qt::TabFocus);
    QWidget::setFont(m_font.qfont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The menu is also a child widget; deleting it here ends it while the button's own members still
// exist.
PopUpButton::~PopUpButton()
{
    delete m_menu;
}

QStringList PopUpButton::itemTitles() const
{
    QStringList titles;
    for (const PopUpItem &item : m_items)
        titles.append(item.title);
    return titles;
}

// Separators are passed over, so searching for an empty title does not land on one. The first
// match wins, and -1 means none.
int PopUpButton::indexOfItem(const QString &title) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].separator && m_items[i].title == title)
            return i;
    }
    return -1;
}

void PopUpButton::addItem(const QString &title)
{
    // Removing an earlier item shifts those after it, so the selected index must follow. With A,
    // B, C and C selected (2), adding A again removes index 0 and lowers the selection to 1, which
    // is still C. If the removed item was the selected one, nothing stays selected, unless the
    // list is now empty and addMenuItem() selects the new item.
    const int earlier = indexOfItem(title);
    if (earlier >= 0) {
        m_items.removeAt(earlier);
        if (m_selected == earlier)
            m_selected = -1;
        else if (m_selected > earlier)
            --m_selected;
    }
    addMenuItem(PopUpItem{title, std::nullopt, true, false});
}

void PopUpButton::addMenuItem(const PopUpItem &item)
{
    m_items.append(item);
    // The platform's pop-up selects its first item as soon as it has one.
    if (m_selected < 0 && !m_pullsDown && !item.separator && m_items.size() == 1)
        m_selected = 0;
    updateGeometry();
    update();
}

void PopUpButton::removeAllItems()
{
    m_items.clear();
    m_selected = -1;
    updateGeometry();
    update();
}

void PopUpButton::setAttributes(int index, const std::optional<PopUpItemAttributes> &attributes)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].attributes = attributes;
    update();
}

// An index out of range or on a separator clears the selection instead of keeping the old one.
// titleOfSelectedItem() relies on this, as it checks only for a negative index before reading the
// list.
void PopUpButton::selectItem(int index)
{
    m_selected = (index >= 0 && index < m_items.size() && !m_items[index].separator) ? index : -1;
    updateGeometry();
    update();
}

void PopUpButton::selectItemWithTitle(const QString &title)
{
    selectItem(indexOfItem(title));
}

std::optional<QString> PopUpButton::titleOfSelectedItem() const
{
    if (m_selected < 0)
        return std::nullopt;
    return m_items[m_selected].title;
}

void PopUpButton::setUsesItemFromMenu(bool uses)
{
    m_usesItemFromMenu = uses;
    update();
}

void PopUpButton::setTitleItem(const std::optional<QString> &title)
{
    m_titleItem = title;
    update();
}

// A pull-down button shows its title item whatever m_usesItemFromMenu says. With no title item, or
// no selection, the face is blank.
QString PopUpButton::displayedTitle() const
{
    if (!m_usesItemFromMenu || m_pullsDown)
        return m_titleItem.value_or(QString());
    return titleOfSelectedItem().value_or(QString());
}

void PopUpButton::setBordered(bool bordered)
{
    m_bordered = bordered;
    update();
}

void PopUpButton::setArrowPosition(ArrowPosition position)
{
    m_arrow = position;
    updateGeometry();
    update();
}

void PopUpButton::setControlSize(ControlSize size)
{
    m_controlSize = size;
    updateGeometry();
}

void PopUpButton::setButtonFont(const Font &font)
{
    m_font = font;
    QWidget::setFont(font.qfont());
    updateGeometry();
    update();
}

// Only the control size decides the height; a larger button font widens the button but does not
// make it taller.
int PopUpButton::intrinsicHeight() const
{
    return m_controlSize == ControlSize::small ? 19 : 22;
}

QSize PopUpButton::sizeHint() const
{
    const qreal title = std::ceil(m_font.width(displayedTitle()));
    return QSize(int(title + arrowRoom), intrinsicHeight());
}

void PopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so that the one-pixel outline falls on whole pixels and is not
    // cut off at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_bordered) {
        painter.setPen(QPen(SystemColors::separator().resolved(), 1));
        painter.setBrush(SystemColors::control().resolved());
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    }
    const bool enabled = isEnabled();
    painter.setFont(m_font.qfont());
    painter.setPen((enabled ? SystemColors::label() : SystemColors::disabledControlText()).resolved());
    const qreal right = m_arrow == ArrowPosition::arrow ? arrowRoom : 0;
    // A bordered button 110 wide with an arrow leaves the title 110 - 20 - 8 = 82, starting at 8.
    // The lower bound of 0 keeps a very narrow button from giving a negative width.
    const QRectF titleBox(m_bordered ? titleInset : 0, 0, std::max<qreal>(0, width() - right - (m_bordered ? titleInset : 0)), height());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedTitle());
    if (m_arrow == ArrowPosition::arrow)
        ToolbarPopUpFace::drawChevrons(painter, width() - arrowRoom / 2 - 2, height() / 2.0, true, enabled);
}

void PopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    showMenu();
}

void PopUpButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Down) {
        showMenu();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Builds the menu from the current items, so changes made to the list while a menu is open appear
// at the next opening. popup() returns at once; the choice comes later through the action's
// signal.
void PopUpButton::showMenu()
{
    if (!isEnabled() || m_items.isEmpty())
        return;
    // A closed menu is kept until the next opening, so the previous one is removed here.
    delete m_menu;
    m_menu = new QMenu(this);
    auto *style = new PopUpMenuStyle;
    // QWidget::setStyle() does not take ownership, so the style is made a child of the menu and
    // goes with it.
    style->setParent(m_menu);
    m_menu->setStyle(style);
    QAction *selected = nullptr;
    for (int i = 0; i < m_items.size(); ++i) {
        const PopUpItem &item = m_items[i];
        if (item.separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(item.title);
        action->setEnabled(item.enabled);
        // The style looks fonts up by title, so if two items share a title the last font set
        // serves both.
        if (item.attributes)
            style->setItemFont(item.title, item.attributes->font.qfont());
        // Only the selected item carries a mark; checkable items would all show an empty box.
        if (!m_pullsDown && i == m_selected) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (i == m_selected)
            selected = action;
        // The index is captured by value and refers to the list as it was when the menu was built;
        // choose() checks it again.
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
    }
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (!m_pullsDown && selected) {
        // The selected item lies over the button, its middle on the button's middle.
        m_menu->ensurePolished();
        const QRect item = m_menu->actionGeometry(selected);
        // The menu is moved up by the middle of the selected item. If that middle is 50 below the
        // menu's top, the menu starts 50 above the button's middle.
        at = mapToGlobal(QPoint(0, height() / 2)) - QPoint(0, item.center().y());
        m_menu->setActiveAction(selected);
    }
    m_menu->popup(at);
}

// The selection moves before the signal, so a receiver already reads the new title. A pull-down
// button keeps its selection and reports only the index. Choosing the item already selected
// reports it again.
void PopUpButton::choose(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    if (!m_pullsDown)
        selectItem(index);
    emit activated(index);
}
