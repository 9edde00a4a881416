/*
 * Lays out a row of theme tiles, with an optional name and description and an optional row of
 * palette dots under it. Clicks, hovers and setSelection() change m_selection or m_hovered and
 * then call refresh(), which brings tiles, text and dots in line with them. The tile marked as
 * selected follows the selection alone, while the text and dots follow shown(), which a hover can
 * change. A user's pick is the one path that emits selectionChanged().
 */
#include "Tovel/Themes/ThemeChooser.h"

#include "Shared/Themes/PlainToolTip.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Themes/ColourDot.h"
#include "Tovel/Themes/ThemeSwatch.h"
#include "TovelText/SystemFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ThemeChooser::ThemeChooser(QString selection, QList<ThemeChoice> themes, QColor ring, bool showsPalette,
                           ThemeTileMetrics metrics, bool showsDescription, CustomThemeLoader loadCustom,
                           QWidget *parent)
    : QWidget(parent), m_selection(std::move(selection)), m_themes(std::move(themes)), m_metrics(metrics),
      m_loadCustom(std::move(loadCustom))
{
    setAccessibleName(tr("Theme"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(int(metrics.spacing));
    for (ThemeChoice theme : m_themes) {
        auto *swatch = new ThemeSwatch(theme, theme == chosen(), ring, metrics, m_loadCustom, this);
        connect(swatch, &ThemeSwatch::hoverChanged, this, [this, theme](bool entering) { tileHovered(theme, entering); });
        connect(swatch, &QAbstractButton::clicked, this, [this, theme] { pick(theme); });
        tiles->addWidget(swatch, 0, Qt::AlignTop);
        m_swatches.append(swatch);
    }
    tiles->addStretch(1);
    stack->addLayout(tiles);

    if (showsDescription) {
        // Always 32 points tall, so that a longer description does not move what follows.
        auto *block = new QWidget(this);
        block->setFixedHeight(32);
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        m_name = new QLabel(block);
        m_name->setTextFormat(Qt::PlainText);
        m_name->setFont(SystemFonts::font(12, QFont::Medium).qfont());
        bindForeground(m_name, ZanthTheme::textPrimary);
        m_description = new QLabel(block);
        m_description->setTextFormat(Qt::PlainText);
        m_description->setWordWrap(true);
        m_description->setFont(SystemFonts::font(11).qfont());
        bindForeground(m_description, ZanthTheme::textSecondary);
        lines->addWidget(m_name);
        lines->addWidget(m_description);
        lines->addStretch(1);
        stack->addWidget(block);
    }
    if (showsPalette) {
        m_dotRow = new QWidget(this);
        m_dotLayout = new QHBoxLayout(m_dotRow);
        m_dotLayout->setContentsMargins(0, 0, 0, 0);
        m_dotLayout->setSpacing(5);
        // The stretch stays last: rebuildDots() inserts each dot at its own index in front of it,
        // which keeps the dots packed at the start of the row.
        m_dotLayout->addStretch(1);
        stack->addWidget(m_dotRow);
    }
    refresh();
}

void ThemeChooser::setSelection(const QString &selection)
{
    // An owner that writes back the value it got from selectionChanged() ends here, since pick()
    // has stored it already.
    if (m_selection == selection)
        return;
    m_selection = selection;
    refresh();
}

void ThemeChooser::tileHovered(ThemeChoice theme, bool entering)
{
    if (entering)
        m_hovered = theme;
    // A late exit of a tile the pointer already left for another keeps the other described.
    else if (m_hovered == theme)
        m_hovered.reset();
    refresh();
}

void ThemeChooser::pick(ThemeChoice theme)
{
    // Hover is cleared first, so refresh() runs with the new selection and no hovered tile. The
    // signal goes out last, when the tiles and text already show the pick.
    m_hovered.reset();
    m_selection = ThemeChoices::rawValue(theme);
    refresh();
    emit selectionChanged(m_selection);
}

void ThemeChooser::refresh()
{
    const ThemeChoice current = chosen();
    for (ThemeSwatch *swatch : std::as_const(m_swatches))
        swatch->setSelected(swatch->theme() == current);
    const ThemeChoice described = shown();
    // The labels exist only when the description was asked for, and both are made together, so one
    // test covers both.
    if (m_name) {
        m_name->setText(ThemeChoices::name(described));
        m_description->setText(ThemeChoices::description(described));
    }
    // m_dotsTheme names the theme the present dots were made for, so a refresh that leaves the
    // described theme alone keeps them.
    if (m_dotRow && m_dotsTheme != described)
        rebuildDots();
}

void ThemeChooser::rebuildDots()
{
    m_dotsTheme = shown();
    // Deleting a dot also takes it out of the layout, leaving just the stretch, so the inserts
    // below can count from 0 again.
    qDeleteAll(m_dots);
    m_dots.clear();
    const QList<QPair<QString, Color>> colours = ThemePreviewPalette::of(*m_dotsTheme, m_loadCustom).named();
    for (int i = 0; i < colours.size(); ++i) {
        auto *dot = new ColourDot(colours[i].second, 10, 0, m_dotRow);
        dot->setToolTip(plainToolTip(colours[i].first));
        dot->setAccessibleName(colours[i].first);
        m_dotLayout->insertWidget(i, dot, 0, Qt::AlignVCenter);
        m_dots.append(dot);
    }
}
