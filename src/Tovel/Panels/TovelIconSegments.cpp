/*
 * Makes one checkable button per item and adds it to an exclusive group under the item's index, so
 * a group id also indexes m_items and m_segments. A click goes from the group through changed(),
 * which stores the item's value and emits selectionChanged. setSelection() checks a button
 * directly, and resizeEvent() fits the icons to the segments.
 */
#include "Tovel/Panels/TovelIconSegments.h"

#include "Shared/Themes/PlainToolTip.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace {
// The symbols' own size; a smaller segment draws them smaller, a larger one never larger.
constexpr int naturalSymbolSize = 16;
} // namespace

TovelIconSegments::TovelIconSegments(QList<Item> items, QVariant selection, const QString &accessibilityTitle,
                                     QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_group(new QButtonGroup(this))
{
    setAccessibleName(accessibilityTitle);
    // Low horizontal priority: the control gives way to its neighbours.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(0);
    setSizePolicy(policy);
    m_group->setExclusive(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QColor ink = ZanthTheme::textPrimary().resolved();
    for (int i = 0; i < m_items.size(); ++i) {
        auto *segment = new QToolButton(this);
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        segment->setToolButtonStyle(Qt::ToolButtonIconOnly);
        segment->setIcon(SymbolIcon::named(m_items[i].symbol).icon(ink));
        segment->setIconSize(QSize(naturalSymbolSize, naturalSymbolSize));
        segment->setToolTip(plainToolTip(m_items[i].label));
        segment->setAccessibleName(m_items[i].label);
        // Ignored drops the button's own width hint, so the equal stretch divides the row evenly:
        // four segments in 120 points get 30 each.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_group->addButton(segment, i);
        row->addWidget(segment, 1);
        m_segments.append(segment);
    }
    // idClicked follows clicks and not setChecked(), which is why setSelection() stays silent.
    connect(m_group, &QButtonGroup::idClicked, this, &TovelIconSegments::changed);
    setSelection(selection);
}

void TovelIconSegments::setSelection(const QVariant &selection)
{
    // Stored before the search, so selection() returns the value even when no item carries it.
    m_selection = selection;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].value != selection)
            continue;
        if (m_group->checkedId() != i)
            m_segments[i]->setChecked(true);
        return;
    }
}

int TovelIconSegments::selectedSegment() const
{
    return m_group->checkedId();
}

void TovelIconSegments::changed(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_selection = m_items[index].value;
    emit selectionChanged(m_selection);
}

void TovelIconSegments::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QToolButton *segment : std::as_const(m_segments)) {
        // Three points stay free on each side: a 30 by 20 segment gets an icon of 14, while one of
        // 30 by 30 has room for 24 and stops at 16. The lower bound of 1 covers segments of 6 or
        // less.
        const int room = std::min(segment->width(), segment->height()) - 6;
        const int side = std::clamp(room, 1, naturalSymbolSize);
        segment->setIconSize(QSize(side, side));
    }
}
