/*
 * Builds a row of checkable tool buttons that act as one exclusive picker. Items, buttons and
 * button group ids share one index, which leads from a click to the item's value and from a value
 * back to its button. A click updates the selection and emits picked(); setSelection() changes the
 * buttons without a signal. Colours are resolved once, in the constructor, into the style sheet
 * and the symbol images.
 */
#include "Tovel/Settings/SettingsSegments.h"

#include "Shared/Themes/PlainToolTip.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

SettingsSegments::SettingsSegments(QList<Item> items, const QString &selection, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_group(new QButtonGroup(this))
{
    // Maximum keeps the picker from growing beyond its size hint when a layout has width to spare.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QColor ink = ZanthTheme::textPrimary().resolved();
    // The chosen segment wears the accent, so that it reads in the dark appearance too, where the
    // style's pressed shade hardly differs from the rest.
    QColor track = ink;
    track.setAlphaF(0.06);
    QColor edge = ink;
    edge.setAlphaF(0.18);
    const QColor accent = SystemColors::controlAccent().resolved();
    // Edge and track are written with their alpha, so they tint whatever lies behind them; ink and
    // accent are written as opaque colours.
    setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; background: %2; color: %3; padding: 3px 10px; }"
                                 "QToolButton:checked { background: %4; border-color: %4; color: white; }")
                      .arg(edge.name(QColor::HexArgb), track.name(QColor::HexArgb), ink.name(QColor::HexRgb),
                           accent.name(QColor::HexRgb)));
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        auto *segment = new QToolButton(this);
        segment->setCheckable(true);
        segment->setMinimumWidth(item.symbol.isEmpty() ? 0 : 40);
        if (item.symbol.isEmpty()) {
            segment->setText(item.text);
            segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            const SymbolIcon symbol = SymbolIcon::named(item.symbol);
            QIcon icon;
            icon.addPixmap(QPixmap::fromImage(symbol.image(16, ink, 2)), QIcon::Normal, QIcon::Off);
            // The style sheet's colour applies to text but not to pixmaps, so a checked symbol
            // needs its own white image to match white text on the accent.
            icon.addPixmap(QPixmap::fromImage(symbol.image(16, Qt::white, 2)), QIcon::Normal, QIcon::On);
            segment->setIcon(icon);
            segment->setIconSize(QSize(16, 16));
            segment->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        const QString label = item.label.isEmpty() ? item.text : item.label;
        segment->setAccessibleName(label);
        if (!item.label.isEmpty())
            segment->setToolTip(plainToolTip(item.label));
        // The id is the item's index; without it the group would assign negative ids, which could
        // not index m_items below.
        m_group->addButton(segment, i);
        row->addWidget(segment);
        m_segments.append(segment);
    }
    // idClicked answers clicks and not setChecked(), so setSelection() does not emit picked(). A
    // click on the segment already chosen is reported as well.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        m_selection = m_items[index].value;
        emit picked(m_selection);
    });
    setSelection(selection);
}

void SettingsSegments::setSelection(const QString &selection)
{
    m_selection = selection;
    // Unchecking every segment needs a moment without exclusivity.
    m_group->setExclusive(false);
    // Every button is set, so the old choice is cleared even though the group does not do it at
    // this point.
    for (int i = 0; i < m_items.size(); ++i)
        m_segments[i]->setChecked(m_items[i].value == selection);
    // Exclusivity must return before the next click, or a click could leave two segments checked
    // or uncheck the chosen one.
    m_group->setExclusive(true);
}

// Reads the buttons rather than m_selection, so a selection that matches no item gives -1.
int SettingsSegments::selectedSegment() const
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i]->isChecked())
            return i;
    }
    return -1;
}
