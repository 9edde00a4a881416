/*
 * Fills a tool button's popup menu from the grouped insert catalogue and routes each choice to one
 * of two callbacks. Entries with template text go to m_insert together with a flag that tells
 * block from inline, and the rest go to m_command as the item itself. The menu is rebuilt from the
 * stored fields at construction, after the setters that change its entries, and on each opening,
 * so a rebuild has to clear away all of the previous one. Both callbacks are called without a null
 * check, so the host must supply them.
 */
#include "TovelEditorKit/EditorInsertMenuButton.h"

#include "Shared/Themes/SymbolIcon.h"

#include <QMenu>

EditorInsertMenuButton::EditorInsertMenuButton(bool vaultItems, const QStringList &tags, const QStringList &calloutKinds,
                                               const QColor &tint, Command command, Template insert, QWidget *parent)
    : FlatMenuButton(0, parent), m_vaultItems(vaultItems), m_tags(tags), m_calloutKinds(calloutKinds), m_tint(tint),
      m_command(std::move(command)), m_insert(std::move(insert)), m_menu(new QMenu(this))
{
    setToolTip(QStringLiteral("Insert"));
    setAccessibleName(QStringLiteral("Insert"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The whole 26 × 24 frame takes the click.
    setFixedSize(26, 24);
    setIconSize(QSize(13, 13));
    setTint(tint);
    // setMenu takes no ownership; the menu goes with the button because the button is its parent.
    setMenu(m_menu);
    // Rebuilding at each opening also picks up a palette change, since the entries' icons are
    // drawn in the text colour of that moment.
    connect(m_menu, &QMenu::aboutToShow, this, &EditorInsertMenuButton::rebuildMenu);
    rebuildMenu();
}

QStringList EditorInsertMenuButton::defaultCalloutKinds()
{
    return {QStringLiteral("note"), QStringLiteral("info"), QStringLiteral("tip"), QStringLiteral("warning"), QStringLiteral("danger"),
            QStringLiteral("quote")};
}

QString EditorInsertMenuButton::capitalisedWords(const QString &text)
{
    // Lower-casing comes first, so "WARNING" also ends up as "Warning".
    QString result = text.toLower();
    bool wordStart = true;
    // The size is read again on each pass because upper-casing can lengthen the text: "ß" becomes
    // "SS".
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result.at(i).isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            // A letter outside the Basic Multilingual Plane upper-cases as its pair.
            const qsizetype length = result.at(i).isHighSurrogate() && i + 1 < result.size() ? 2 : 1;
            result.replace(i, length, result.mid(i, length).toUpper());
            wordStart = false;
        }
    }
    return result;
}

void EditorInsertMenuButton::setVaultItems(bool on)
{
    m_vaultItems = on;
    rebuildMenu();
}

void EditorInsertMenuButton::setTags(const QStringList &tags)
{
    m_tags = tags;
    rebuildMenu();
}

void EditorInsertMenuButton::setCalloutKinds(const QStringList &kinds)
{
    m_calloutKinds = kinds;
    rebuildMenu();
}

// Only the button's own icon uses the tint. The entries take their ink from the palette, so the
// menu needs no rebuild here.
void EditorInsertMenuButton::setTint(const QColor &tint)
{
    m_tint = tint;
    setIcon(SymbolIcon::named(QStringLiteral("plus")).icon(tint));
}

void EditorInsertMenuButton::rebuildMenu()
{
    using I = EditorInsertItem;
    // Submenus are the menu's children, which clearing its actions would leave behind.
    qDeleteAll(m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    m_menu->clear();
    const QColor ink = palette().color(QPalette::Text);
    bool first = true;
    for (const QList<EditorInsertItem> &group : EditorInsertItems::groups()) {
        // A group whose items are all skipped still adds its separator; QMenu by default shows
        // neighbouring separators as one.
        if (!first)
            m_menu->addSeparator();
        first = false;
        for (EditorInsertItem item : group) {
            if (EditorInsertItems::vaultOnly(item) && !m_vaultItems)
                continue;
            const QIcon icon = SymbolIcon::named(EditorInsertItems::symbol(item)).icon(ink);
            const QString title = EditorInsertItems::title(item);
            if (item == I::callout) {
                QMenu *kinds = m_menu->addMenu(icon, title);
                // The entry shows the capitalised words, but the template gets the kind as it was
                // given, captured by value because the click comes long after the loop.
                for (const QString &kind : std::as_const(m_calloutKinds))
                    connect(kinds->addAction(capitalisedWords(kind)), &QAction::triggered, this,
                            [this, kind] { m_insert(EditorInsertItems::calloutTemplate(kind), true); });
            } else if (item == I::tag) {
                QMenu *tags = m_menu->addMenu(icon, title);
                if (m_tags.isEmpty())
                    tags->addAction(QStringLiteral("No tags in this vault yet"))->setEnabled(false);
                // The first 25 tags in the given order: a list of 30 loses its last five, a
                // shorter one is shown whole.
                for (const QString &tag : m_tags.mid(0, maxTags))
                    connect(tags->addAction(QLatin1Char('#') + tag), &QAction::triggered, this,
                            [this, tag] { m_insert(EditorInsertItems::tagTemplate(tag), false); });
            } else if (item == I::todaysDate) {
                // The day of the click, not of the menu's making.
                connect(m_menu->addAction(icon, title), &QAction::triggered, this,
                        [this] { m_insert(EditorInsertItems::todayTemplate(), false); });
            } else if (const std::optional<QString> text = EditorInsertItems::insertionTemplate(item)) {
                // Text and block flag are fixed when the menu is built, unlike the date above,
                // which is worked out on the click.
                connect(m_menu->addAction(icon, title), &QAction::triggered, this,
                        [this, text = *text, block = EditorInsertItems::isBlock(item)] { m_insert(text, block); });
            } else {
                connect(m_menu->addAction(icon, title), &QAction::triggered, this, [this, item] { m_command(item); });
            }
        }
    }
}
