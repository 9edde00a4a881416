/*
 * Builds one dot for each choice and keeps the ring and the accessible description on the dot
 * whose id is the selection. A click and setSelection() both store the id and call refreshRings(),
 * but only the click emits selectionChanged().
 */
#include "Tovel/Themes/ColourDotRow.h"

#include "Shared/Themes/PlainToolTip.h"
#include "Tovel/Themes/ColourDot.h"

#include <QHBoxLayout>

ColourDotRow::ColourDotRow(QList<Choice> choices, QString selection, QColor ring, QWidget *parent)
    : QWidget(parent), m_choices(std::move(choices)), m_selection(std::move(selection)), m_ring(ring)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    for (const Choice &choice : m_choices) {
        auto *dot = new ColourDot(choice.colour, 16, 2, this);
        dot->setToolTip(plainToolTip(choice.label));
        dot->setAccessibleName(choice.label);
        dot->setCursor(Qt::PointingHandCursor);
        const QString id = choice.id;
        connect(dot, &ColourDot::clicked, this, [this, id] {
            // Stored and drawn before the signal, so a listener that reads selection() gets the
            // new id.
            m_selection = id;
            refreshRings();
            emit selectionChanged(id);
        });
        row->addWidget(dot, 0, Qt::AlignVCenter);
        m_dots.append(dot);
    }
    row->addStretch(1);
    refreshRings();
}

void ColourDotRow::setSelection(const QString &selection)
{
    m_selection = selection;
    refreshRings();
}

void ColourDotRow::refreshRings()
{
    for (int i = 0; i < m_dots.size(); ++i) {
        // Dots were added in the order of the choices, so one index serves both lists.
        const bool selected = m_choices[i].id == m_selection;
        m_dots[i]->setRing(selected ? m_ring : QColor(Qt::transparent), 2);
        m_dots[i]->setAccessibleDescription(selected ? tr("Selected") : QString());
    }
}
