/*
 * Shows the notes around one note as drifting chips joined by curved links, with a few suggested
 * links below. rebuild() fetches the graph from a memo, lays it out for the area's size and reuses
 * the chips that still fit. It ends in applyHighlight(), which sets opacities and the footer and
 * calls placeChips() to move the chips and hand their links to the area. Between rebuilds frame()
 * advances m_time and calls placeChips() directly. While the store says the graph is hidden,
 * rebuild() only marks the panel stale, and the isGraphShown signal makes up for it.
 */
#include "Tovel/Graph/GraphPanelView.h"
#include "Tovel/Graph/GraphPainting.h"

#include "Shared/Themes/Edge.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthMotion.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/EmptyStateView.h"
#include "Tovel/Graph/GraphPanelChip.h"
#include "Tovel/Graph/GraphTextButton.h"
#include "Tovel/Graph/SuggestionRow.h"
#include "Tovel/Panels/TovelPanelSectionTitle.h"
#include "TovelCore/Markdown/LinkSuggestionDismissals.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/SystemFonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The last graph built, with the note and generations it was built from. There is one entry for
// the whole process, so panels on different notes replace each other's.
struct Memo {
    QString key;
    LocalGraph graph;
};

std::optional<Memo> &memo()
{
    static std::optional<Memo> entry;
    return entry;
}

// Counts real builds, not calls to graph(), so it shows whether the memo is doing its work.
qint64 &buildCounter()
{
    static qint64 builds = 0;
    return builds;
}

QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal)
{
    return SystemFonts::font(size, weight).qfont();
}

QLabel *label(const QString &text, const QFont &font, std::function<Color()> role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Plain text keeps QLabel from reading a text that looks like markup as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    bindForeground(l, std::move(role));
    return l;
}

const QString defaultFooter = QStringLiteral("Zones inferred from folders, links and headings");

} // namespace

// ---- Graph area ----

GraphPanelArea::GraphPanelArea(QWidget *parent) : QWidget(parent) {}

namespace {

// The curve leaves and arrives vertically for parents and children, and horizontally for the side
// columns. From (200, 150) to a parent at (96, 39), d is -49.95 and the control points are (200,
// 100.05) and (96, 88.95).
QPainterPath linkPath(const GraphPanelArea::Link &link)
{
    const QPointF a = link.from;
    const QPointF b = link.to;
    QPainterPath path(a);
    if (link.zone == PlacedGraph::Zone::parent || link.zone == PlacedGraph::Zone::child) {
        const qreal d = 0.45 * (b.y() - a.y());
        path.cubicTo(QPointF(a.x(), a.y() + d), QPointF(b.x(), b.y() - d), b);
    } else {
        const qreal d = 0.45 * (b.x() - a.x());
        path.cubicTo(QPointF(a.x() + d, a.y()), QPointF(b.x() - d, b.y()), b);
    }
    return path;
}

// Where a link's pixels may fall: its curve lies within its control points.
QRect linkArea(const GraphPanelArea::Link &link)
{
    // Half the stroke plus 2 points for smoothed edges: a highlighted link of weight 4 is 3.75
    // wide and reaches 3.875. A wider pen in paintEvent must be counted here too, or drifting
    // links leave traces behind.
    const qreal reach = GraphPanelGeometry::linkWidth(link.weight, link.state == GraphPanelArea::EdgeState::highlighted) / 2 + 2;
    // toAlignedRect rounds outwards, so pixels that are partly covered are included.
    return linkPath(link).controlPointRect().adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

} // namespace

void GraphPanelArea::setLinks(QList<Link> links)
{
    // Most frames of the drift move nothing by a whole pixel: those draw nothing again. A frame
    // that moves a few chips draws again only where their links were and are.
    if (links == m_links)
        return;
    QRegion changed;
    // With a different count the old and new links cannot be paired by index, so the whole area is
    // redrawn.
    if (links.size() != m_links.size()) {
        changed = rect();
    } else {
        // Pairing by index works because placeChips() lists links in node order. If a different
        // neighbour takes an index, the pair differs and both places are redrawn.
        for (qsizetype i = 0; i < links.size(); ++i)
            if (!(links[i] == m_links[i]))
                changed += linkArea(m_links[i]).united(linkArea(links[i]));
    }
    m_links = std::move(links);
    update(changed);
}

void GraphPanelArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGraphDotGrid(painter, size());

