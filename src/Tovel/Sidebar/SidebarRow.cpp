/*
 * Turns a tree node into a drawn sidebar row in two steps. First look() reads the store and node
 * and gathers title, symbol, colours and an optional word goal into a plain SidebarRowLook; then
 * Painter::paint() lays that out without touching the store. Folders and notes take separate paths
 * through look(), and an unreadable note leaves it early with a warning in place of a goal.
 * Painter::ringRect() is the one source for the ring's position, so code that hit-tests the ring
 * agrees with what was painted.
 */
#include "Tovel/Sidebar/SidebarRow.h"

#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/Themes/Legibility.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelCore/Vault/DocumentFileKind.h"
#include "TovelEditorKit/WritingGoalRing.h"
#include "TovelStore/VaultStore.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace SidebarRow {

Color selectedInk()
{
    return Legibility::automaticInk(TovelThemeManager::accentNSColor());
}

QString noteSymbol(const TovelNote &note)
{
    const QString extension = QFileInfo(note.fileUrl).suffix();
    // Only the last suffix counts, so "plan.v2.pdf" is looked up as "pdf". A suffix that is no
    // document kind falls through to the canvas or plain text symbol below.
    if (const std::optional<DocumentFileKind> kind = DocumentFileKind::fromPathExtension(extension)) {
        switch (*kind) {
        case DocumentFileKind::pdf: return QStringLiteral("doc.richtext");
        case DocumentFileKind::word: return QStringLiteral("doc.text");
        case DocumentFileKind::powerpoint: return QStringLiteral("rectangle.on.rectangle");
        }
    }
    return extension.toLower() == QLatin1String("canvas") ? QStringLiteral("square.grid.2x2") : QStringLiteral("text.alignleft");
}

QString noteTitle(const TovelNote &note)
{
    const QString extension = QFileInfo(note.fileUrl).suffix();
    return DocumentFileKind::fromPathExtension(extension) ? QFileInfo(note.fileUrl).fileName() : note.title();
}

SidebarRowLook look(VaultStore &store, const TovelTreeNode &node, bool selected)
{
    SidebarRowLook look;
    if (node.isFolder()) {
        const FolderAppearance appearance = store.folderAppearance().value(node.path());
        look.title = node.name();
        look.symbol = appearance.symbol.value_or(QStringLiteral("folder"));
        look.titleColor = selected ? selectedInk() : SystemColors::secondaryLabel();
        // Selection overrides the folder's own colour, which might not be readable on the accent
        // pill.
        look.iconColor = selected ? selectedInk() : CanvasColor::color(appearance.colour).value_or(SystemColors::secondaryLabel());
        // Without a goal the word count is not asked for. A negative count is clamped to 0 before
        // it reaches the ring.
        if (const std::optional<int> goal = store.folderGoal(node.path()))
            look.goal = WritingGoalProgress(std::max(0, store.wordCountOfFolder(node.path())), *goal);
        return look;
    }
    const TovelNote &note = *node.noteValue();
    look.title = noteTitle(note);
    look.symbol = noteSymbol(note);
    look.titleColor = selected ? selectedInk() : SystemColors::label();
    look.iconColor = look.titleColor;
    // This returns before the goal is looked up, so a note shows either its reason or its ring,
    // not both.
    if (note.unreadableReason) {
        look.symbol = QStringLiteral("exclamationmark.triangle");
        look.detail = *note.unreadableReason;
        look.detailColor = selected ? selectedInk() : SystemColors::secondaryLabel();
        look.iconColor = look.detailColor;
        return look;
    }
    if (const std::optional<int> goal = WritingGoals::target(note.frontmatter))
        look.goal = WritingGoalProgress(std::max(0, store.wordCountOfNote(note.id())), *goal);
    return look;
}

Painter::Painter()
    : m_ring(std::make_unique<WritingGoalRing>(WritingGoalProgress(), ringSize, ZanthTheme::dividerColor(),
                                               SystemColors::controlAccent(), SystemColors::systemGreen()))
{
    // The ring sits in no layout and is not shown, so nothing else here would give it a size
    // before paint() renders it.
    m_ring->resize(m_ring->sizeHint());
}

// Defined here because the header only forward-declares WritingGoalRing, and unique_ptr needs the
// complete type to delete it.
Painter::~Painter() = default;

QRectF Painter::ringRect(const QRect &rect)
{
    // QRect::right() is left + width - 1, hence the + 1. For a row from x 0 with width 200, right
    // is 199 + 1 - 8 - 10 = 182 and the ring spans 170 to 182.
    const qreal right = rect.right() + 1 - chromePadding - ringTrailingPadding;
    return QRectF(right - ringSize, rect.center().y() + 0.5 - ringSize / 2, ringSize, ringSize);
}

void Painter::paint(QPainter &painter, const QRect &rect, const SidebarRowLook &look) const
{
    const qreal left = rect.left() + chromePadding;
    qreal right = rect.right() + 1 - chromePadding;
    const QRectF icon(left, rect.center().y() + 0.5 - iconSize / 2, iconSize, iconSize);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::named(look.symbol).paint(painter, icon, look.iconColor.resolved());

    if (look.goal) {
        // One ring widget serves all rows, so its progress has to be set before each render.
        m_ring->setProgress(*look.goal);
        const QRectF ring = ringRect(rect);
        // Drawn through an image: a widget rendered straight into another widget's painter lands
        // where the other widget sits in its window, not where the painter points.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        const QSize size = m_ring->size();
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage holds uninitialised pixels, and the render draws no window background over
        // them.
        image.fill(Qt::transparent);
        m_ring->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.drawImage(QPointF(ring.center().x() - size.width() / 2.0, ring.center().y() - size.height() / 2.0), image);
        // The title now ends before the ring: at width 200 its right limit moves from 192 to 170 -
        // 6 = 164.
        right = ring.left() - iconSpacing;
    }

    const QFont font = ZanthTheme::bodyFont().qfont();
    painter.setFont(font);
    painter.setPen(look.titleColor.resolved());
    const qreal textLeft = icon.right() + iconSpacing;
    const QRectF text(textLeft, rect.top(), std::max<qreal>(0, right - textLeft), rect.height());
    const QFontMetricsF metrics(font);
    const QString elided = metrics.elidedText(look.title, Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    if (look.detail.isEmpty())
        return;
    // The detail starts after the title as drawn, not as stored, and gets only the width left
    // over, down to 0 when the title fills the row.
    const qreal detailLeft = text.left() + metrics.horizontalAdvance(elided) + iconSpacing;
    const QRectF detail(detailLeft, rect.top(), std::max<qreal>(0, text.right() - detailLeft), rect.height());
    painter.setPen(look.detailColor.resolved());
    painter.drawText(detail, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(look.detail, Qt::ElideRight, detail.width()));
}

} // namespace SidebarRow
