/*
 * Builds the Explore pane and keeps its widgets in step with an ExploreModel. Store changes and
 * clicks on the controls go into the model, and its changed signal comes back through
 * modelChanged, which picks the refresh that fits: chips, controls, trace or just positions. The
 * model is made on the first show that finds a centre, so slots wired earlier test m_model first.
 * Layout steps run as one-shot scheduler tasks, at most one pending, with its id in m_stepTask.
 * Hover, focus and drag are remembered by note id, since a refresh may replace the chip widgets.
 */
#include "Tovel/Graph/ExploreView.h"

#include "Shared/Themes/Edge.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/EmptyStateView.h"
#include "Tovel/Graph/ExploreChip.h"
#include "Tovel/Graph/ExploreGeometry.h"
#include "Tovel/Graph/ExploreGroupChip.h"
#include "Tovel/Graph/ExploreWebArea.h"
#include "Tovel/Graph/GraphTextButton.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/SystemFonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

namespace {

QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal)
{
    return SystemFonts::font(size, weight).qfont();
}

QLabel *label(const QString &text, const QFont &font, std::function<Color()> role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Note titles end up in these labels; without this QLabel would guess the format and render a
    // title such as "<b>x</b>" as markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    bindForeground(l, std::move(role));
    return l;
}

// One line that ends in "…" when it does not fit, rather than being cut through a word.
class EllipsisLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // A plain QLabel asks for its whole text as minimum width; zero lets the layout squeeze it,
    // and paintEvent then shortens the text.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    // Shortens at paint time to the current width, so text() stays whole and a wider label shows
    // more without being set again.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

QLabel *ellipsisLabel(const QString &text, const QFont &font, std::function<Color()> role, QWidget *parent)
{
    auto *l = new EllipsisLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    bindForeground(l, std::move(role));
    return l;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    zanthDivider(line, Edge::top);
    return line;
}

// Folders past the eighth get no chip, but toggleGroup still counts them among the names it passes
// on.
constexpr int maxGroupChips = 8;
// Serves both as the label's maximum width and as the width refreshControls elides to; if the two
// differed, the title would be clipped or shortened too early.
constexpr int centreTitleWidth = 220;

} // namespace

// The scheduler is borrowed from the store's services and held by reference, so it must outlive
// this view: the destructor still cancels on it. The store itself sits in a QPointer and is tested
// before use.
ExploreView::ExploreView(VaultStore &store, QWidget *parent)
    : QWidget(parent), m_store(&store), m_scheduler(*store.services().scheduler)
{
    setFocusPolicy(Qt::ClickFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeControls());
    column->addWidget(divider(m_content));
    m_area = new ExploreWebArea(m_content);
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_area, 1);
    column->addWidget(divider(m_content));
    column->addWidget(makeCaptionBar());
    // Laid over the web area as its child without a layout, so the resize slot and refreshGraph
    // set its geometry by hand.
    m_empty = new EmptyStateView(QStringLiteral("point.3.connected.trianglepath.dotted"),
                                 QStringLiteral("Nothing joined to this note yet"),
                                 QStringLiteral("Link it to another note with [[wikilinks]] and it will show up here."), m_area);
    m_empty->hide();
    // Until there is a web to show, the pane is only its background.
    m_content->hide();

    // A resize may come before there is a model; start() then hands over the size the area has by
    // that time.
    connect(m_area, &ExploreWebArea::resized, this, [this](QSizeF size) {
        m_empty->setGeometry(m_area->rect());
        if (m_model)
            m_model->resize(size);
        placeWeb();
    });
    // Translations are measured from the press, so each is applied to the camera saved at the
    // first report. Reports of 5, 12 and 20 added to a moving camera would shift the web by 37
    // instead of 20.
    connect(m_area, &ExploreWebArea::panChanged, this, [this](QSizeF translation) {
        if (!m_model)
            return;
        if (!m_panStart)
            m_panStart = m_model->camera();
        m_model->panBy(translation, *m_panStart);
    });
    connect(m_area, &ExploreWebArea::panEnded, this, [this] { m_panStart.reset(); });
    // Works like the pan: the magnification is the total since the pinch began and is applied to
    // the camera saved at its first report.
    connect(m_area, &ExploreWebArea::pinchChanged, this, [this](qreal magnification) {
        if (!m_model)
            return;
        if (!m_zoomStart)
            m_zoomStart = m_model->camera();
        m_model->zoom(magnification, m_zoomStart);
    });
    connect(m_area, &ExploreWebArea::pinchEnded, this, [this] { m_zoomStart.reset(); });

    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        switch (prop) {
        case VaultStore::Prop::exploreCentreID:
        case VaultStore::Prop::notesGeneration:
            rebuild();
            break;
        case VaultStore::Prop::isExploring:
            updateStepping();
            break;
        default:
            break;
        }
    });
    // Turning reduced motion on cancels the pending step; turning it off resumes stepping if the
    // layout has not settled.
    connect(&SystemSettings::shared(), &SystemSettings::reduceMotionChanged, this, [this] { updateStepping(); });
}