    const QColor accent = ZanthTheme::tovelAccent().resolved();
    const QColor divider = ZanthTheme::dividerColor().resolved();
    const QRegion dirty = event->region();
    for (const Link &link : m_links) {
        // The drift redraws small areas many times a second: links outside them are not stroked.
        if (!dirty.intersects(linkArea(link)))
            continue;
        const QPointF a = link.from;
        const QPointF b = link.to;
        const QPainterPath path = linkPath(link);
        const bool highlighted = link.state == EdgeState::highlighted;
        // From the centre's corner of the path's bounds to the opposite one.
        const QRectF bounds = path.boundingRect();
        // For a neighbour up and to the left of the centre this is (1, 1), so the gradient starts
        // at the bottom right corner, where the centre lies, and ends at the top left.
        const QPointF startUnit(b.x() < a.x() ? 1 : 0, b.y() < a.y() ? 1 : 0);
        const auto at = [&](const QPointF &unit) {
            return QPointF(bounds.left() + unit.x() * bounds.width(), bounds.top() + unit.y() * bounds.height());
        };
        QLinearGradient gradient(at(startUnit), at(QPointF(1 - startUnit.x(), 1 - startUnit.y())));
        QColor start = accent;
        start.setAlphaF(accent.alphaF() * (highlighted ? 1 : 0.4));
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, highlighted ? accent : divider);
        QPen pen(QBrush(gradient), GraphPanelGeometry::linkWidth(link.weight, highlighted), Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        pen.setMiterLimit(10);
        // The painter keeps its opacity from one link to the next, so it is set for each,
        // including those at full strength.
        painter.setOpacity(link.state == EdgeState::dimmed ? 0.35 : 1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

// ---- Panel ----

GraphPanelView::GraphPanelView(VaultStore &store, const TovelNote &note, QWidget *parent)
    : QWidget(parent), m_store(&store), m_scheduler(*store.services().scheduler), m_note(note)
{
    setAutoFillBackground(false);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(makeHeader());
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    m_column->addWidget(divider);
    zanthDivider(divider, Edge::top);

    auto *areaBox = new QWidget(this);
    auto *areaLayout = new QVBoxLayout(areaBox);
    areaLayout->setContentsMargins(areaInset, areaInset, areaInset, areaInset);
    m_area = new GraphPanelArea(areaBox);
    areaLayout->addWidget(m_area);
    m_column->addWidget(areaBox, 1);
    // The empty state and the captions are children of the area without a layout; rebuild() gives
    // them their places.
    m_empty = new EmptyStateView(QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("No constellations yet"),
                                 QStringLiteral("Link two notes with [[wikilinks]] and watch the sky fill in."), m_area);
    m_empty->hide();
    // The order must match the anchors in rebuild(), which are paired with these captions by
    // index.
    const QStringList captionTexts = {QStringLiteral("PARENTS"), QStringLiteral("CHILDREN"), QStringLiteral("SIBLINGS"),
                                      QStringLiteral("RELATED")};
    QFont captionFont = systemFont(9, QFont::Medium);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    for (const QString &text : captionTexts) {
        QLabel *caption = label(text, captionFont, [] { return ZanthTheme::textSecondary().withAlpha(0.55 * ZanthTheme::textSecondary().resolved().alphaF()); }, m_area);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        caption->adjustSize();
        m_captions.append(caption);
    }
    // The layout depends on the area's size, not the panel's, so its resizes are watched. The
    // first one also replaces a layout made before the area had its real size.
    m_area->installEventFilter(this);

    // The footer must stay the last item: refreshSuggestions() inserts its section just before the
    // last one.
    m_column->addWidget(makeFooter());

    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        using Prop = VaultStore::Prop;
        switch (prop) {
        case Prop::notes:
        case Prop::notesByID:
        case Prop::notesGeneration:
            // A board's own save moves no note and no link: what it links is taken in with the
            // index built after it.
            if (m_store && m_store->boardSaveBeingAnnounced())
                break;
            rebuild();
            refreshSuggestions();
            break;
        case Prop::index:
            rebuild();
            refreshSuggestions();
            break;
        case Prop::isGraphShown:
            // A rebuild skipped while the graph was hidden is done now, before the clock starts to
            // move the chips.
            if (m_stale)
                rebuild();
            updateClock();
            refreshSuggestions();
            break;
        case Prop::mentionsRevision:
        case Prop::vault:
            // These two leave the graph as it is and affect the suggestions alone.
            refreshSuggestions();
            break;
        default:
            break;
        }
    });
    connect(&store.defaults(), &Preferences::changed, this, [this](const QString &key) {
        if (key == zoneHintsKey)
            rebuild();
    });
    connect(&SystemSettings::shared(), &SystemSettings::reduceMotionChanged, this, [this] {
        updateClock();
        // When motion has just been reduced the drift becomes zero, and this puts the chips back
        // at their places. updateClock() does so itself only if the clock had been running.
        placeChips();
    });
    rebuild();
    refreshSuggestions();
}

GraphPanelView::~GraphPanelView() { m_scheduler.cancel(m_frameTask); }

qint64 GraphPanelView::graphBuilds() { return buildCounter(); }

// The next graph() builds again even for an unchanged key. References obtained from graph()
// earlier are no longer valid after this.
void GraphPanelView::forgetGraph() { memo().reset(); }

const TovelNote &GraphPanelView::centreNote() const
{
    // The store's copy is the newest (a save changes the body the suggestions are judged by).
    if (m_store) {
        const auto found = m_store->notesByID().constFind(m_note.id());
        if (found != m_store->notesByID().constEnd())
            return *found;
    }
    return m_note;
}

// The reference points into the shared memo, so it holds only until a call with another key
// replaces the entry. Use it at once and do not store it.
const LocalGraph &GraphPanelView::graph()
{
    // The index generation is part of the key: a save raises the note generation before the new
    // index is installed, and a graph built in between would miss the link just written.
    const QString key = m_note.id() + QLatin1Char('#') + QString::number(m_store ? m_store->notesGeneration() : 0) +
                        QLatin1Char('#') + QString::number(m_store ? m_store->indexGeneration() : 0);
    std::optional<Memo> &entry = memo();
    if (!entry || entry->key != key) {
        ++buildCounter();
        // Without a store the graph is empty and lays out as a lone centre.
        LocalGraph built = m_store ? LocalGraph::build(centreNote(), m_store->notes(), m_store->index(), m_store->defaults())
                                   : LocalGraph{};
        entry = Memo{key, std::move(built)};
    }
    return entry->graph;
}

bool GraphPanelView::showZoneHints() const
{
    // Hints are on until the user turns them off: an unset preference counts as true, and so does
    // a missing store.
    return !m_store || m_store->defaults().boolValue(zoneHintsKey).value_or(true);
}

bool GraphPanelView::reduceMotion() const { return SystemSettings::shared().reduceMotion(); }

QWidget *GraphPanelView::makeHeader()
{
    auto *header = new QWidget(this);
    header->setFixedHeight(38);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    QLabel *title = label(QStringLiteral("Local Graph"), systemFont(13, QFont::DemiBold), &ZanthTheme::textPrimary, header);
    title->setAccessibleName(QStringLiteral("Local Graph"));
    row->addWidget(title, 0, Qt::AlignBaseline);
    row->addStretch(1);
    m_count = label(QString(), systemFont(11), &ZanthTheme::textSecondary, header);
    row->addWidget(m_count, 0, Qt::AlignBaseline);
    return header;
}

QWidget *GraphPanelView::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(6);
    m_footerCaption = label(defaultFooter, systemFont(10.5), &ZanthTheme::textSecondary, footer);
    // The caption's own width is ignored, so a long note title in it cannot force the panel wider;
    // it gets what the button leaves.
    m_footerCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_footerCaption, 1);
    m_hintsButton = new GraphTextButton(QString(), systemFont(10.5), &SystemColors::controlAccent, footer);
    connect(m_hintsButton, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->defaults().setValue(zoneHintsKey, !showZoneHints());
        rebuild();
    });
    row->addWidget(m_hintsButton);
    zanthDivider(footer, Edge::top);
    return footer;
}

