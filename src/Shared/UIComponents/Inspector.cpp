/*
 * Builds the parts of an inspector column: a shadowed card, plates of rows, labels that shrink to
 * fit, collapsible sections and a side panel that can fold away. The expanded and shown states
 * belong to the owner and are reached through bindings: a header click writes the binding, and the
 * accordion then reads it back to decide what to build or remove. Motions change width or height
 * limits rather than geometry, so the layouts around them follow.
 */
#include "Shared/UIComponents/Inspector.h"
#include "Shared/UIComponents/ToolbarButtons.h"
#include "Shared/UIComponents/ToolbarComposerAnchor.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthMotion.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVariantAnimation>

#include <cmath>

namespace InspectorCardMetrics {
Color fill() { return Color(QColor(251, 251, 252), QColor(40, 40, 42)); }
Color ring() { return Color(QColor(0, 0, 0, int(std::lround(0.08 * 255))), QColor(255, 255, 255, int(std::lround(0.1 * 255)))); }
} // namespace InspectorCardMetrics

namespace {

QColor primaryAt(qreal opacity)
{
    QColor color = SystemColors::label().resolved();
    // The opacity multiplies the colour's own alpha: a label colour of alpha 0.8 asked for at 0.5
    // comes out at 0.4.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// The card's face: the filled shape with its hairline, and the composer anchor behind the content.
class CardSurface : public QWidget {
public:
    explicit CardSurface(QWidget *parent) : QWidget(parent) {}
    ToolbarComposerAnchor *anchor = nullptr;

    void setContent(QWidget *content)
    {
        // The content may be null; then nothing is watched or clipped. The filter is needed
        // because the layout can move or resize the content while the surface keeps its size.
        m_content = content;
        if (content)
            content->installEventFilter(this);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        if (anchor)
            anchor->setGeometry(rect());
        clipContent();
        QWidget::resizeEvent(event);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            clipContent();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = InspectorCardMetrics::cornerRadius;
        // The pen straddles its path, so an inset of half its width, 0.25, keeps the 0.5 line
        // within the edge. The radius drops from 12 to 11.75 to stay concentric with the filled
        // corner.
        const qreal half = InspectorCardMetrics::hairlineWidth / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(InspectorCardMetrics::fill().resolved());
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // The outline lies inside the shape.
        painter.setPen(QPen(InspectorCardMetrics::ring().resolved(), InspectorCardMetrics::hairlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius - half, radius - half);
    }

private:
    // Content that reaches the card's edge stops at its rounded corners.
    void clipContent()
    {
        if (!m_content)
            return;
        const qreal radius = InspectorCardMetrics::cornerRadius;
        QPainterPath shape;
        // A mask is in the content's own coordinates, so the outline is shifted back by the
        // content's position: content at y = 10 gets a shape starting at y = -10.
        shape.addRoundedRect(QRectF(rect()).translated(-m_content->pos()), radius, radius);
        m_content->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

    QPointer<QWidget> m_content;
};

// The clickable title row of an accordion. It paints nothing itself: two child labels show the
// chevron and the title, and they let mouse events through so that a press on them reaches the
// button.
class AccordionHeader : public QAbstractButton {
public:
    AccordionHeader(const QString &title, QWidget *parent) : QAbstractButton(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 8, 0, 8);
        chevron = new QLabel(this);
        chevron->setFixedWidth(12);
        chevron->setAlignment(Qt::AlignCenter);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *label = new QLabel(title, this);
        zanthLabelStyle(label);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron);
        row->addWidget(label);
        row->addStretch();
        setCursor(Qt::ArrowCursor);
    }
    // Draws the symbol into a 12-point pixmap at the screen's density: at a ratio of 2 it has 24
    // by 24 pixels. The 9-point symbol is centred with 1.5 points on each side. The colour is
    // resolved now and stays until the next call.
    void showChevron(const QString &symbol)
    {
        const qreal side = 9;
        QPixmap pixmap(QSize(12, 12) * devicePixelRatioF());
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::named(symbol).paint(painter, QRectF((12 - side) / 2, (12 - side) / 2, side, side),
                                        ZanthTheme::textSecondary().resolved());
        chevron->setPixmap(pixmap);
        chevronName = symbol;
    }
    QLabel *chevron;
    QString chevronName;

protected:
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

InspectorCard::InspectorCard(qreal scale, QWidget *content, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, int(std::lround(InspectorCardMetrics::topInset * scale)),
                              int(std::lround(InspectorCardMetrics::trailingInset * scale)),
                              int(std::lround(InspectorCardMetrics::bottomInset * scale)));
    auto *surface = new CardSurface(this);
    m_surface = surface;
    m_surface->setFixedWidth(int(std::lround(InspectorCardMetrics::cardWidth * scale)));
    m_surface->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_anchor = new ToolbarComposerAnchor(ToolbarComposerRegion::card, m_surface);
    surface->anchor = m_anchor;
    m_anchor->lower();
    auto *inner = new QVBoxLayout(m_surface);
    inner->setContentsMargins(0, 0, 0, 0);
    if (content)
        inner->addWidget(content);
    // addWidget has made the content a child of the surface by now, so its position is relative to
    // the surface, as clipContent expects.
    surface->setContent(content);
    inner->addStretch();
    // Qt's blur radius spreads about twice as far as the design's, so it is doubled here.
    auto *shadow = new QGraphicsDropShadowEffect(m_surface);
    shadow->setColor(QColor(0, 0, 0, int(std::lround(InspectorCardMetrics::shadowOpacity * 255))));
    shadow->setBlurRadius(InspectorCardMetrics::shadowRadius * 2);
    shadow->setOffset(0, InspectorCardMetrics::shadowY);
    m_surface->setGraphicsEffect(shadow);
    outer->addWidget(m_surface);
    setAccessibleName(QString());
}

InspectorGroupBox::InspectorGroupBox(const QList<QWidget *> &rows, QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(int(sidePadding), 0, int(sidePadding), 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (QWidget *row : rows)
        addRow(row);
}

// The list holds plain pointers and nothing takes a row out, so a row has to live as long as the
// box. The row is made to fill the width but keeps its own vertical policy.
void InspectorGroupBox::addRow(QWidget *row)
{
    m_rows.append(row);
    m_layout->addWidget(row);
    row->setSizePolicy(QSizePolicy::Expanding, row->sizePolicy().verticalPolicy());
    update();
}

QList<QRectF> InspectorGroupBox::separatorRects() const
{
    QList<QRectF> rects;
    for (int i = 0; i + 1 < m_rows.size(); ++i) {
        // QRect::bottom() is top + height - 1, hence the 1. A 34-high row at the top ends at 34
        // and has its hairline from 33.5 to 34, within the row's own last half point.
        const qreal y = m_rows[i]->geometry().bottom() + 1;
        rects.append(QRectF(sidePadding, y - InspectorCardMetrics::hairlineWidth, width() - 2 * sidePadding, InspectorCardMetrics::hairlineWidth));
    }
    return rects;
}

void InspectorGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(primaryAt(0.035));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setBrush(primaryAt(0.08));
    for (const QRectF &line : separatorRects())
        painter.drawRect(line);
}

ShrinkingLabel::ShrinkingLabel(const QString &text, qreal pointSize, qreal smallestPointSize, QWidget *parent)
    : QWidget(parent), m_text(text), m_pointSize(pointSize), m_smallest(smallestPointSize)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

qreal ShrinkingLabel::shownPointSize() const
{
    const qreal full = Font::systemFont(m_pointSize).width(m_text);
    if (full <= width() || full <= 0)
        return m_pointSize;
    // Width grows about in proportion to the size; hinting can spoil that, so step down from the
    // estimate until the text fits or the floor is reached.
    qreal size = std::floor(m_pointSize * width() / full * 4) / 4;
    // The estimate lies on a quarter-point grid: 13-point text measuring 100 in a width of 90
    // gives 11.7, floored to 11.5.
    while (size > m_smallest && Font::systemFont(size).width(m_text) > width())
        size -= 0.25;
    // An estimate below the floor skips the loop, so the floor is applied here; shownText() then
    // elides what still does not fit.
    return std::max(m_smallest, size);
}

QString ShrinkingLabel::shownText() const
{
    const Font font = Font::systemFont(shownPointSize());
    return font.metrics().elidedText(m_text, Qt::ElideRight, width());
}

// Asks for the room the text needs at full size. Rounding up matters: a text 80.3 wide given 80
// would fail the fit test and shrink.
QSize ShrinkingLabel::sizeHint() const
{
    const Font font = Font::systemFont(m_pointSize);
    return QSize(int(std::ceil(font.width(m_text))), int(std::ceil(font.defaultLineHeight())));
}

// A zero minimum width lets a layout squeeze the label, which is what makes it shrink. The height
// stays that of the full size, so it does not change with the text.
QSize ShrinkingLabel::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void ShrinkingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(Font::systemFont(shownPointSize()).qfont());
    painter.setPen(SystemColors::label().resolved());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

InspectorRow::InspectorRow(const QString &label, QWidget *control, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_label = new ShrinkingLabel(label, labelPointSize, smallestLabelPointSize, this);
    row->addWidget(m_label, 1);
    row->addSpacing(8);
    if (control)
        row->addWidget(control, 0, Qt::AlignVCenter);
    setMinimumHeight(int(InspectorCardMetrics::rowHeight));
}

InspectorAccordion::InspectorAccordion(const QString &title, ToolbarBinding<bool> isExpanded, std::function<QWidget *()> content,
                                       QWidget *parent)
    : QWidget(parent), m_isExpanded(std::move(isExpanded)), m_makeContent(std::move(content))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(12, 0, 12, 0);
    m_header = new AccordionHeader(title, this);
    m_layout->addWidget(m_header);
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        // A missing getter counts as collapsed. If the setter makes the owner call updateView() at
        // once, the content already matches when apply(true) runs, and no animation plays.
        if (m_isExpanded.set)
            m_isExpanded.set(!(m_isExpanded.get && m_isExpanded.get()));
        apply(true);
    });
    zanthDivider(this, Edge::bottom);
    // Comes last, as apply() needs the header and the layout.
    updateView();
}

