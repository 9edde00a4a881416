/*
 * Runs the panel that moves the selected note to another folder. Destinations come from the store
 * into m_all, are narrowed by the field's text into the model, and the panel is then resized to
 * fit. Typing repeats only the narrowing; a relevant store change queues a full reread. Return and
 * clicks both end in commit(), which moves the note and then closes the overlay through the store.
 * The highlighted index lives here and is read by the list's delegate while painting.
 */
#include "Tovel/Overlay/MoveNoteOverlay.h"

#include "Tovel/Overlay/QueryFieldLimit.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Overlay/OverlayKeys.h"
#include "Tovel/Overlay/OverlayPanelBackground.h"
#include "Tovel/Overlay/OverlayPanelSurface.h"
#include "Tovel/Overlay/MoveNoteList.h"
#include "Tovel/Overlay/SearchPalette.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace {

SearchPalette currentPalette()
{
    return SearchPalette(SearchPalette::tokens(overlayIsDark()));
}

// The hairline under the field.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    // The colour is resolved at each paint, so a repaint is enough to follow a theme change.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZanthTheme::dividerColor().resolved()); }
};

} // namespace

MoveNoteOverlay::MoveNoteOverlay(VaultStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *content = new QWidget;
    content->setFixedWidth(int(panelWidth));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_field = new QLineEdit(content);
    new QueryFieldLimit(m_field);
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

    m_model = new MoveDestinationModel(this);
    m_list = new MoveNoteListView(content);
    m_list->setModel(m_model);
    // The delegate reads the index through this callback at paint time, so it holds no copy that
    // could go stale.
    m_list->setItemDelegate(new MoveNoteRowDelegate([this] { return m_highlightedIndex; }, m_list));
    // A click passes the row's own path, so it does not depend on where the highlight stands.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        commit(index.data(MoveDestinationModel::destinationRole).toString());
    });
    column->addWidget(m_list);

    m_surface = new OverlayPanelSurface(content, cornerRadius, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_surface, 0, Qt::AlignHCenter);
    setAttribute(Qt::WA_TranslucentBackground);

    m_keys = new OverlayKeys(
        this, [this] { m_store.setOverlay(VaultStore::Overlay::none); }, [this] { moveHighlight(-1); },
        [this] { moveHighlight(1); });
    // The highlight returns to the first row before narrowing, since the old index may lie past
    // the end of the new list: index 7 means nothing once two rows are left.
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_highlightedIndex = 0;
        applyQuery();
    });
    // No value means the highlighted row. An empty string could not say that, because it is the
    // path of the top of the vault.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { commit(std::nullopt); });
    // These properties can alter the selected note or the folders it may go to; other store
    // changes leave the list alone.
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
    // Comes last because it fills the model and resizes the list and surface, which must all exist
    // by then.
    refresh();
}

QStringList MoveNoteOverlay::filtered(const QStringList &destinations, const QString &query)
{
    // The query is used as typed, spaces included. For example "va" keeps both the top level,
    // through its label, and "Private/Tax".
    if (query.isEmpty())
        return destinations;
    QStringList kept;
    for (const QString &destination : destinations) {
        // The same words as the title the row shows, so that what is read can be typed; a change
        // to one needs the other.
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

const QStringList &MoveNoteOverlay::destinations() const
{
    return m_model->destinations();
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
    // The new palettes go to the child widgets, not to this one, so applying them does not lead
    // back here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}

void MoveNoteOverlay::applyColours()
{
    const SearchPalette palette = currentPalette();
    // Starting from the widget's present palette leaves the roles not set below as they were.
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
    // The selection is read at this moment and kept as a copy, so changes the move makes in the
    // store do not touch it. Without a note nothing happens and the panel stays open.
    const std::optional<TovelNote> selected = note();
    if (!selected)
        return;
    QString target;
    if (destination) {
        target = *destination;
    } else {
        const QStringList &list = destinations();
        // Covers a query with no matches, and a highlight left past the end after a refresh
        // shortened the list.
        if (m_highlightedIndex < 0 || m_highlightedIndex >= list.size())
            return;
        target = list.at(m_highlightedIndex);
    }
    m_store.moveNote(*selected, target, false);
    m_store.setOverlay(VaultStore::Overlay::none);
}

// Steps wrap around: with five rows, up from 0 gives 4 and down from 4 gives 0. An empty list, or
// a step still past the end, gives 0.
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
    // The rows are drawn in the viewport, so that is the widget to repaint for the plate to move.
    m_list->viewport()->update();
}

void MoveNoteOverlay::scheduleRefresh()
{
    // Coalesced and deferred: the store changes while a row's click is still being handled.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // Passing this as the context drops the queued call if the panel is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so a change arriving during it can queue another.
            m_refreshQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void MoveNoteOverlay::refresh()
{
    const std::optional<TovelNote> selected = note();
    // No selected note gives an empty list, which makes applyQuery() show its message instead of
    // rows.
    m_all = selected ? m_store.moveDestinations(*selected) : QStringList();
    applyQuery();
}

void MoveNoteOverlay::applyQuery()
{
    m_model->setDestinations(filtered(m_all, query()));
    const bool empty = m_model->destinations().isEmpty();
    m_empty->setText(note() ? QStringLiteral("No folder matches.") : QStringLiteral("No note is selected."));
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    // The height is fixed anew after each narrowing, so the panel shrinks and grows with its
    // matches.
    if (!empty)
        m_list->setFixedHeight(m_list->fittingHeight(listMaximumHeight));
    // Sizes are settled from the inside out: content, then surface, then this widget. The layout
    // is activated first so the visibility and height just set count. A full list gives 52 + 1 +
    // 280 = 333 for the content.
    if (QWidget *content = m_surface->content(); content->layout()) {
        content->layout()->activate();
        content->adjustSize();
    }
    m_surface->adjustSize();
    adjustSize();
}
