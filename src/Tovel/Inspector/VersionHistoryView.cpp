/*
 * Lists a note's saved versions beside a read-only preview and restores the chosen one. The header
 * and footer are built once, while the body between them is replaced each time the list is read:
 * in the constructor and again when the sheet is shown. One selection drives everything visible,
 * as choosing a version marks its row, fills the preview and enables the restore button. Restoring
 * goes through the store and then calls the dismiss callback.
 */
#include "Tovel/Inspector/VersionHistoryView.h"

#include "Shared/Themes/Edge.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/EmptyStateView.h"
#include "Tovel/Inspector/InspectorWidgets.h"
#include "TovelStore/VaultStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using InspectorWidgets::systemFont;
using InspectorWidgets::label;

namespace {

// Shown when nothing is selected and also when a version's contents cannot be had.
const QString noPreview = QStringLiteral("Select a version to preview it.");

// The colour is resolved once, when the line is made.
QWidget *verticalDivider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ZanthTheme::dividerColor().resolved());
    line->setPalette(palette);
    return line;
}

} // namespace

// ---- Row ----

VersionHistoryRow::VersionHistoryRow(const SnapshotStore::Snapshot &version, QWidget *parent)
    : QAbstractButton(parent), m_version(version)
{
    setText(version.displayDate());
    setAccessibleName(version.displayDate());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(systemFont(12));
}

// Being chosen is separate from the button's own checked state; the view sets it on its rows. An
// unchanged value returns early and saves a repaint.
void VersionHistoryRow::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
}

// Must match the geometry in paintEvent: 10 margin, 11 symbol, 6 gap, text, 10 margin. A text 120
// wide in a font 15 high gives 157 by 29.
QSize VersionHistoryRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(10 + 11 + 6 + metrics.horizontalAdvance(text()) + 10, 7 + std::max(metrics.height(), 11) + 7);
}

void VersionHistoryRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_chosen) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(background, SystemColors::controlAccent().resolved());
    }
    // The chosen row is filled with the accent colour, so symbol and text both change to the
    // colour meant to stand on it.
    const QColor ink = (m_chosen ? ZanthTheme::onAccent() : ZanthTheme::textPrimary()).resolved();
    const QRectF symbolRect(10, (height() - 11) / 2.0, 11, 11);
    SymbolIcon::named(QStringLiteral("clock")).paint(p, symbolRect, ink);
    p.setPen(ink);
    p.setFont(font());
    // Leaves the width minus 37 for the text, which is what the size hint reserved; in a narrower
    // row the date is cut short with an ellipsis.
    const QRectF textRect(symbolRect.right() + 6, 0, width() - symbolRect.right() - 6 - 10, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading, p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
}

// ---- Sheet ----

VersionHistoryView::VersionHistoryView(VaultStore &store, const TovelNote &note, std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent), m_store(store), m_note(note), m_dismiss(std::move(dismiss))
{
    setFixedWidth(sheetWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ZanthTheme::windowBg().resolved());
    setPalette(palette);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(38);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 0, 14, 0);
    auto *heading = new QLabel(QStringLiteral("VERSION HISTORY"), header);
    heading->setTextFormat(Qt::PlainText);
    zanthLabelStyle(heading);
    headerRow->addWidget(heading);
    headerRow->addStretch(1);
    headerRow->addWidget(label(note.title(), systemFont(11), ZanthTheme::textSecondary, 0, header));
    zanthDivider(header, Edge::bottom);
    m_column->addWidget(header);

    auto *footer = new QWidget(this);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(14, 10, 14, 10);
    footerRow->addWidget(label(QStringLiteral("Versions are kept outside your vault, and pruned after 30 days."), systemFont(10.5),
                               ZanthTheme::textSecondary, 0, footer));
    footerRow->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Close"), footer);
    // In a dialog, a focused auto-default button takes over the Return key. Close gives that up,
    // so Return stays with the restore button.
    m_close->setAutoDefault(false);
    footerRow->addWidget(m_close);
    m_restore = new QPushButton(QStringLiteral("Restore This Version"), footer);
    m_restore->setDefault(true);
    const QColor accent = SystemColors::controlAccent().resolved();
    // The disabled colours are written with their alpha, which the plain `name()` used for the
    // accent would drop.
    m_restore->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                                            " padding: 4px 12px; }"
                                            "QPushButton:disabled { background: %2; color: %3; }")
                                 .arg(accent.name(), ZanthTheme::dividerColor().resolved().name(QColor::HexArgb),
                                      ZanthTheme::textSecondary().resolved().name(QColor::HexArgb)));
    footerRow->addWidget(m_restore);
    zanthDivider(footer, Edge::top);
    m_column->addWidget(footer);

    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
    connect(m_restore, &QPushButton::clicked, this, &VersionHistoryView::restore);

    // Comes last: it inserts the body between header and footer and ends in `select`, which uses
    // the restore button.
    buildBody();
}