ExploreView::~ExploreView()
{
    // A step may still be waiting in the scheduler, which does not belong to this view.
    m_scheduler.cancel(m_stepTask);
    // The chips outlive this part of the view; their focus and hover must no longer reach it.
    for (ExploreChip *c : std::as_const(m_chips))
        c->disconnect(this);
}

// Accepts null, so refreshGraph can pass on what take() returned. It does not touch m_chips or the
// remembered ids: because the chip is silenced here, the caller has to clear m_focusedID and
// m_draggingID itself.
void ExploreView::discard(ExploreChip *chip)
{
    if (!chip)
        return;
    // Quiet first, so that losing focus while hidden reports nothing; deleted later, since this
    // may run inside the chip's own click.
    chip->disconnect(this);
    chip->hide();
    chip->deleteLater();
}

bool ExploreView::reduceMotion() const { return SystemSettings::shared().reduceMotion(); }

// Hover wins over focus: with focus on A and the pointer over B, B is traced, and when the pointer
// leaves, the trace falls back to A.
std::optional<QString> ExploreView::tracedID() const
{
    if (m_model && m_model->hovered())
        return m_model->hovered();
    return m_focusedID;
}

QAbstractButton *ExploreView::depthButton(int depth) const { return depth == 1 ? m_depthOne : m_depthTwo; }

// Walks the graph's nodes because m_chips is a hash and has no order of its own. The list is empty
// before the model exists.
QList<ExploreChip *> ExploreView::chips() const
{
    QList<ExploreChip *> list;
    if (m_model)
        for (const NoteWebGraph::Node &node : m_model->graph().nodes)
            if (ExploreChip *c = m_chips.value(node.id))
                list.append(c);
    return list;
}

