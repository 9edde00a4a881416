/*
 * Holds three versions of the formatting controls as child widgets, in order of preference, and
 * shows one at a time. The constructor builds the list and calls place(), which every resize calls
 * again; a size hint that changes without a resize doesn't lead to a new choice. The row's own
 * size hints rely on the list's order, taking the full row as first and the lone menu as last.
 */
#include "TovelEditorKit/AdaptiveFormattingRow.h"

#include "TovelEditorKit/FormattingOverflowMenu.h"

#include <QHBoxLayout>
#include <QMenu>

namespace {

// A widget's ideal width: its size hint, never below its minimum.
int idealWidth(const QWidget *widget)
{
    return std::max(widget->sizeHint().width(), widget->minimumWidth());
}

} // namespace

AdaptiveFormattingRow::AdaptiveFormattingRow(Qt::Alignment alignment, QWidget *expanded, const std::optional<Styles> &styles,
                                             const std::function<void(QMenu *)> &actions, QWidget *parent)
    : QWidget(parent), m_alignment(alignment)
{
    expanded->setParent(this);
    m_alternatives.append(expanded);

    auto *compact = new QWidget(this);
    auto *compactRow = new QHBoxLayout(compact);
    compactRow->setContentsMargins(0, 0, 0, 0);
    compactRow->setSpacing(8);
    if (styles && styles->control)
        compactRow->addWidget(styles->control(), 0, Qt::AlignVCenter);
    m_compactMenu = new FormattingOverflowMenu(actions, 0);
    compactRow->addWidget(m_compactMenu, 0, Qt::AlignVCenter);
    m_alternatives.append(compact);

    m_collapsedMenu = new FormattingOverflowMenu(
        [&](QMenu *menu) {
            if (styles && styles->entries)
                styles->entries(menu);
            if (actions)
                actions(menu);
        },
        0, this);
    m_alternatives.append(m_collapsedMenu);
    place();
}

QSize AdaptiveFormattingRow::sizeHint() const
{
    const QSize ideal = m_alternatives.first()->sizeHint();
    return {idealWidth(m_alternatives.first()), std::max(ideal.height(), m_alternatives.last()->sizeHint().height())};
}

// A width of 0 lets a layout squeeze the row below the full set's width; otherwise the narrower
// alternatives would not get their turn.
QSize AdaptiveFormattingRow::minimumSizeHint() const
{
    return {0, m_alternatives.last()->sizeHint().height()};
}

void AdaptiveFormattingRow::resizeEvent(QResizeEvent *)
{
    place();
}

void AdaptiveFormattingRow::place()
{
    // The last alternative is the fallback even when it doesn't fit. With ideal widths 600, 260
    // and 110, a row of 300 shows the second; a row of 90 shows the third, cut to 90.
    m_shown = int(m_alternatives.size()) - 1;
    for (int i = 0; i < m_alternatives.size(); ++i) {
        if (idealWidth(m_alternatives[i]) <= width()) {
            m_shown = i;
            break;
        }
    }
    for (int i = 0; i < m_alternatives.size(); ++i) {
        QWidget *alternative = m_alternatives[i];
        if (i != m_shown) {
            alternative->hide();
            continue;
        }
        // Its ideal width, the row's height; placed by the alignment across the row.
        const int w = std::min(idealWidth(alternative), width());
        // For a width of 260 in a row of 300, x is 40 at the right, 20 centred and 0 otherwise.
        int x = 0;
        if (m_alignment & Qt::AlignRight)
            x = width() - w;
        else if (m_alignment & Qt::AlignHCenter)
            x = (width() - w) / 2;
        alternative->setGeometry(x, 0, w, height());
        alternative->show();
    }
}