// Follows the order of the placed nodes, centre first, because the hash that holds the chips has
// no useful order.
QList<GraphPanelChip *> GraphPanelView::chips() const
{
    QList<GraphPanelChip *> list;
    if (m_placed)
        for (const PlacedGraph::Node &node : m_placed->nodes)
            if (GraphPanelChip *c = m_chips.value(node.id))
                list.append(c);
    return list;
}

void GraphPanelView::rebuild()
{
    // A hidden panel stays in the window to slide open, but works out nothing until it is shown:
    // the neighbourhood of every note the user passes by would otherwise be built for no one.
    m_stale = m_store && !m_store->isGraphShown();
    if (m_stale)
        return;
    const LocalGraph &g = graph();
    m_count->setText(GraphPanelGeometry::nearbyCount(g));
    const bool hints = showZoneHints();
    m_hintsButton->setText(hints ? QStringLiteral("Hide zone hints") : QStringLiteral("Show zone hints"));
    m_hintsButton->updateGeometry();
    m_hintsButton->adjustSize();

    const QSizeF size = m_area->size();
    m_placed = PlacedGraph(g, size);
    // The centre is always among the nodes, so a single node means there are no neighbours.
    const bool lonely = m_placed->nodes.size() <= 1;
    m_empty->setGeometry(m_area->rect());
    m_empty->setVisible(lonely);

    // Zone captions at their anchors.
    const qreal w = size.width();
    const qreal h = size.height();
    // Same order as the captions: parents, children, siblings, related. The side columns use the
    // fractions of ZoneLayout.
    const QPointF anchors[] = {{w / 2, 12}, {w / 2, h - 12}, {0.17 * w, 12}, {0.83 * w, 12}};
    for (int i = 0; i < m_captions.size(); ++i) {
        QLabel *caption = m_captions.at(i);
        caption->setVisible(hints && !lonely);
        caption->move(QPoint(int(std::lround(anchors[i].x() - caption->width() / 2.0)),
                             int(std::lround(anchors[i].y() - caption->height() / 2.0))));
    }

    // "More" pills.
    qDeleteAll(m_pills);
    m_pills.clear();
    if (!lonely) {
        // With hints shown a pill moves aside to clear its caption. The related pill moves left
        // instead of right, away from the panel's edge: at width 400 the siblings' pill is centred
        // at 120 and the related one at 280.
        const qreal o = hints ? 52 : 0;
        struct Pill {
            int count;
            std::optional<VaultStore::InspectorTab> tab;
            QString noun;
            QPointF centre;
        };
        const Pill pills[] = {
            {g.parentsMore, VaultStore::InspectorTab::backlinks, QStringLiteral("parents"), {w / 2 + o, 12}},
            {g.childrenMore, VaultStore::InspectorTab::outgoing, QStringLiteral("children"), {w / 2 + o, h - 12}},
            {g.siblingsMore, std::nullopt, QStringLiteral("notes in this folder"), {0.17 * w + o, 12}},
            {g.relatedMore, VaultStore::InspectorTab::backlinks, QStringLiteral("related notes"), {0.83 * w - o, 12}},
        };
        const QFont pillFont = systemFont(9.5, QFont::Medium);
        for (const Pill &pill : pills) {
            if (pill.count < 1)
                continue;
            const QString text = QStringLiteral("+") + QString::number(pill.count) + QStringLiteral(" more");
            const QString told = QString::number(pill.count) + QStringLiteral(" more ") + pill.noun;
            QWidget *widget;
            // A zone with no inspector tab of its own gets a plain label, as there is no list for
            // a click to open.
            if (pill.tab) {
                auto *button = new GraphTextButton(text, pillFont, &SystemColors::controlAccent, m_area);
                // Copied for the click handler, since the pill array ends with this call.
                const VaultStore::InspectorTab tab = *pill.tab;
                connect(button, &QAbstractButton::clicked, this, [this, tab] {
                    if (m_store)
                        m_store->showInspector(tab);
                });
                button->setToolTip(told + QStringLiteral(". Open the list."));
                button->setAccessibleName(told + QStringLiteral(". Open the list"));
                widget = button;
            } else {
                QLabel *plain = label(text, pillFont, &SystemColors::controlAccent, m_area);
                plain->setToolTip(told);
                plain->setAccessibleName(told);
                widget = plain;
            }
            widget->adjustSize();
            widget->move(QPoint(int(std::lround(pill.centre.x() - widget->width() / 2.0)),
                                int(std::lround(pill.centre.y() - widget->height() / 2.0))));
            widget->show();
            m_pills.append(widget);
        }
    }

    // Chips: those still in the graph keep their widget (and their hover and focus).
    QHash<QString, GraphPanelChip *> kept;
    // Chips fade in only when others were there before, so the first build appears at once. This
    // must be read before the loop, which empties m_chips.
    const bool fade = !reduceMotion() && !m_chips.isEmpty();
    for (const PlacedGraph::Node &node : m_placed->nodes) {
        // Taking each chip out means that whatever is left in m_chips after the loop belongs to
        // notes no longer in the graph.
        GraphPanelChip *existing = m_chips.take(node.id);
        PlacedGraph::Node unplaced = node;
        if (existing) {
            // The old position is copied in so that the comparison covers everything but the
            // position. A resize alone therefore keeps each chip, while a changed title or weight
            // replaces it.
            unplaced.position = existing->node().position;
            if (existing->node() == unplaced) {
                kept.insert(node.id, existing);
                continue;
            }
            delete existing;
        }
        // A chip is built without its position; placeChips() reads the real one from m_placed.
        unplaced.position = QPointF();
        auto *chip = new GraphPanelChip(unplaced, m_area);
        // The handlers keep their own copy of the id, because the node goes away when m_placed is
        // next replaced.
        const QString id = node.id;
        if (!chip->isCentre()) {
            connect(chip, &GraphPanelChip::hoverChanged, this, [this, id](bool on) { setHovered(id, on); });
            connect(chip, &GraphPanelChip::focusChanged, this, [this, id](bool on) { setFocused(id, on); });
            connect(chip, &QAbstractButton::clicked, this, [this, id] {
                if (m_store)
                    m_store->setSelectedNoteID(id);
            });
        }
        if (fade) {
            // The first call drops the opacity to 0 at once and the second fades up from there.
            // The motion constant is in seconds, hence the factor 1000.
            chip->setTargetOpacity(0, 0);
            chip->setTargetOpacity(1, int(ZanthTheme::Motion::base * 1000));
        }
        chip->show();
        kept.insert(node.id, chip);
    }
    for (GraphPanelChip *gone : std::as_const(m_chips)) {
        // The hover and focus are remembered as ids, so they would go on naming a note that has no
        // chip.
        if (m_hovered == gone->node().id)
            m_hovered.reset();
        if (m_focusedID == gone->node().id)
            m_focusedID.reset();
        delete gone;
    }
    m_chips = kept;
    // The centre lies under every neighbour; later chips over earlier ones.
    for (const PlacedGraph::Node &node : m_placed->nodes)
        if (GraphPanelChip *c = m_chips.value(node.id))
            c->raise();
    // Raised last, so a chip that drifts under a pill does not cover it or take its clicks.
    for (QWidget *pill : std::as_const(m_pills))
        pill->raise();
    // This also puts new chips in their places, as applyHighlight() ends in placeChips().
    applyHighlight(false);
}

