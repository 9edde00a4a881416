/*
 * Builds a task row, a check box beside its prose, and sends a click on the box to the store as a
 * toggle of the task's line. The box's done state is set at construction and no method changes it,
 * so showing the new state takes a newly built row.
 */
#include "Tovel/Reading/ReadingTaskRow.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Reading/ReadingContext.h"
#include "Tovel/Reading/ReadingProse.h"
#include "Tovel/Reading/ReadingWidgets.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelStore/VaultStore.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

ReadingTaskBox::ReadingTaskBox(bool done, QWidget *parent) : QAbstractButton(parent), m_done(done)
{
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    setToolTip(done ? QStringLiteral("Mark as not done") : QStringLiteral("Mark as done"));
    setAccessibleName(toolTip());
}

void ReadingTaskBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_done ? TovelThemeManager::accentNSColor().resolved() : ZanthTheme::textSecondary().resolved();
    const SymbolIcon symbol = SymbolIcon::named(m_done ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"));
    // The 14-pixel symbol sits centred in the 22-pixel box: 4 + 14 + 4.
    symbol.paint(painter, QRectF(4, 4, 14, 14), color);
}

QWidget *makeReadingTaskRow(const AttributedString &text, bool done, int line, const ReadingContext &context)
{
    auto *row = new ReadingContainer;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *box = new ReadingTaskBox(done);
    QWidget *prose = done ? readingProse(text, ZanthTheme::textSecondary(), TovelThemeManager::secondaryNSColor(), false, true, context)
                          : readingProse(text, ZanthTheme::textPrimary(), SystemColors::label(), false, false, context);
    // Top alignment keeps the box beside the first line when the prose wraps.
    layout->addWidget(box, 0, Qt::AlignTop);
    layout->addWidget(prose, 1);
    // The click comes after this call has returned, so the lambda takes copies instead of a
    // reference to the context. note() runs at click time and the store is held as a plain
    // pointer, which must outlive the box.
    VaultStore *store = context.store;
    const auto note = context.note;
    QObject::connect(box, &QAbstractButton::clicked, box, [store, note, line] {
        if (store && note)
            store->toggleTask(note(), line);
    });
    return row;
}
