/*
 * Joins a progress ring and a label into one clickable row that paints nothing itself, feeds both
 * children from the same progress value and takes its size from its layout.
 */
#include "Tovel/StatusBar/StatusGoalButton.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelEditorKit/WritingGoalRing.h"

#include <QHBoxLayout>
#include <QLabel>

StatusGoalButton::StatusGoalButton(QWidget *parent)
    : QAbstractButton(parent),
      m_ring(new WritingGoalRing({}, 11, ZanthTheme::dividerColor(), TovelThemeManager::accentNSColor(),
                                 SystemColors::systemGreen())),
      m_label(new QLabel)
{
    // A click leaves the keyboard focus where it was, so typing can go on after it.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    // Clicks anywhere on the row, the ring and the text included, belong to the button.
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusGoalButton::setProgress(const WritingGoalProgress &progress)
{
    m_ring->setProgress(progress);
    m_label->setText(progress.label());
    setAccessibleName(progress.label());
    // The size policy is fixed, so when the text changes length the surrounding layout has to be
    // told to ask sizeHint() again.
    updateGeometry();
}

void StatusGoalButton::refreshColors()
{
    m_ring->setColors(ZanthTheme::dividerColor(), TovelThemeManager::accentNSColor(), SystemColors::systemGreen());
}

QSize StatusGoalButton::sizeHint() const
{
    return layout()->sizeHint();
}

void StatusGoalButton::paintEvent(QPaintEvent *)
{
    // The ring and the text draw themselves; a plain button adds no bezel.
}