void GraphPanelView::placeChips()
{
    // Nothing is placed yet if the panel has been hidden since it was made.
    if (!m_placed)
        return;
    const bool reduce = reduceMotion();
    const std::optional<QString> highlighted = highlightedID();
    // The centre drifts by at most 1 point and the neighbours by at most 2, each along its own
    // direction.
    QPointF centre =
        m_placed->centerPosition + GraphPanelGeometry::drift(m_placed->activeID, 1, m_time, reduce);
    // A chip sits on whole pixels; its links end where it is drawn, so they stay attached to it and
    // change only when it moves.
    if (GraphPanelChip *c = m_chips.value(m_placed->activeID)) {
        c->placeCentre(centre);
        centre = c->placedCentre();
    }
    QList<GraphPanelArea::Link> links;
    for (const PlacedGraph::Node &node : m_placed->nodes) {
        if (node.isActive)
            continue;
        QPointF at = node.position + GraphPanelGeometry::drift(node.id, 2, m_time, reduce);
        if (GraphPanelChip *c = m_chips.value(node.id)) {
            c->placeCentre(at);
            at = c->placedCentre();
        }
        // A link's state is worked out here on each pass, so a change of highlight needs a call
        // even when no chip moves.
        const auto state = !highlighted ? GraphPanelArea::EdgeState::plain
                           : *highlighted == node.id ? GraphPanelArea::EdgeState::highlighted
                                                     : GraphPanelArea::EdgeState::dimmed;
        links.append({centre, at, node.zone, node.weight, state});
    }
    m_area->setLinks(links);
}

