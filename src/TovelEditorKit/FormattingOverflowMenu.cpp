/*
 * Sets up a small icon-and-text button that opens its menu on a press, and lets the caller's
 * function fill that menu during construction.
 */
#include "TovelEditorKit/FormattingOverflowMenu.h"

#include "Shared/Themes/SymbolIcon.h"
#include "TovelText/Font.h"

#include <QMenu>

FormattingOverflowMenu::FormattingOverflowMenu(const Content &content, int horizontalPadding, QWidget *parent)
    : FlatMenuButton(horizontalPadding, parent), m_menu(new QMenu(this))
{
    setText(QStringLiteral("Formatting"));
    setToolTip(QStringLiteral("Formatting commands"));
    setAccessibleName(QStringLiteral("Formatting"));
    setFont(Font::systemFont(11).qfont());
    setIcon(SymbolIcon::named(QStringLiteral("ellipsis.circle")).icon(palette().color(QPalette::ButtonText)));
    setIconSize(QSize(11, 11));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    // Neither a click nor Tab gives the button keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Calling an empty std::function would throw, so without one the menu just stays empty.
    if (content)
        content(m_menu);
    setMenu(m_menu);
}