QString InspectorAccordion::chevronSymbol() const
{
    return static_cast<AccordionHeader *>(m_header)->chevronName;
}

void InspectorAccordion::updateView()
{
    apply(false);
}

// Stopping an animation midway does not emit finished, so the callback given to animateHeight()
// does not run and its work is done here: leaving content is deleted, and unfolding content loses
// its height limit. With nothing in flight this has no effect.
void InspectorAccordion::settleMotion()
{
    if (m_motion)
        m_motion->stop();
    delete m_motion;
    delete m_leaving;
    if (m_content)
        m_content->setMaximumHeight(QWIDGETSIZE_MAX);
}

// Brings the content in line with the binding. When they already agree just the chevron is
// redrawn, so repeated calls neither rebuild the content nor restart a motion.
void InspectorAccordion::apply(bool animated)
{
    const bool expanded = m_isExpanded.get && m_isExpanded.get();
    static_cast<AccordionHeader *>(m_header)->showChevron(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    if (expanded && !m_content && m_makeContent) {
        // A fold still running is finished first, so the old holder is gone before the new one
        // joins the layout.
        settleMotion();
        auto *holder = new QWidget(this);
        auto *stack = new QVBoxLayout(holder);
        stack->setSpacing(8);
        stack->setContentsMargins(0, 4, 0, 8);
        // The factory may return null; the empty holder still counts as the content, so the next
        // collapse has something to remove.
        if (QWidget *made = m_makeContent())
            stack->addWidget(made);
        m_content = holder;
        m_layout->addWidget(holder);
        // The limit is lifted at the end, or content that grows later would stay cut at its first
        // height.
        if (animated)
            animateHeight(holder, 0, holder->sizeHint().height(), [holder] { holder->setMaximumHeight(QWIDGETSIZE_MAX); });
    } else if (!expanded && m_content) {
        // Settling lifts the limit but does not resize the holder at once, so height() below is
        // the height reached: an unfolding stopped at 40 of 120 folds back from 40.
        settleMotion();
        // Removed, not hidden: the content is made afresh on the next expansion. While it folds
        // away it is no longer the accordion's content.
        QWidget *leaving = m_content;
        m_content = nullptr;
        if (!animated) {
            delete leaving;
            return;
        }
        // Remembered so that settleMotion() can delete it if the section is expanded again before
        // the fold ends.
        m_leaving = leaving;
        animateHeight(leaving, leaving->height(), 0, [leaving] { delete leaving; });
    }
}

void InspectorAccordion::animateHeight(QWidget *holder, int from, int to, std::function<void()> done)
{
    holder->setMaximumHeight(from);
    auto *motion = new QVariantAnimation(this);
    // The accordion moves the same whatever the Reduce Motion setting.
    Animation::easeInOut(ZanthTheme::accordionDuration).applyTo(*motion);
    motion->setStartValue(from);
    motion->setEndValue(to);
    QPointer<QWidget> target(holder);
    connect(motion, &QVariantAnimation::valueChanged, holder, [target](const QVariant &value) {
        if (target)
            target->setMaximumHeight(value.toInt());
    });
    // The receiver is the accordion, not the holder, because done may delete the holder. The
    // guarded pointer skips done when the holder is already gone.
    connect(motion, &QVariantAnimation::finished, this, [target, done = std::move(done)] {
        if (target)
            done();
    });
    m_motion = motion;
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

InspectorPanel::InspectorPanel(ToolbarBinding<bool> showInspector, QWidget *content, QWidget *parent)
    : QWidget(parent), m_showInspector(std::move(showInspector))
{
    setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    m_title = new QLabel(QStringLiteral("INSPECTOR"), bar);
    zanthLabelStyle(m_title);
    barRow->addWidget(m_title);
    barRow->addStretch();
    m_hide = new TbHoverButton(QStringLiteral("sidebar.trailing"), QStringLiteral("Hide Inspector"), false, [this] {
        // The binding is written first, so an owner that hides the panel in response leaves
        // foldAway() nothing to do.
        if (m_showInspector.set)
            m_showInspector.set(false);
        foldAway();
    }, bar);
    barRow->addWidget(m_hide);
    column->addWidget(bar);

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    bindForeground(divider, &ZanthTheme::dividerColor);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, ZanthTheme::dividerColor().resolved());
    divider->setPalette(palette);
    column->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *stack = new QVBoxLayout(body);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    if (content)
        stack->addWidget(content);
    stack->addStretch();
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns this property on. With it off, the background from
    // paintEvent() shows through.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    zanthDivider(this, Edge::leading);
}

void InspectorPanel::foldAway()
{
    // A hidden panel has nothing to fold, and a second click during the motion must not start
    // another.
    if (!isVisible() || m_motion)
        return;
    auto *motion = new QVariantAnimation(this);
    ZanthTheme::panelMotion().applyTo(*motion);
    motion->setStartValue(width());
    motion->setEndValue(0);
    connect(motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // setFixedWidth() pinned the minimum too, and that would hold the panel open at 250.
        setMinimumWidth(0);
        setMaximumWidth(value.toInt());
    });
    connect(motion, &QVariantAnimation::finished, this, [this] {
        hide();
        // Restored once hidden, so the panel has its full width when it is shown again.
        setFixedWidth(panelWidth);
    });
    m_motion = motion;
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void InspectorPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZanthTheme::windowBg().resolved());
}
