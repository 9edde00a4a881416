/*
 * Draws a callout as a tinted card and animates the folding of its body. A click on the header
 * leads to `setExpanded`, which fixes the target state in `m_expanded` and runs an animation; each
 * of its steps passes through `applyProgress`. That method alone turns `m_progress` into the
 * height of the body frame and has the chevron redrawn. The header keeps no state, reading title,
 * kind and chevron angle from its owner.
 */
#include "CalloutBlockView.h"

#include "Shared/Themes/Animation.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ZanthMotion.h"
#include "TovelText/Font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

constexpr qreal headerSpacing = 9;
constexpr qreal symbolPointSize = 13;
constexpr qreal chevronPointSize = 10;

// Measuring and painting both take the font from here; if they differed, the wrapped title would
// not fit the height reserved for it.
Font titleFont()
{
    return Font::systemFont(13, QFont::DemiBold);
}

} // namespace

// The header row: symbol, title, and the chevron of a callout that folds. Wraps a long title.
class CalloutBlockView::Header : public QWidget {
public:
    explicit Header(CalloutBlockView *owner) : QWidget(owner), m_owner(owner)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The layout asks for a height at a given width only when the size policy says so too.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // The height of the wrapped title, but never less than one line or the symbol, so an empty
    // title still leaves a row. The measuring rectangle is so tall that only its width limits the
    // text.
    int heightForWidth(int width) const override
    {
        const QFontMetricsF metrics(titleFont().qfont());
        const qreal titleHeight = metrics.boundingRect(QRectF(0, 0, titleWidth(width), 1e6), Qt::TextWordWrap,
                                                       m_owner->m_callout.title).height();
        return int(std::ceil(std::max({titleHeight, metrics.height(), symbolPointSize})));
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    // A minimum width of 0 lets the card shrink in a narrow column, where the title wraps.
    QSize minimumSizeHint() const override { return {0, heightForWidth(200)}; }

    // Centred on the capitals of the first line, however many lines the title takes. With an
    // ascent of 12 and a cap height of 9 the centre is 7.5, and the 10 high square starts at 2.5.
    QRectF chevronRect() const
    {
        const QFontMetricsF metrics(titleFont().qfont());
        const qreal centre = metrics.ascent() - metrics.capHeight() / 2;
        return {width() - chevronPointSize, centre - chevronPointSize / 2, chevronPointSize, chevronPointSize};
    }

protected:
    // What symbol, gaps and chevron leave for the title: of 200, a callout that folds keeps 200 -
    // 13 - 9 - 19 = 159, another 178. It is at least 1, so the text rectangle never turns
    // negative.
    qreal titleWidth(qreal width) const
    {
        const qreal chevron = m_owner->isFoldable() ? headerSpacing + chevronPointSize : 0;
        return std::max<qreal>(1, width - symbolPointSize - headerSpacing - chevron);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_owner->m_callout.kind.tint().resolved();
        const Font font = titleFont();
        const QFontMetricsF metrics(font.qfont());
        // Symbol and chevron sit on the middle of the first line's capitals: the rows' shared
        // first baseline.
        const qreal centre = metrics.ascent() - metrics.capHeight() / 2;
        SymbolIcon::named(m_owner->m_callout.kind.symbol())
            .paint(painter, QRectF(0, centre - symbolPointSize / 2, symbolPointSize, symbolPointSize), tint);
        painter.setFont(font.qfont());
        painter.setPen(tint);
        const qreal titleLeft = symbolPointSize + headerSpacing;
        painter.drawText(QRectF(titleLeft, 0, titleWidth(width()), height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         m_owner->m_callout.title);
        if (m_owner->isFoldable()) {
            const QRectF chevron = chevronRect();
            QColor faded = tint;
            faded.setAlphaF(faded.alphaF() * 0.7);
            painter.save();
            // Moves the origin to the chevron's centre, so that it turns on the spot; its
            // rectangle is then given around (0, 0).
            painter.translate(chevron.center());
            painter.rotate(m_owner->chevronAngle());
            SymbolIcon::named(QStringLiteral("chevron.down"))
                .paint(painter, QRectF(-chevron.width() / 2, -chevron.height() / 2, chevron.width(), chevron.height()), faded);
            painter.restore();
        }
    }

    // The whole row takes the press, so that the release that clicks comes here.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    // Letting go outside the row cancels the click.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_owner->headerClicked();
    }

private:
    CalloutBlockView *m_owner;
};

CalloutBlockView::CalloutBlockView(MarkdownRenderer::Callout callout, BodyView bodyView, QWidget *parent)
    : QWidget(parent), m_callout(std::move(callout)), m_bodyView(std::move(bodyView))
{
    m_expanded = m_callout.openByDefault.value_or(true);
    // Matches the starting state, so nothing animates when the card first appears.
    m_progress = m_expanded ? 1 : 0;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(horizontalInset), int(verticalInset), int(horizontalInset), int(verticalInset));
    layout->setSpacing(0);
    m_header = new Header(this);
    layout->addWidget(m_header);
    // Without a body there is no frame at all, which is why later code checks `m_bodyFrame` for
    // null.
    if (hasBody()) {
        m_bodyFrame = new QWidget(this);
        auto *frameLayout = new QVBoxLayout(m_bodyFrame);
        // The gap under the header belongs to the frame, so it folds away together with the body.
        frameLayout->setContentsMargins(0, int(bodySpacing), 0, 0);
        frameLayout->setSpacing(0);
        layout->addWidget(m_bodyFrame);
        m_bodyFrame->setVisible(m_expanded);
        if (m_expanded)
            ensureBody();
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QWidget *CalloutBlockView::header() const
{
    return m_header;
}

// Makes the body's view on first need, so a callout that stays folded never pays for it. Once a
// view exists, further calls do nothing; if the factory gave null, the next unfolding asks it
// again.
void CalloutBlockView::ensureBody()
{
    if (m_body || !m_bodyFrame || !m_bodyView)
        return;
    m_body = m_bodyView(m_callout.body);
    if (m_body)
        m_bodyFrame->layout()->addWidget(m_body);
}

// Half way through the fold, a progress of 0.5 gives -45 degrees.
qreal CalloutBlockView::chevronAngle() const
{
    return -90 * (1 - m_progress);
}

void CalloutBlockView::headerClicked()
{
    if (isFoldable())
        setExpanded(!m_expanded);
}

// Does nothing when the state is already as asked or the callout can't fold, so `expandedChanged`
// is sent only for a real change.
void CalloutBlockView::setExpanded(bool expanded)
{
    if (expanded == m_expanded || !isFoldable())
        return;
    // Set before any progress is applied, because `applyProgress` reads it to tell the start of an
    // unfolding from the end of a folding.
    m_expanded = expanded;
    ensureBody();
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            applyProgress(value.toReal());
        });
    }
    // Stopped first and then started from the present progress, so a click in mid-fold turns the
    // movement round without a jump.
    m_animation->stop();
    const Animation fold = ZanthTheme::Motion::decoration(Animation::easeOut(foldDuration), SystemSettings::shared().reduceMotion());
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(expanded ? 1.0 : 0.0);
    fold.applyTo(*m_animation);
    // Without an animation no steps arrive, so the end state is applied directly.
    if (fold.isNone())
        applyProgress(expanded ? 1 : 0);
    else
        m_animation->start();
    // Sent as the fold begins; the body may still be moving when listeners hear of it.
    emit expandedChanged(expanded);
}