void GraphPanelView::applyHighlight(bool animate)
{
    const std::optional<QString> highlighted = highlightedID();
    const int duration = animate && !reduceMotion() ? GraphPanelChip::dimDurationMs : 0;
    for (GraphPanelChip *c : std::as_const(m_chips)) {
        // Without a highlight each chip is full. With one, the centre and the highlighted note
        // stay full and the rest go to 0.45.
        const bool full = !highlighted || c->isCentre() || c->node().id == *highlighted;
        // The target is compared, not the current opacity, so a fade already heading there, such
        // as a new chip's fade-in, is not cut short.
        if (!qFuzzyCompare(c->targetOpacity(), full ? 1.0 : 0.45))
            c->setTargetOpacity(full ? 1 : 0.45, duration);
    }
    m_footerCaption->setText(GraphPanelGeometry::traceCaption(graph(), highlighted).value_or(defaultFooter));
    placeChips();
}

void GraphPanelView::setHovered(const QString &id, bool hovering)
{
    // The highlight is compared before and after, because a change of hover need not change which
    // note is highlighted; then nothing is animated again.
    const std::optional<QString> before = highlightedID();
    // Leaving clears the hover only if it is still this chip's, so a late leave cannot undo the
    // enter of the next chip.
    if (hovering)
        m_hovered = id;
    else if (m_hovered == id)
        m_hovered.reset();
    if (highlightedID() != before)
        applyHighlight(true);
}

