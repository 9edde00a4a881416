#include "Tovel/Overlay/MoveNoteOverlay.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Overlay/OverlayKeys.h"
#include "Tovel/Overlay/OverlayPanelBackground.h"
#include "Tovel/Overlay/OverlayPanelSurface.h"
#include "Tovel/Overlay/OverlayRowList.h"
#include "Tovel/Overlay/SearchPalette.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

constexpr qreal rowInset = 6;        // outside the highlight, left and right
constexpr qreal labelPaddingH = 10;  // inside the highlight
constexpr qreal labelPaddingV = 8;
constexpr qreal iconWidth = 18;
constexpr qreal partSpacing = 10;
constexpr qreal highlightRadius = 8;

SearchPalette currentPalette()
{
    return SearchPalette(SearchPalette::tokens(overlayIsDark()));
}

Font titleFont()
{
    return Font::systemFont(13.5, QFont::Medium);
}

// The hairline under the field.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZanthTheme::dividerColor().resolved()); }
};

} // namespace

MoveNoteRow::MoveNoteRow(const QString &destination, QWidget *parent) : QAbstractButton(parent), m_destination(destination)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MoveNoteRow::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QString MoveNoteRow::title() const
{
    return m_destination.isEmpty() ? QStringLiteral("Top of Vault") : m_destination;
}

QRectF MoveNoteRow::titleRect() const
{
    const qreal left = rowInset + labelPaddingH + iconWidth + partSpacing;
    const qreal right = width() - rowInset - labelPaddingH;
    return QRectF(left, labelPaddingV, std::max<qreal>(0, right - left), height() - 2 * labelPaddingV);
}

QString MoveNoteRow::shownTitle() const
{
    return titleFont().metrics().elidedText(title(), Qt::ElideRight, titleRect().width());
}

QSize MoveNoteRow::sizeHint() const
{
    const qreal line = std::max(titleFont().defaultLineHeight(), Font::systemFont(14).defaultLineHeight());
    return QSize(int(MoveNoteOverlay::panelWidth), int(std::ceil(line + 2 * labelPaddingV)));
}

void MoveNoteRow::paintEvent(QPaintEvent *)
{
    const SearchPalette palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(rowInset, 0, -rowInset, 0);
    if (m_highlighted) {
        QPainterPath path;
        path.addRoundedRect(plate, highlightRadius, highlightRadius);
        painter.fillPath(path, palette.highlight.color());
    }
    const QColor iconColor = (m_highlighted ? palette.onHighlight : palette.secondary).color();
    const QColor titleColor = (m_highlighted ? palette.onHighlight : palette.primary).color();
    const QRectF icon(plate.left() + labelPaddingH, 0, iconWidth, height());
    const qreal iconSize = 14;
    SymbolIcon::named(m_destination.isEmpty() ? QStringLiteral("tray") : QStringLiteral("folder"))
        .paint(painter, QRectF(icon.center().x() - iconSize / 2, icon.center().y() - iconSize / 2, iconSize, iconSize), iconColor);
    painter.setFont(titleFont().qfont());
    painter.setPen(titleColor);
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
}

MoveNoteOverlay::MoveNoteOverlay(VaultStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *content = new QWidget;
    content->setFixedWidth(int(panelWidth));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_field = new QLineEdit(content);
    m_field->setPlaceholderText(QStringLiteral("Move to folder"));
    m_field->setFrame(false);
    m_field->setFont(Font::systemFont(16).qfont());
    m_field->setFixedHeight(52);
    m_field->setTextMargins(14, 0, 14, 0);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    column->addWidget(m_field);
    column->addWidget(new Divider(content));

    m_empty = new QLabel(content);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setFont(Font::systemFont(12).qfont());
    m_empty->setContentsMargins(14, 14, 14, 14);
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_empty);

    const OverlayRowList rows = makeOverlayRowList(content);
    m_scroll = rows.scroll;
    m_list = rows.list;
    m_listLayout = rows.rows;
    column->addWidget(m_scroll);

    m_surface = new OverlayPanelSurface(content, cornerRadius, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_surface, 0, Qt::AlignHCenter);
    setAttribute(Qt::WA_TranslucentBackground);

    m_keys = new OverlayKeys(
        this, [this] { m_store.setOverlay(VaultStore::Overlay::none); }, [this] { moveHighlight(-1); },
        [this] { moveHighlight(1); });
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_highlightedIndex = 0;
        refresh();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { commit(std::nullopt); });
    connect(&m_store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        switch (prop) {
        case VaultStore::Prop::selectedNoteID:
        case VaultStore::Prop::notesByID:
        case VaultStore::Prop::vaultFolderPaths:
        case VaultStore::Prop::treeNodes: scheduleRefresh(); break;
        default: break;
        }
    });
    applyColours();
    refresh();
}