// Shows the body frame at a progress from 0 to 1. Values outside, as from an overshooting curve,
// are clamped.
void CalloutBlockView::applyProgress(qreal progress)
{
    m_progress = std::clamp<qreal>(progress, 0, 1);
    if (m_bodyFrame) {
        if (m_progress >= 1) {
            // Fully open, the height limit is lifted; a limit left from the animation would cut
            // off the body when a narrower card makes it taller.
            m_bodyFrame->setMaximumHeight(QWIDGETSIZE_MAX);
            m_bodyFrame->setVisible(true);
        } else if (m_progress <= 0 && !m_expanded) {
            // Hidden and not just 0 high, so the layout gives it no room. At progress 0 while
            // unfolding, the branch below applies instead.
            m_bodyFrame->setVisible(false);
        } else {
            // Unfolding or folding: the body shows as far as the fold has come.
            const int full = m_bodyFrame->hasHeightForWidth() ? m_bodyFrame->heightForWidth(width() - 2 * int(horizontalInset))
                                                               : m_bodyFrame->sizeHint().height();
            // A body 200 high at progress 0.25 shows its top 50.
            m_bodyFrame->setMaximumHeight(int(std::round(full * m_progress)));
            m_bodyFrame->setVisible(true);
        }
    }
    // Drops the cached sizes and tells the parent's layout that the height changed, so what lies
    // below the card moves along with the fold.
    layout()->invalidate();
    updateGeometry();
    update();
    // The header is a widget of its own and has to be repainted for the chevron's new angle.
    m_header->update();
}

bool CalloutBlockView::hasHeightForWidth() const
{
    return true;
}

// A hidden body takes no room in the layout, so a folded card is just the header and its margins.
int CalloutBlockView::heightForWidth(int width) const
{
    // Children without a height for width (a one-line label) give the layout none either.
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
}

void CalloutBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, m_callout.kind.fill().resolved());
    // The bar follows the card's rounded left corners and is square on its right.
    QPainterPath bar;
    bar.addRect(QRectF(0, 0, barWidth, height()));
    painter.fillPath(card.intersected(bar), m_callout.kind.tint().resolved());
}
