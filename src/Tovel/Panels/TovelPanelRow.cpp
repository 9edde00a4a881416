/*
 * Lays out a button from labels and an optional symbol, and paints what lies behind them: the
 * hover background and the hairline. Entering and leaving go through setHovering(), which runs
 * m_hoverAnimation; its values land in m_hoverAmount, and paintEvent() turns that into opacity.
 * The size methods take the layout's figures and raise the height to at least minimumHeight.
 */
#include "Tovel/Panels/TovelPanelRow.h"

#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthMotion.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/SymbolView.h"
#include "Tovel/Panels/FittedLabel.h"
#include "TovelText/SystemFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr qreal horizontalPadding = 10;
constexpr qreal verticalPadding = 7;
constexpr qreal symbolBoxWidth = 16;
constexpr qreal symbolSize = 13;

// Keeps to the row's width: one line elides, more wrap (a word wider than the row breaks).
QLabel *plainLabel(const QString &text, const QFont &font, std::function<Color()> role, QWidget *parent, int lines = 1)
{
    auto *label = new FittedLabel(text, lines, parent);
    label->setFont(font);
    // Presses on the text fall through to the row, so the whole row acts as one button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    bindForeground(label, std::move(role));
    return label;
}

} // namespace

TovelPanelRow::TovelPanelRow(std::optional<QString> symbol, const QString &title, const Font &titleFont,
                             std::optional<QString> context, std::optional<QString> trailing, bool dimmed,
                             qreal leadingIndent, bool showsSeparator, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_showsSeparator(showsSeparator), m_hoverAnimation(new QVariantAnimation(this))
{
    setText(title);
    setAccessibleName(title);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Calling an empty std::function throws, so a row without an action gets no connection.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });

    auto *row = new QHBoxLayout(this);
    // The indent adds to the left padding only: an indent of 16 gives a margin of 26.
    row->setContentsMargins(int(std::lround(leadingIndent + horizontalPadding)), int(verticalPadding),
                            int(horizontalPadding), int(verticalPadding));
    row->setSpacing(8);
    if (symbol) {
        m_symbol = new SymbolView(*symbol, symbolSize, ZanthTheme::textSecondary, this);
        m_symbol->setFixedWidth(int(symbolBoxWidth));
        row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(title, titleFont.qfont(), dimmed ? ZanthTheme::textSecondary : ZanthTheme::textPrimary, this);
    texts->addWidget(m_title);
    if (context) {
        const QFont font = SystemFonts::font(11).qfont();
        m_context = plainLabel(*context, font, ZanthTheme::textSecondary, this, 2);
        m_context->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        texts->addWidget(m_context);
    }
    row->addLayout(texts, 0);
    // The spacer takes the width the texts leave and so moves the trailing text to the far edge.
    // Its 4 points are a preference; it can shrink when space is short.
    row->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (trailing) {
        m_trailing = plainLabel(*trailing, SystemFonts::font(11).qfont(), ZanthTheme::textSecondary, this);
        // Never truncated: it keeps its ideal width, and the title gives way.
        m_trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // FittedLabel's own minimum is a lone ellipsis, so the full width is set as the minimum.
        // It is measured once, after plainLabel() has set the font; a later change of text or font
        // would need it measured again.
        m_trailing->setMinimumWidth(m_trailing->sizeHint().width());
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
    // The layout looks `texts` up among its items, so this works only after addLayout().
    row->setAlignment(texts, Qt::AlignVCenter);

    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toReal();
        update();
    });
}

std::optional<qreal> TovelPanelRow::separatorInset() const
{
    // In a row with a symbol the inset is the padding of 10, the symbol box of 16 and the spacing
    // of 8, together 34, which is where an unindented title starts. Without a symbol only the
    // padding counts.
    if (!m_showsSeparator)
        return std::nullopt;
    // Not moved by the indent: nested rows share the hairline's start.
    return m_symbol ? 34.0 : 10.0;
}

QSize TovelPanelRow::sizeHint() const
{
    const QSize content = layout() ? layout()->sizeHint() : QSize();
    // Content 29 high still gives a row of 34; content 51 high keeps its 51.
    return QSize(content.width(), std::max(content.height(), int(minimumHeight)));
}

bool TovelPanelRow::hasHeightForWidth() const
{
    return true;
}

int TovelPanelRow::heightForWidth(int width) const
{
    // A wrapped context line makes the row taller, up to its two lines.
    const int content = layout() ? layout()->totalHeightForWidth(width) : 0;
    return std::max(content, int(minimumHeight));
}

QSize TovelPanelRow::minimumSizeHint() const
{
    const QSize content = layout() ? layout()->minimumSize() : QSize();
    return QSize(content.width(), std::max(content.height(), int(minimumHeight)));
}

void TovelPanelRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_hoverAmount > 0) {
        QColor background = ZanthTheme::textPrimary().resolved();
        // Halfway through the fade, an opaque text colour is drawn at 0.05 × 0.5, or 2.5 %.
        background.setAlphaF(background.alphaF() * 0.05 * m_hoverAmount);
        painter.fillRect(rect(), background);
    }
    if (const std::optional<qreal> inset = separatorInset()) {
        // The gap belongs at the leading edge, which is on the right in a right-to-left layout. In
        // a row 300 wide with an inset of 34 the line runs from 34 to 300, or mirrored from 0 to
        // 266.
        const qreal x = layoutDirection() == Qt::RightToLeft ? 0 : *inset;
        painter.fillRect(QRectF(x, 0, width() - *inset, 0.5), ZanthTheme::dividerColor().resolved());
    }
}

void TovelPanelRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void TovelPanelRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void TovelPanelRow::setHovering(bool hovering)
{
    // A repeated state returns here, so it does not restart a fade under way.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    // Stopped before the amount is set, or a running fade would overwrite it with its next value.
    m_hoverAnimation->stop();
    const qreal target = hovering ? 1 : 0;
    // With reduced motion the amount jumps to its end value, and the repaint must be asked for
    // here because no animation does it.
    if (SystemSettings::shared().reduceMotion()) {
        m_hoverAmount = target;
        update();
        return;
    }
    ZanthTheme::Motion::hover().applyTo(*m_hoverAnimation);
    // The fade starts from the amount now on screen: a pointer leaving at 0.4 fades from 0.4 to 0
    // without a jump.
    m_hoverAnimation->setStartValue(m_hoverAmount);
    m_hoverAnimation->setEndValue(target);
    m_hoverAnimation->start();
}