QWidget *ExploreView::makeControls()
{
    auto *bar = new QWidget(m_content);
    bar->setFixedHeight(36);
    bar->setFont(systemFont(11));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);

    auto *section = new QLabel(QStringLiteral("EXPLORE"), bar);
    zanthLabelStyle(section);
    row->addWidget(section);

    m_centreTitle = label(QString(), systemFont(12, QFont::DemiBold), &ZanthTheme::textPrimary, bar);
    m_centreTitle->setMaximumWidth(centreTitleWidth);
    m_centreTitle->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(m_centreTitle);

    auto *depth = new QWidget(bar);
    depth->setFixedWidth(130);
    depth->setAccessibleName(QStringLiteral("Depth"));
    depth->setToolTip(QStringLiteral("How far from the note to look"));
    auto *segments = new QHBoxLayout(depth);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // Exclusive by default, so one segment stays checked. The ids are the depths themselves and
    // arrive as the value in idClicked.
    auto *group = new QButtonGroup(depth);
    const auto segment = [&](const QString &text, int value) {
        auto *button = new QPushButton(text, depth);
        button->setCheckable(true);
        button->setFont(systemFont(11));
        button->setToolTip(depth->toolTip());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(button, value);
        segments->addWidget(button);
        return button;
    };
    m_depthOne = segment(QStringLiteral("1 step"), 1);
    m_depthTwo = segment(QStringLiteral("2 steps"), 2);
    // idClicked follows clicks and not setChecked, so refreshControls can set the segments without
    // starting another rebuild.
    connect(group, &QButtonGroup::idClicked, this, [this](int value) {
        if (!m_model)
            return;
        // Starts from a copy of the current options, so changing the depth keeps the folder filter
        // and the shared setting.
        NoteWebGraph::Options options = m_model->options();
        options.depth = value;
        setOptions(options);
    });
    row->addWidget(depth);

    m_shared = new QCheckBox(QStringLiteral("Linked together"), bar);
    m_shared->setFont(systemFont(11));
    m_shared->setToolTip(QStringLiteral("Join notes that other notes link to together, even when they do not link each other"));
    // Uses clicked and not toggled for the same reason as the depth segments: refreshControls sets
    // this box too.
    connect(m_shared, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_model)
            return;
        NoteWebGraph::Options options = m_model->options();
        options.includeShared = on;
        setOptions(options);
    });
    row->addWidget(m_shared);

    m_groupStrip = new QScrollArea(bar);
    m_groupStrip->setFrameShape(QFrame::NoFrame);
    m_groupStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_groupStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_groupStrip->setWidgetResizable(true);
    m_groupStrip->setMaximumWidth(260);
    m_groupStrip->setFixedHeight(24);
    m_groupStrip->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto *strip = new QWidget();
    m_groupRow = new QHBoxLayout(strip);
    m_groupRow->setContentsMargins(0, 0, 0, 0);
    m_groupRow->setSpacing(5);
    // Has to stay the last item: refreshGroupChips inserts its chips at index 0 and up, in front
    // of it, which keeps them packed at the leading edge.
    m_groupRow->addStretch(1);
    m_groupStrip->setWidget(strip);
    // The scroll area fills its widget by default; the strip shows the bar behind it.
    strip->setAutoFillBackground(false);
    m_groupStrip->hide();
    row->addWidget(m_groupStrip);

    row->addStretch(1);
    row->addSpacing(8);

    m_hidden = label(QString(), systemFont(10.5), &ZanthTheme::textSecondary, bar);
    m_hidden->hide();
    row->addWidget(m_hidden);

    m_zoomOut = GraphTextButton::symbol(QStringLiteral("minus.magnifyingglass"), 13, &ZanthTheme::textSecondary, bar);
    m_zoomOut->setToolTip(QStringLiteral("Zoom out"));
    m_zoomOut->setAccessibleName(QStringLiteral("Zoom out"));
    // The inverse of the factor for zooming in: 0.8 × 1.25 = 1, so one click on each button
    // cancels out.
    connect(m_zoomOut, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->zoom(0.8);
    });
    row->addWidget(m_zoomOut);

    m_zoomIn = GraphTextButton::symbol(QStringLiteral("plus.magnifyingglass"), 13, &ZanthTheme::textSecondary, bar);
    m_zoomIn->setToolTip(QStringLiteral("Zoom in"));
    m_zoomIn->setAccessibleName(QStringLiteral("Zoom in"));
    connect(m_zoomIn, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->zoom(1.25);
    });
    row->addWidget(m_zoomIn);

    m_fit = new GraphTextButton(QStringLiteral("Fit"), systemFont(11), &ZanthTheme::textPrimary, bar);
    m_fit->setToolTip(QStringLiteral("Frame the whole web"));
    connect(m_fit, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->fit();
    });
    row->addWidget(m_fit);

    m_open = new GraphTextButton(QStringLiteral("Open Note"), systemFont(11), &ZanthTheme::textPrimary, bar);
    m_open->setToolTip(QStringLiteral("Open the centre note and leave Explore"));
    // Takes the centre from the graph on screen, not from the store, whose exploreCentreID may be
    // unset when start() fell back to the selected note.
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        if (m_model && m_store)
            m_store->openFromExplore(m_model->graph().centre);
    });
    row->addWidget(m_open);

    m_close = GraphTextButton::symbol(QStringLiteral("xmark"), 11, &ZanthTheme::textSecondary, bar);
    m_close->setToolTip(QStringLiteral("Close Explore (Esc)"));
    m_close->setAccessibleName(QStringLiteral("Close Explore"));
    // Only tells the store. The pane does not hide itself here; the isExploring change comes back
    // through the store's signal and stops the stepping.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->setIsExploring(false);
    });
    row->addWidget(m_close);
    return bar;
}

QWidget *ExploreView::makeCaptionBar()
{
    auto *bar = new QWidget(m_content);
    bar->setFixedHeight(28);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    m_captionTitle = label(QString(), systemFont(11, QFont::DemiBold), &ZanthTheme::textPrimary, bar);
    m_captionTitle->hide();
    row->addWidget(m_captionTitle);
    m_captionText = ellipsisLabel(hintText, systemFont(11), &ZanthTheme::textSecondary, bar);
    // With its size hint ignored and a stretch of 1, the caption takes whatever width is left and
    // elides, so a long one cannot widen the pane.
    m_captionText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_captionText, 1);
    // The colour scales the alpha the theme colour already has rather than replacing it: 0.5 would
    // become 0.7 × 0.5 = 0.35.
    QLabel *note = ellipsisLabel(QStringLiteral("Layout is physics, not meaning. The zone graph is the one where position means something."),
                         systemFont(10.5),
                         [] { return ZanthTheme::textSecondary().withAlpha(0.7 * ZanthTheme::textSecondary().resolved().alphaF()); },
                         bar);
    row->addWidget(note);
    return bar;
}

