/*
 * Lays out and paints the undo card and runs its lifetime. The constructor builds the row of parts
 * once; applyContent() and applyColours() then fill in texts and colours, and can be repeated when
 * either changes. The first show starts the countdown on the scheduler, and its end calls the same
 * `onDismiss` as the close button. The card never removes itself: that is left to its callbacks'
 * owner. The shadow is not painted here, only the fill and the border.
 */
#include "Tovel/Overlay/UndoBannerView.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Overlay/PanelShadow.h"
#include "TovelText/Font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QColor accent()
{
    return SystemColors::controlAccent().resolved();
}

} // namespace

// The "xmark" in the secondary text colour, with nothing around it.
class UndoBannerView::CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(16, 16);
        setCursor(Qt::ArrowCursor);
        // Without focus, a click on the card does not take the keyboard from the widget the user
        // is typing in. The action button does the same.
        setFocusPolicy(Qt::NoFocus);
        setToolTip(QStringLiteral("Dismiss"));
        setAccessibleName(QStringLiteral("Dismiss"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal size = 10;
        const QRectF box(width() / 2.0 - size / 2, height() / 2.0 - size / 2, size, size);
        SymbolIcon::named(QStringLiteral("xmark")).paint(painter, box, ZanthTheme::textSecondary().resolved());
    }
};

UndoBannerView::UndoBannerView(Content content, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_content(std::move(content)), m_scheduler(scheduler)
{
    setMaximumWidth(maximumWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    // 12 points between the parts, and at least 16 before the action.
    row->setSpacing(0);

    m_symbol = new QLabel(this);
    m_symbol->setFixedSize(16, 16);
    m_symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Font::systemFont(12.5, QFont::Medium).qfont());
    m_title->setWordWrap(true);
    m_subtitle = new QLabel(this);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(Font::systemFont(11).qfont());
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addSpacing(16);

    m_action = new QPushButton(this);
    m_action->setFocusPolicy(Qt::NoFocus);
    m_action->setFont(Font::systemFont(11, QFont::Medium).qfont());
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    m_close = new CloseButton(this);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    // The actions are copied before they run: either may remove this card.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (const std::function<void()> undo = m_content.onUndo)
            undo();
    });
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (const std::function<void()> dismiss = m_content.onDismiss)
            dismiss();
    });
    applyContent();
    applyColours();
}

UndoBannerView::~UndoBannerView()
{
    // Takes a pending countdown off the scheduler, which can outlive the card.
    m_scheduler.cancel(m_task);
}

void UndoBannerView::setContent(Content content)
{
    // Compared before the move below overwrites the old identity.
    const bool newIdentity = content.identity != m_content.identity;
    m_content = std::move(content);
    applyContent();
    // Before the first show there is nothing to restart; showEvent() will start the lifetime with
    // whatever content is current then.
    if (newIdentity && m_started)
        startLifetime();
}

void UndoBannerView::applyContent()
{
    m_symbol->setPixmap(QPixmap::fromImage(SymbolIcon::named(m_content.symbol).image(13, accent(), devicePixelRatioF())));
    m_title->setText(m_content.title);
    m_subtitle->setText(m_content.subtitle);
    m_action->setText(m_content.actionLabel);
    // The new texts may change sizeHint(), so a cached size must not be kept.
    updateGeometry();
}

void UndoBannerView::applyColours()
{
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, ZanthTheme::textPrimary().resolved());
    m_title->setPalette(title);
    QPalette subtitle = m_subtitle->palette();
    subtitle.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    m_subtitle->setPalette(subtitle);
    const QColor tint = accent();
    // Keeps the label readable on the accent: a tint of lightness 0.7 gets black text, one of 0.5
    // gets white.
    const QColor ink = tint.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
    m_action->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 5px;"
                                           " padding: 2px 9px; }"
                                           "QPushButton:pressed { background: %3; }")
                                .arg(tint.name(), ink.name(), tint.darker(115).name()));
    // The symbol is a pixmap with the accent baked in, so a colour change means drawing it again.
    m_symbol->setPixmap(QPixmap::fromImage(SymbolIcon::named(m_content.symbol).image(13, tint, devicePixelRatioF())));
}

void UndoBannerView::startLifetime()
{
    // At most one countdown runs per card; without this, a restart would leave the old deadline in
    // force as well.
    m_scheduler.cancel(m_task);
    // Seconds to whole milliseconds, rounded down: 2.5 becomes 2500. A negative lifetime counts as
    // 0.
    const qint64 ms = qint64(std::floor(std::max(0.0, m_content.lifetime) * 1000));
    QPointer<UndoBannerView> self(this);
    m_task = m_scheduler.schedule(ms, [self] {
        if (!self)
            return;
        // Cleared before the callback, so isCounting() is already false while it runs. `self` must
        // not be used after the callback, which may delete the card.
        self->m_task = 0;
        if (const std::function<void()> dismiss = self->m_content.onDismiss)
            dismiss();
    });
}

void UndoBannerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show counts. Hiding the card and showing it again does not extend its
    // deadline.
    if (!m_started) {
        m_started = true;
        startLifetime();
    }
}

void UndoBannerView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // applyColours() sets palettes and a style sheet on the children, not on this widget, so it
    // does not trigger itself again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}

QSize UndoBannerView::sizeHint() const
{
    // As wide as the texts on one line, up to the limit; the texts wrap only beyond it.
    const auto natural = [](const QLabel *label) {
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() + 1;
    };
    const QMargins margins = layout()->contentsMargins();
    // Adds up the row as the constructor builds it, so the 12, 16 and 12 must match its spacings.
    // With texts 200 wide and an action 60 wide: 14 + 16 + 12 + 200 + 16 + 60 + 12 + 16 + 14 =
    // 360.
    const int width = margins.left() + m_symbol->width() + 12 + std::max(natural(m_title), natural(m_subtitle)) + 16
                      + m_action->sizeHint().width() + 12 + m_close->width() + margins.right();
    const int w = std::min(width, maximumWidth);
    // The height depends on the width because the labels wrap; it is taken at the capped width,
    // not at the natural one.
    return QSize(w, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : QWidget::sizeHint().height());
}

void UndoBannerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    painter.fillPath(PanelShadow::roundedRect(card, cornerRadius), ZanthTheme::windowBg().resolved());
    QColor edge = accent();
    edge.setAlphaF(float(borderOpacity));
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-point pen is centred on its path, so moving the path in by half a point keeps the whole
    // line inside the widget. The radius shrinks by the same half to stay concentric with the
    // fill.
    painter.drawPath(PanelShadow::roundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
}