QStringList MoveNoteOverlay::filtered(const QStringList &destinations, const QString &query)
{
    if (query.isEmpty())
        return destinations;
    QStringList kept;
    for (const QString &destination : destinations) {
        const QString label = destination.isEmpty() ? QStringLiteral("top of vault") : destination;
        if (label.contains(query, Qt::CaseInsensitive))
            kept.append(destination);
    }
    return kept;
}

std::optional<TovelNote> MoveNoteOverlay::note() const
{
    return m_store.selectedNote();
}

QStringList MoveNoteOverlay::destinations() const
{
    const std::optional<TovelNote> selected = note();
    if (!selected)
        return {};
    return filtered(m_store.moveDestinations(*selected), query());
}

QString MoveNoteOverlay::query() const
{
    return m_field->text();
}

void MoveNoteOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // At once: the keys typed right after the shortcut are already queued for the window.
    m_field->setFocus(Qt::OtherFocusReason);
}

void MoveNoteOverlay::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}

void MoveNoteOverlay::applyColours()
{
    const SearchPalette palette = currentPalette();
    QPalette field = m_field->palette();
    field.setColor(QPalette::Base, Qt::transparent);
    field.setColor(QPalette::Text, palette.primary.color());
    field.setColor(QPalette::Highlight, palette.accentText.color());
    field.setColor(QPalette::HighlightedText, palette.onHighlight.color());
    field.setColor(QPalette::PlaceholderText, palette.secondary.color());
    m_field->setPalette(field);
    QPalette empty = m_empty->palette();
    empty.setColor(QPalette::WindowText, palette.secondary.color());
    m_empty->setPalette(empty);
}

void MoveNoteOverlay::commit(std::optional<QString> destination)
{
    const std::optional<TovelNote> selected = note();
    if (!selected)
        return;
    QString target;
    if (destination) {
        target = *destination;
    } else {
        const QStringList list = destinations();
        if (m_highlightedIndex < 0 || m_highlightedIndex >= list.size())
            return;
        target = list.at(m_highlightedIndex);
    }
    m_store.moveNote(*selected, target, false);
    m_store.setOverlay(VaultStore::Overlay::none);
}

void MoveNoteOverlay::moveHighlight(int step)
{
    const qsizetype count = destinations().size();
    int index = 0;
    if (count > 0) {
        const int next = m_highlightedIndex + step;
        if (next < 0)
            index = int(count - 1);
        else if (next < count)
            index = next;
    }
    setHighlightedIndex(index);
}

void MoveNoteOverlay::setHighlightedIndex(int index)
{
    m_highlightedIndex = index;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setHighlighted(i == index);
}

void MoveNoteOverlay::scheduleRefresh()
{
    // Coalesced and deferred: the store changes while a row's click is still being handled.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void MoveNoteOverlay::refresh()
{
    const QStringList list = destinations();
    for (MoveNoteRow *row : std::as_const(m_rows)) {
        m_listLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (int i = 0; i < list.size(); ++i) {
        auto *row = new MoveNoteRow(list.at(i), m_list);
        row->setHighlighted(i == m_highlightedIndex);
        connect(row, &QAbstractButton::clicked, this, [this, destination = list.at(i)] { commit(destination); });
        m_listLayout->insertWidget(i, row);
        m_rows.append(row);
    }
    const bool empty = list.isEmpty();
    m_empty->setText(note() ? QStringLiteral("No folder matches.") : QStringLiteral("No note is selected."));
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    if (!empty) {
        m_listLayout->activate();
        const int wanted = m_list->sizeHint().height();
        m_scroll->setFixedHeight(std::min(wanted, listMaximumHeight));
    }
    if (QWidget *content = m_surface->content(); content->layout()) {
        content->layout()->activate();
        content->adjustSize();
    }
    m_surface->adjustSize();
    adjustSize();
}