void GraphPanelView::setFocused(const QString &id, bool focused)
{
    const std::optional<QString> before = highlightedID();
    // As with the hover, a chip that loses focus clears only its own id.
    if (focused)
        m_focusedID = id;
    else if (m_focusedID == id)
        m_focusedID.reset();
    if (highlightedID() != before)
        applyHighlight(true);
}

void GraphPanelView::refreshSuggestions()
{
    // Deleted later: this may run inside a click on one of the section's own buttons.
    if (m_suggestions) {
        // The section leaves the layout and is hidden now, so the old and new ones are never shown
        // together while the deletion waits.
        m_column->removeWidget(m_suggestions);
        m_suggestions->hide();
        m_suggestions->deleteLater();
        m_suggestions = nullptr;
    }
    // The old section is already gone by here; the isGraphShown handler calls this again when the
    // graph is shown.
    if (!m_store || !m_store->isGraphShown())
        return;
    // A copy, because the link buttons' handlers keep it after this call. They link with the note
    // as it was when the row was made.
    const TovelNote centre = centreNote();
    const QList<TovelNote> suggested = m_store->suggestedLinks(centre);
    if (suggested.isEmpty())
        return;
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(12, 7, 12, 7);
    column->setSpacing(4);
    column->addWidget(new TovelPanelSectionTitle(QStringLiteral("Mentions without a link"), std::nullopt, section));
    // At most three rows are shown: five suggestions give three rows and "+2 more in the
    // inspector".
    for (qsizetype i = 0; i < suggested.size() && i < 3; ++i) {
        const TovelNote mentioner = suggested.at(i);
        auto *row = new SuggestionRow(mentioner.title(), centre.title(), section);
        connect(row->linkButton(), &QAbstractButton::clicked, this, [this, mentioner, centre] {
            if (m_store)
                m_store->link(mentioner, centre);
        });
        connect(row->dismissButton(), &QAbstractButton::clicked, this, [this, mentioner] { dismiss(mentioner); });
        column->addWidget(row);
    }
    if (suggested.size() > 3)
        column->addWidget(label(QStringLiteral("+") + QString::number(suggested.size() - 3) +
                                    QStringLiteral(" more in the inspector"),
                                systemFont(10), &ZanthTheme::textSecondary, section));
    zanthDivider(section, Edge::top);
    m_suggestions = section;
    // The footer is last, so its index puts the section just above it: with header, divider, area
    // and footer the count is 4 and the section goes in at 3.
    m_column->insertWidget(m_column->count() - 1, section);
    section->show();
}