void ExploreView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ZanthTheme::canvasBg().resolved());
}

// Each show tries start() again, so a pane first shown without a centre gets its web on a later
// show. Once the model exists, start() returns at once and a paused layout just resumes.
void ExploreView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
    updateStepping();
}

// The pane no longer counts as visible here, so updateStepping cancels the pending step.
void ExploreView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateStepping();
}

// Also receives keys that a focused child leaves unhandled, since Qt passes those up to the
// parent.
void ExploreView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_store)
            m_store->setIsExploring(false);
        // Accepted even if the store is gone, so Escape does not travel on to the widgets around
        // the pane.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Makes the model once; later changes of centre go through rebuild(). Without an explore centre or
// a selected note it leaves the pane blank.
void ExploreView::start()
{
    if (m_model || !m_store)
        return;
    const std::optional<QString> centre = m_store->exploreCentreID() ? m_store->exploreCentreID() : m_store->selectedNoteID();
    if (!centre)
        return;
    m_model = new ExploreModel(*centre, m_store->notesByID(), m_store->index(), reduceMotion(), NoteWebGraph::Options{}, this);
    connect(m_model, &ExploreModel::changed, this, &ExploreView::modelChanged);
    m_content->show();
    // The pane stands in for the editor: Escape should reach it without a click first.
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
    // The signal was connected after the model was built, so its first graph has to be fetched by
    // hand.
    refreshGraph();
    // Before the layout has run, the area may have no real size. The model is then not told one,
    // and the resized signal brings it later.
    if (m_area->width() > 1 && m_area->height() > 1)
        m_model->resize(QSizeF(m_area->size()));
    placeWeb();
}

// If the store no longer names a centre, the last web stays as it is.
void ExploreView::rebuild()
{
    if (!m_model || !m_store || !m_store->exploreCentreID())
        return;
    m_model->rebuild(*m_store->exploreCentreID(), m_store->notesByID(), m_store->index());
}

// Needs a model; both kinds of caller test for it. The options go in before the rebuild so that
// the new graph is made with them, and the closing refresh sets the controls even if rebuild()
// returned early.
void ExploreView::setOptions(const NoteWebGraph::Options &options)
{
    m_model->setOptions(options);
    rebuild();
    refreshControls();
}

void ExploreView::modelChanged(ExploreModel::Prop prop)
{
    switch (prop) {
    case ExploreModel::Prop::graph:
        refreshGraph();
        break;
    case ExploreModel::Prop::hovered:
        applyTrace(true);
        break;
    case ExploreModel::Prop::options:
        refreshControls();
        break;
    // A layout change may have woken a resting layout, so stepping is checked before the shared
    // placing code runs.
    case ExploreModel::Prop::layout:
        updateStepping();
        [[fallthrough]];
    case ExploreModel::Prop::camera:
    case ExploreModel::Prop::frame:
    case ExploreModel::Prop::size:
        // pass() picks the flag up as soon as the step returns.
        if (m_inStep)
            m_placeAfterStep = true;
        else
            placeWeb();
        break;
    case ExploreModel::Prop::cameraIsManual:
        break;
    }
}