// With no snapshot store the result is an empty list, so the view shows its empty state instead of
// failing.
QList<SnapshotStore::Snapshot> VersionHistoryView::versions() const
{
    const std::shared_ptr<SnapshotStore> &snapshots = m_store.snapshots();
    return snapshots ? snapshots->snapshots(m_note.id()) : QList<SnapshotStore::Snapshot>();
}

// Discards the old body, reads the versions again and builds either the empty state or the list
// with its preview. Any earlier choice is lost, since the first version is selected at the end.
void VersionHistoryView::buildBody()
{
    if (m_body) {
        m_column->removeWidget(m_body);
        // Deletion waits for the event loop, so the old body is hidden at once; out of the layout,
        // it would otherwise still be drawn over the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    // These point into the old body and must be dropped before `select` runs, which goes through
    // the rows and writes to the preview if there is one.
    m_rows.clear();
    m_preview = nullptr;
    m_empty = nullptr;

    const QList<SnapshotStore::Snapshot> list = versions();
    if (list.isEmpty()) {
        m_empty = new EmptyStateView(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("No Earlier Versions"),
                                     QStringLiteral("Tovel saves a version each time this note changes. Edit it and they'll appear here."),
                                     this);
        m_empty->setFixedHeight(emptyHeight);
        // The empty state serves as the body itself, so the next rebuild removes it in the same
        // way.
        m_body = m_empty;
    } else {
        m_body = new QWidget(this);
        m_body->setFixedHeight(bodyHeight);
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);

        auto *listScroll = new QScrollArea(m_body);
        listScroll->setFixedWidth(listWidth);
        listScroll->setFrameShape(QFrame::NoFrame);
        listScroll->setWidgetResizable(true);
        listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listScroll->viewport()->setAutoFillBackground(false);
        auto *listContent = new QWidget;
        auto *stack = new QVBoxLayout(listContent);
        stack->setContentsMargins(6, 6, 6, 6);
        stack->setSpacing(2);
        for (const SnapshotStore::Snapshot &version : list) {
            auto *versionRow = new VersionHistoryRow(version, listContent);
            // The version is captured by value, because `list` is gone by the time a row is
            // clicked.
            connect(versionRow, &QAbstractButton::clicked, this, [this, version] { select(version); });
            stack->addWidget(versionRow);
            m_rows.append(versionRow);
        }
        // Takes up the spare height, so a few rows stay together at the top.
        stack->addStretch(1);
        listScroll->setWidget(listContent);
        row->addWidget(listScroll);
        row->addWidget(verticalDivider(m_body));

        m_preview = new QPlainTextEdit(m_body);
        m_preview->setReadOnly(true);
        // Set after `setReadOnly`, which puts interaction flags of its own in place; this adds
        // selection by keyboard.
        m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_preview->setFrameShape(QFrame::NoFrame);
        m_preview->setFont(systemFont(12, QFont::Normal, true));
        m_preview->document()->setDocumentMargin(12);
        QPalette palette = m_preview->palette();
        palette.setColor(QPalette::Base, ZanthTheme::canvasBg().resolved());
        palette.setColor(QPalette::Text, ZanthTheme::textPrimary().resolved());
        m_preview->setPalette(palette);
        row->addWidget(m_preview, 1);
    }
    // Index 1 lies between the header at 0 and the footer, both already in the column.
    m_column->insertWidget(1, m_body);
    // An empty list selects nothing, which disables the restore button.
    select(list.isEmpty() ? std::nullopt : std::optional<SnapshotStore::Snapshot>(list.first()));
}

void VersionHistoryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list is read again when the sheet comes on screen, and the newest version is chosen.
    if (!event->spontaneous())
        buildBody();
}

// The single place where the selection changes. The member is set first because `previewText`
// reads it; no value unmarks the rows and disables restoring.
void VersionHistoryView::select(const std::optional<SnapshotStore::Snapshot> &version)
{
    m_selected = version;
    // Rows are matched by version id, as the selection is a copy and not one of the rows' own
    // objects.
    for (VersionHistoryRow *row : std::as_const(m_rows))
        row->setChosen(version && row->version().id == version->id);
    // In the empty state there is no preview to fill.
    if (m_preview)
        m_preview->setPlainText(previewText());
    m_restore->setEnabled(m_selected.has_value());
}

// Reads the selected version's contents from the snapshot store on each call; if there is no
// selection, store or content, the placeholder is returned.
QString VersionHistoryView::previewText() const
{
    const std::shared_ptr<SnapshotStore> &snapshots = m_store.snapshots();
    if (!m_selected || !snapshots)
        return noPreview;
    return snapshots->contents(*m_selected).value_or(noPreview);
}

// Hands the selected version and the note to the store, then dismisses the sheet. Without a
// selection it does neither, so the sheet stays open.
void VersionHistoryView::restore()
{
    if (!m_selected)
        return;
    m_store.restore(*m_selected, m_note);
    if (m_dismiss)
        m_dismiss();
}