void GraphPanelView::dismiss(const TovelNote &mentioner)
{
    if (!m_store)
        return;
    const QString vaultKey = m_store->vault() ? m_store->vault()->rootUrl() : QString();
    LinkSuggestionDismissals(vaultKey, &m_store->defaults()).dismiss(mentioner.id(), m_note.id());
    // The row is not removed here; the section is made anew when the store announces the changed
    // mentionsRevision.
    m_store->raiseMentionsRevision();
}

void GraphPanelView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The widget already counts as visible inside its show event, and no longer does inside its
    // hide event, so updateClock() can rely on isVisible() in both.
    updateClock();
}

void GraphPanelView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateClock();
}

bool GraphPanelView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        rebuild();
    // The resize is only observed; passing it on lets the area handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void GraphPanelView::updateClock()
{
    // All four must hold for the chips to drift. Whatever changes one of them must call
    // updateClock(), or the clock keeps its old state.
    const bool run = isVisible() && m_store && m_store->isGraphShown() && !reduceMotion();
    if (run) {
        // Zero means no frame is waiting. Calling frame() while one is would start a second chain
        // of frames beside the first.
        if (m_frameTask == 0)
            frame();
        return;
    }
    m_scheduler.cancel(m_frameTask);
    m_frameTask = 0;
    // Time 0 stands for rest, where drift() returns nothing, so the chips go back to their places.
    // A panel already at rest is left alone.
    if (m_time != 0) {
        m_time = 0;
        placeChips();
    }
}

void GraphPanelView::frame()
{
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // The time is absolute, not counted from when the panel was shown, so a chip's drift depends
    // on the clock and its id alone. Milliseconds become seconds.
    m_time = double(epoch.msecsTo(m_scheduler.clock().now())) / 1000.0;
    placeChips();
    QPointer<GraphPanelView> self(this);
    // Each frame schedules one successor after placing the chips, so at most one is waiting. The
    // guarded pointer makes a callback that outlives the panel do nothing.
    m_frameTask = m_scheduler.schedule(frameMs, [self] {
        if (self) {
            // Cleared first because this task has already fired; frame() then stores the id of the
            // next one.
            self->m_frameTask = 0;
            self->frame();
        }
    });
}
