/*
 * Presents the tab strip to assistive technology as a tab list whose children have no widgets of
 * their own. The factory makes one interface for the strip; that interface hands out a child for a
 * tab or icon button when asked and keeps it under its id rather than its index. A child holds
 * just the strip and that id, so names, rectangles and states are read from the strip at each
 * query, and actions go back to the strip's own methods.
 */
#include "Tovel/TabStrip/TabStripAccessibility.h"

#include "Tovel/TabStrip/TabStripView.h"
#include "TovelStore/VaultStore.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {

// A tab (named by its id), or one of the icon buttons after the tabs (the ids below, which no
// note id can be: note ids are relative paths).
const QString newNoteButtonID = QStringLiteral("/new-note");
const QString allTabsButtonID = QStringLiteral("/all-tabs");

// Holds an id instead of a note or index, since either can change while assistive technology still
// keeps the interface. Once the tab closes, the lookup by id fails and the object reports itself
// invalid instead of describing another tab.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(TabStripView *strip, QString id) : m_strip(strip), m_id(std::move(id)) {}

    bool isButton() const { return m_id == newNoteButtonID || m_id == allTabsButtonID; }
    bool isValid() const override
    {
        // The QPointer reads null once the strip is destroyed.
        if (!m_strip)
            return false;
        if (m_id == newNoteButtonID)
            return true;
        if (m_id == allTabsButtonID)
            return m_strip->allTabsButtonRect().has_value();
        return entry().has_value();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_strip ? m_strip->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return m_strip ? QAccessible::queryAccessibleInterface(m_strip.data()) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_strip && m_id == newNoteButtonID)
            return m_strip->newNoteHelp();
        if (t == QAccessible::Name && m_id == allTabsButtonID)
            return QStringLiteral("All open tabs");
        const auto e = entry();
        return t == QAccessible::Name && e ? TabStripView::tabTitle(e->note) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_strip)
            return {};
        // The two button ids match no tab, so this lookup gives nothing for them and the branches
        // below supply their rectangles.
        std::optional<QRectF> r = m_strip->tabRect(m_id);
        if (m_id == newNoteButtonID)
            r = m_strip->newNoteButtonRect();
        else if (m_id == allTabsButtonID)
            r = m_strip->allTabsButtonRect();
        if (!r)
            return {};
        if (isButton())
            return QRect(m_strip->mapToGlobal(r->toAlignedRect().topLeft()), r->toAlignedRect().size());
        // A tab can be scrolled partly or wholly out of the region. Clipping keeps the reported
        // area to what is seen: with a region from 10 to 310, a tab from 290 to 410 reports a
        // width of 20, and one starting at 320 reports an empty rectangle.
        const QRect clipped = r->intersected(m_strip->regionRect()).toAlignedRect();
        return QRect(m_strip->mapToGlobal(clipped.topLeft()), clipped.size());
    }
    QAccessible::Role role() const override
    {
        if (m_id == allTabsButtonID)
            return QAccessible::ButtonMenu;
        return isButton() ? QAccessible::Button : QAccessible::PageTab;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (isButton())
            return s;
        s.selectable = true;
        s.selected = m_strip && m_strip->isActiveTab(m_id);
        // Follows from the clipping in rect(): a tab scrolled fully out of the region is still
        // listed as a child but marked invisible.
        s.invisible = rect().isEmpty();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part sits at another address than the
        // object itself, and a void pointer cannot correct that later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (isButton())
            return {pressAction()};
        return {pressAction(), QString::fromLatin1(TabStripAccessibility::closeTabAction)};
    }
    void doAction(const QString &name) override
    {
        if (!m_strip)
            return;
        // Buttons are settled first, and a button given another action name stops there, so a
        // button id never reaches selectTab or closeTab.
        if (m_id == newNoteButtonID && name == pressAction())
            m_strip->createNote();
        else if (m_id == allTabsButtonID && name == pressAction())
            m_strip->popUpMenu();
        else if (isButton())
            return;
        else if (name == pressAction())
            m_strip->selectTab(m_id);
        else if (name == QLatin1String(TabStripAccessibility::closeTabAction))
            m_strip->closeTab(m_id);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    const QString &id() const { return m_id; }

private:
    std::optional<TabStripView::Entry> entry() const
    {
        if (!m_strip)
            return std::nullopt;
        for (const TabStripView::Entry &e : m_strip->entries()) {
            if (e.id == m_id)
                return e;
        }
        return std::nullopt;
    }

    QPointer<TabStripView> m_strip;
    QString m_id;
};

class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(TabStripView *strip) : QAccessibleWidget(strip, QAccessible::PageTabList, QStringLiteral("Tabs")) {}
    ~StripAccessible() override
    {
        // Registering a child handed it to Qt's accessibility cache, which outlives this object,
        // so the children are removed from it here by id.
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(childIDs().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QStringList ids = childIDs();
        if (index < 0 || index >= ids.size())
            return nullptr;
        const QString &id = ids[index];
        // Looked up by id because indexes shift as tabs open and close. A reopened tab gets its
        // earlier interface back.
        const auto found = m_children.constFind(id);
        if (found != m_children.cend())
            return QAccessible::accessibleInterface(*found);
        auto *tab = new TabAccessible(strip(), id);
        m_children.insert(id, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *tab = dynamic_cast<const TabAccessible *>(child);
        if (!tab)
            return -1;
        return int(childIDs().indexOf(tab->id()));
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *c = child(i);
            if (c && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

private:
    TabStripView *strip() const { return static_cast<TabStripView *>(widget()); }
    QStringList childIDs() const
    {
        QStringList ids;
        for (const TabStripView::Entry &e : strip()->entries())
            ids.append(e.id);
        ids.append(newNoteButtonID);
        if (strip()->allTabsButtonRect())
            ids.append(allTabsButtonID);
        return ids;
    }
    // Mutable since the const child() fills it on demand. Entries of closed tabs stay until the
    // strip's interface goes.
    mutable QHash<QString, QAccessible::Id> m_children;
};

} // namespace

namespace TabStripAccessibility {

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *strip = qobject_cast<TabStripView *>(object))
        return new StripAccessible(strip);
    // A null answer lets Qt go on to other factories for objects that are no tab strip.
    return nullptr;
}

} // namespace TabStripAccessibility