// Matches the chips to the graph's nodes; needs a model. Chips are taken out of m_chips as their
// nodes are met, so whatever remains there belongs to notes that left. With chips A, B, C and new
// nodes A, C, D, the chips A and C are taken, D is made and B is discarded. If the centre also
// moved from A to C, both of those are made anew, since their centre role differs.
void ExploreView::refreshGraph()
{
    const NoteWebGraph &graph = m_model->graph();
    refreshControls();
    m_empty->setGeometry(m_area->rect());
    m_empty->setVisible(graph.isEmpty());

    // Chips of notes that stay keep their widget, and with it hover and focus.
    QHash<QString, ExploreChip *> kept;
    // For an empty graph nothing is taken, so the loop further down discards all the old chips.
    if (!graph.isEmpty()) {
        for (const NoteWebGraph::Node &node : graph.nodes) {
            const bool isCentre = node.id == graph.centre;
            ExploreChip *existing = m_chips.take(node.id);
            if (existing && existing->node() == node && existing->isCentre() == isCentre) {
                kept.insert(node.id, existing);
                continue;
            }
            // The discarded chip can no longer report losing focus, and tracedID would go on
            // naming it.
            if (existing && m_focusedID == node.id)
                m_focusedID.reset();
            discard(existing);
            auto *chip = new ExploreChip(node, isCentre, m_area);
            // Copied for the slots, because node refers into a graph that a later rebuild may
            // replace.
            const QString id = node.id;
            // Leaving clears the hover only while it is still this note's. If the pointer moves
            // from A to B and B reports first, A's late report must not wipe B out.
            connect(chip, &ExploreChip::hoverChanged, this, [this, id](bool on) {
                if (!m_model)
                    return;
                if (on)
                    m_model->setHovered(id);
                else if (m_model->hovered() == id)
                    m_model->setHovered(std::nullopt);
            });
            connect(chip, &ExploreChip::focusChanged, this, [this, id](bool on) { setFocused(id, on); });
            connect(chip, &QAbstractButton::clicked, this, [this, id] { chipClicked(id); });
            connect(chip, &ExploreChip::openRequested, this, [this, id] {
                if (m_store)
                    m_store->openFromExplore(id);
            });
            connect(chip, &ExploreChip::centreRequested, this, [this, id] {
                if (m_store)
                    m_store->exploreRecentre(id);
            });
            // The first move starts the drag, with m_draggingID as the mark that it has begun;
            // later moves only pass on the position.
            connect(chip, &ExploreChip::dragMoved, this, [this, id](QPointF at) {
                if (!m_model)
                    return;
                if (!m_draggingID) {
                    m_draggingID = id;
                    m_model->beginDrag(id, at);
                }
                m_model->drag(id, at);
            });
            connect(chip, &ExploreChip::dragEnded, this, [this] {
                if (m_model && m_draggingID)
                    m_model->endDrag(*m_draggingID);
                m_draggingID.reset();
            });
            kept.insert(node.id, chip);
        }
    }
    // Ids of notes that left are forgotten, so neither the trace nor dragEnded refers to a node
    // outside the graph.
    for (ExploreChip *gone : std::as_const(m_chips)) {
        if (m_focusedID == gone->node().id)
            m_focusedID.reset();
        if (m_draggingID == gone->node().id)
            m_draggingID.reset();
        discard(gone);
    }
    // Has to come before the captions, the placing and the trace, which look chips up in this map.
    m_chips = kept;
    // Later nodes lie over earlier ones.
    for (const NoteWebGraph::Node &node : graph.nodes)
        if (ExploreChip *c = m_chips.value(node.id)) {
            // Kept chips are given theirs again too: a node can be unchanged while the reason it
            // is in the web is not.
            c->setCaption(m_model->caption(node.id));
            c->raise();
        }
    placeWeb();
    applyTrace(false);
}

void ExploreView::refreshControls()
{
    if (!m_model)
        return;
    const NoteWebGraph &graph = m_model->graph();
    const NoteWebGraph::Options &options = m_model->options();
    if (const NoteWebGraph::Node *centre = graph.node(graph.centre)) {
        // QLabel would clip a long title, so it is elided here to the label's maximum width.
        m_centreTitle->setText(m_centreTitle->fontMetrics().elidedText(centre->title, Qt::ElideRight, centreTitleWidth));
        m_centreTitle->setToolTip(QString());
        m_centreTitle->show();
    } else {
        m_centreTitle->clear();
        m_centreTitle->hide();
    }
    // In an exclusive group Qt ignores unchecking the checked button; checking the other one is
    // what switches them. Going from depth 1 to 2, this line has no effect and the next one
    // changes both.
    m_depthOne->setChecked(options.depth < 2);
    m_depthTwo->setChecked(options.depth >= 2);
    m_shared->setChecked(options.includeShared);
    if (const std::optional<QString> hidden = ExploreGeometry::hiddenText(graph.hiddenCount)) {
        m_hidden->setText(*hidden);
        m_hidden->setToolTip(QStringLiteral("The web shows the ") + QString::number(options.limit) +
                             QStringLiteral(" most closely joined notes"));
        m_hidden->show();
    } else {
        m_hidden->hide();
    }
    refreshGroupChips();
}

