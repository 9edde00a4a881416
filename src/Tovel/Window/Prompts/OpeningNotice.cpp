/*
 * Draws a spinning ring and the capsule notice that holds it. setStatus() drives the notice: it
 * sets the text, places the capsule and, when a status appears or goes, fades an opacity effect
 * over the whole widget. The end of a fade out hides the notice, which also hides the ring and so
 * stops its animation.
 */
#include "Tovel/Window/Prompts/OpeningNotice.h"

#include "Shared/Themes/Animation.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    // -1 loops until stop() is called.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spinning only while shown avoids repaints for a hidden ring.
    m_spin->start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 14-pixel widget leaves a ring 11 across; the 2-wide pen reaches 1 beyond it, so the
    // stroke stays inside the edge.
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor ink = ZanthTheme::textSecondary().resolved();
    ink.setAlphaF(0.25);
    painter.setPen(QPen(ink, 2));
    painter.drawEllipse(ring);
    ink.setAlphaF(0.9);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts sixteenths of a degree, anticlockwise, so the minus sign turns the arc
    // clockwise: at 90 degrees the start is -1440.
    const int start = int(-m_spin->currentValue().toDouble() * 16);
    painter.drawArc(ring, start, 100 * 16);
}

OpeningNotice::OpeningNotice(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("openingNotice"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(new BusyIndicator(this), 0, Qt::AlignVCenter);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    // The callout style: 12 points.
    m_label->setFont(Font::systemFont(12).qfont());
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textPrimary().resolved());
    m_label->setPalette(palette);
    row->addWidget(m_label, 0, Qt::AlignVCenter);

    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(0);
    setGraphicsEffect(m_effect);
    m_fade = new QVariantAnimation(this);
    Animation::easeInOut(fadeMs / 1000.0).applyTo(*m_fade);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { m_effect->setOpacity(value.toDouble()); });
    // A fade in ends here too, hence the check of m_present before hiding.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (!m_present)
            hide();
    });
    hide();
}

QString OpeningNotice::text() const
{
    return m_label->text();
}

qreal OpeningNotice::opacity() const
{
    return m_effect->opacity();
}

void OpeningNotice::setStatus(const std::optional<QString> &status)
{
    // While the notice fades out it keeps its last text.
    if (status) {
        m_label->setText(*status);
        // Placed after the text is set, because the new text changes the capsule's width.
        place();
    }
    if (status.has_value() == m_present)
        return;
    m_present = status.has_value();
    m_fade->stop();
    // Starting from the current opacity avoids a jump: a status that returns at 0.4 during a fade
    // out rises from 0.4.
    m_fade->setStartValue(m_effect->opacity());
    m_fade->setEndValue(m_present ? 1.0 : 0.0);
    if (m_present) {
        show();
        raise();
    }
    m_fade->start();
}

void OpeningNotice::place()
{
    adjustSize();
    // In a 1000 by 700 host, a 200 by 32 notice goes to x = 400, y = 700 - 18 - 32 = 650.
    if (const QWidget *host = parentWidget())
        move((host->width() - width()) / 2, host->height() - bottomGap - height());
}

void OpeningNotice::paintEvent(QPaintEvent *)
{
    // The capsule's translucent material paints the window colour role.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-wide outline on whole pixels; half the height as radius
    // makes the ends round.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    painter.fillPath(path, ZanthTheme::windowBg().resolved());
    painter.setPen(QPen(ZanthTheme::dividerColor().resolved(), 1));
    painter.drawPath(path);
}
