/*
 * Builds the placeholder once, in the constructor, from two nested layouts: an inner column holds
 * the symbol, title and subtitle, and an outer grid of one cell centres that column. Text colours
 * are handed over as functions rather than as fixed values.
 */
#include "Shared/UIComponents/EmptyStateView.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/TextStyles.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/SymbolView.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *wrappingLabel(const QString &text, const QFont &font, std::function<Color()> role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Lines of a wrapped text start at the leading edge; the block itself is centred.
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    label->setFont(font);
    bindForeground(label, std::move(role));
    return label;
}

} // namespace

EmptyStateView::EmptyStateView(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_stack(new QWidget(this))
{
    auto *stack = new QVBoxLayout(m_stack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    m_symbol = new SymbolView(icon, 48, SystemColors::tertiaryLabel, m_stack);
    m_title = wrappingLabel(title, TextStyles::title2().qfont(), ZanthTheme::textPrimary, m_stack);
    m_subtitle = wrappingLabel(subtitle, TextStyles::body().qfont(), ZanthTheme::textSecondary, m_stack);
    // AlignHCenter gives each item its own hinted width instead of stretching it across the
    // column, so a short text stays centred although its label aligns to the leading edge.
    stack->addWidget(m_symbol, 0, Qt::AlignHCenter);
    stack->addWidget(m_title, 0, Qt::AlignHCenter);
    stack->addWidget(m_subtitle, 0, Qt::AlignHCenter);

    // The stack in the middle of all the room offered, both ways.
    auto *frame = new QGridLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_stack, 0, 0, Qt::AlignCenter);
    // Claims spare room from the layout around the view; the grid can centre the stack only within
    // the size the view is given.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}