// Makes the chips anew each time, because a chip gets its on state through its constructor and has
// no setter for it. Needs a model.
void ExploreView::refreshGroupChips()
{
    const NoteWebGraph &graph = m_model->graph();
    const std::optional<QSet<QString>> &filter = m_model->options().groups;
    // Deleted later: this may run inside a click on one of the chips.
    for (ExploreGroupChip *chip : std::as_const(m_groupChips)) {
        // Taken out of the row at once: a chip awaiting deletion would otherwise still occupy an
        // index and push the new ones out of place.
        m_groupRow->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_groupChips.clear();
    // With fewer than two folders there is nothing to filter.
    if (graph.groups.size() < 2) {
        m_groupStrip->hide();
        return;
    }
    QWidget *strip = m_groupStrip->widget();
    for (qsizetype i = 0; i < graph.groups.size() && i < maxGroupChips; ++i) {
        const NoteWebGraph::Group &group = graph.groups.at(i);
        // No filter means all folders are shown, while an empty set turns each chip off.
        const bool on = !filter || filter->contains(group.name);
        auto *chip = new ExploreGroupChip(group.name, group.count, on, strip);
        const QString name = group.name;
        connect(chip, &QAbstractButton::clicked, this, [this, name] { toggleGroup(name); });
        m_groupRow->insertWidget(int(i), chip);
        // A child made after its parent is on screen starts out hidden.
        chip->show();
        m_groupChips.append(chip);
    }
    m_groupStrip->show();
}

void ExploreView::toggleGroup(const QString &name)
{
    if (!m_model)
        return;
    // An absent filter names no folders, so toggledGroups is given the full list to work from,
    // including folders without a chip.
    QStringList all;
    for (const NoteWebGraph::Group &group : m_model->graph().groups)
        all.append(group.name);
    NoteWebGraph::Options options = m_model->options();
    options.groups = ExploreGeometry::toggledGroups(options.groups, all, name);
    setOptions(options);
}

// Moves the chips and recolours the edges from the model's present state. It creates no widgets,
// so it can run for each step, pan or zoom.
void ExploreView::placeWeb()
{
    if (!m_model)
        return;
    const NoteWebGraph &graph = m_model->graph();
    const std::optional<QString> traced = tracedID();
    const qreal scale = m_model->camera().scale;
    // Before the area has a width, a huge one stands in, so that chips are not styled for a width
    // of zero.
    const qreal areaWidth = m_area->width() > 0 ? m_area->width() : 1e9;
    for (const NoteWebGraph::Node &node : graph.nodes) {
        ExploreChip *c = m_chips.value(node.id);
        if (!c)
            continue;
        c->setChipStyle(ExploreGeometry::chipStyle(c->isCentre(), graph.nodes.size(), scale), areaWidth);
        const std::optional<QPointF> at = m_model->point(node.id);
        // A node without a position is hidden rather than left where it last stood.
        c->setVisible(bool(at));
        if (at)
            c->placeCentre(*at);
    }

    QList<ExploreWebArea::Stroke> strokes;
    if (!graph.isEmpty()) {
        const QColor accent = ZanthTheme::tovelAccent().resolved();
        const QColor secondary = ZanthTheme::textSecondary().resolved();
        for (const NoteWebGraph::Edge &edge : graph.edges) {
            const std::optional<QPointF> a = m_model->point(edge.a);
            const std::optional<QPointF> b = m_model->point(edge.b);
            if (!a || !b)
                continue;
            // Edges at the traced note turn full accent and the rest fade to a fifth. With opaque
            // theme colours, an untouched direct link gets 0.45 × 0.2 = 0.09 and an untouched
            // shared one 0.2; without a trace they have 0.45 and 1. This yields few distinct
            // opacities, which matters because ExploreWebArea paints one layer for each.
            const bool touched = traced && edge.touches(*traced);
            const qreal alpha = !traced || touched ? 1.0 : 0.2;
            const bool shared = edge.kind == NoteWebGraph::EdgeKind::shared;
            QColor color = touched || !shared ? accent : secondary;
            qreal opacity = touched || shared ? 1.0 : 0.45;
            color.setAlphaF(color.alphaF() * opacity * alpha);
            // Dash lengths are given in view units; the area converts them to pen widths.
            strokes.append({QLineF(*a, *b), color, ExploreGeometry::edgeWidth(edge.weight(), touched),
                            shared ? QList<qreal>{4, 4} : QList<qreal>{}});
        }
    }
    m_area->setStrokes(strokes);
}

// Compares with the trace applied last, so a repeated call for the same note does not animate. No
// trace leaves around empty, which brings the chips back to full opacity.
void ExploreView::applyTrace(bool animate)
{
    if (!m_model)
        return;
    const std::optional<QString> traced = tracedID();
    const bool changed = traced != m_traced;
    m_traced = traced;
    const std::optional<QSet<QString>> around =
        traced ? std::optional<QSet<QString>>(m_model->neighbours(*traced)) : std::nullopt;
    const int duration = animate && changed && !reduceMotion() ? ExploreChip::dimDurationMs : 0;
    for (ExploreChip *c : std::as_const(m_chips)) {
        // The traced note gets no exception here: it stays bright only if neighbours() includes
        // it.
        const qreal target = around && !around->contains(c->node().id) ? ExploreChip::dimmedOpacity : 1.0;
        // A chip already heading for this value is left alone, so a call with duration 0 does not
        // cut into its running fade.
        if (!qFuzzyCompare(c->targetOpacity(), target))
            c->setTargetOpacity(target, duration);
    }
    // Edge colours depend on the trace as well, so the strokes are made again.
    placeWeb();
    refreshCaption();
}

// Falls back to the hint when nothing is traced, and also when the traced id has no node in the
// graph.
void ExploreView::refreshCaption()
{
    const std::optional<QString> traced = tracedID();
    const NoteWebGraph::Node *node = m_model && traced ? m_model->graph().node(*traced) : nullptr;
    if (node) {
        m_captionTitle->setText(node->title);
        m_captionTitle->show();
        m_captionText->setText(m_model->caption(*traced));
    } else {
        m_captionTitle->hide();
        m_captionText->setText(hintText);
    }
}

// A loss of focus clears the id only if it is still this chip's, so a late report cannot undo a
// newer focus.
void ExploreView::setFocused(const QString &id, bool focused)
{
    if (focused)
        m_focusedID = id;
    else if (m_focusedID == id)
        m_focusedID.reset();
    applyTrace(true);
}

void ExploreView::chipClicked(const QString &id)
{
    if (!m_model || !m_store)
        return;
    // If the store answers at once with a new centre, rebuild() and refreshGraph() run inside this
    // click and may discard the very chip that was clicked.
    if (id == m_model->graph().centre)
        m_store->openFromExplore(id);
    else
        m_store->exploreRecentre(id);
}

// Starts or stops the chain of passes to suit the present state. Repeated calls do no harm: a
// pending task is kept, and none is left when a condition fails.
void ExploreView::updateStepping()
{
    const bool run = m_model && isVisible() && m_store && m_store->isExploring() && !reduceMotion() &&
                     !m_model->layout().isSettled();
    if (!run) {
        m_scheduler.cancel(m_stepTask);
        m_stepTask = 0;
        return;
    }
    // A pass is already waiting; a second one would start a parallel chain and double the speed.
    if (m_stepTask != 0)
        return;
    QPointer<ExploreView> self(this);
    // The first pass runs on the next turn, never inside the change that woke the layout.
    m_stepTask = m_scheduler.schedule(0, [self] {
        if (self)
            self->pass();
    });
}

// Runs one layout step and keeps the chain going. The conditions are tested again because they may
// have changed since the task was scheduled.
void ExploreView::pass()
{
    // This task is spent; its id must not be taken for a pending one.
    m_stepTask = 0;
    if (!m_model || !isVisible() || !m_store || !m_store->isExploring() || reduceMotion() || m_model->layout().isSettled())
        return;
    QPointer<ExploreView> self(this);
    // Scheduled before the step on purpose: the step reports a layout change, which calls
    // updateStepping, and with no task pending that would add a pass with no delay. It also makes
    // the 16 ms count from the start of the step.
    m_stepTask = m_scheduler.schedule(stepMs, [self] {
        if (self)
            self->pass();
    });
    m_inStep = true;
    m_model->step();
    m_inStep = false;
    // Reads and clears the flag in one go, so the next step starts without it.
    if (std::exchange(m_placeAfterStep, false))
        placeWeb();
    // The step that brings the layout to rest leaves no wait behind.
    if (m_model->layout().isSettled()) {
        m_scheduler.cancel(m_stepTask);
        m_stepTask = 0;
    }
}
