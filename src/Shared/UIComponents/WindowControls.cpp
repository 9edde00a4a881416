/*
 * Builds the strip of title and buttons and keeps it in step with the window it controls. The
 * constructor lays out the parts asked for, connects each button to an action on that window, and
 * installs the strip as an event filter on it. From then on the window drives the display: a title
 * change reaches the title text, and a state change reaches the maximise button through
 * followState(). The window is held weakly, so the strip may outlive it, and its buttons then do
 * nothing.
 */
#include "Shared/UIComponents/WindowControls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QWindowStateChangeEvent>

#include <cmath>

namespace {

enum class Glyph { minimise, maximise, restore, close };

class WindowButton final : public QAbstractButton {
public:
    WindowButton(Glyph glyph, const QString &name, QWidget *parent) : QAbstractButton(parent), m_glyph(glyph)
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(WindowControls::buttonSize, WindowControls::buttonSize);
        setAccessibleName(name);
        setToolTip(name);
        // paintEvent() reads underMouse(), so the button has to repaint when the pointer enters or
        // leaves; this attribute makes Qt do that.
        setAttribute(Qt::WA_Hover);
    }

    // Swaps picture, accessible name and tooltip together, so that what is drawn and what is
    // announced stay the same action.
    void setGlyph(Glyph glyph, const QString &name)
    {
        m_glyph = glyph;
        setAccessibleName(name);
        setToolTip(name);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        // A faint disc at rest, stronger under the pointer and while pressed, in the text's own
        // colour so that it reads on any window colour.
        QColor disc = ink;
        disc.setAlphaF(isDown() ? 0.22 : underMouse() ? 0.14 : 0.07);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        // The inset of one pixel keeps the smoothed edge of the disc inside the widget, where it
        // would otherwise be cut flat.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));

        QPen pen(ink, 1.3);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // With a 20 pixel button the centre is (10, 10), and r = 4 lets the glyphs span 6 to 14 on
        // both axes.
        const QPointF c = QRectF(rect()).center();
        const qreal r = 4;
        switch (m_glyph) {
        case Glyph::minimise:
            painter.drawLine(QPointF(c.x() - r, c.y() + 0.5), QPointF(c.x() + r, c.y() + 0.5));
            break;
        case Glyph::maximise:
            painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            break;
        case Glyph::restore:
            // The front square covers (6, 8) to (12, 14). The back one would cover (8, 6) to (14,
            // 12), so the polyline draws just the part that shows: it leaves the front square's
            // top edge at (8, 8) and rejoins its right edge at (12, 12).
            painter.drawRect(QRectF(c.x() - r, c.y() - r + 2, 2 * r - 2, 2 * r - 2));
            painter.drawPolyline(QPolygonF({QPointF(c.x() - r + 2, c.y() - r + 2), QPointF(c.x() - r + 2, c.y() - r),
                                            QPointF(c.x() + r, c.y() - r), QPointF(c.x() + r, c.y() + r - 2),
                                            QPointF(c.x() + r - 2, c.y() + r - 2)}));
            break;
        case Glyph::close:
            painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
            painter.drawLine(QPointF(c.x() + r, c.y() - r), QPointF(c.x() - r, c.y() + r));
            break;
        }
    }

private:
    Glyph m_glyph;
};

// The window title, elided at its end when the bar is short of room.
class TitleText final : public QWidget {
public:
    static constexpr int widest = 360;

    explicit TitleText(QWidget *parent) : QWidget(parent)
    {
        // Presses fall through to the bar, whose background moves the window.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    void setText(const QString &text)
    {
        // An unchanged title asks for no new layout and no repaint.
        if (text == m_text)
            return;
        m_text = text;
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }
    // The title as painted: elided when the bar gives it less room than it asked for.
    QString drawn() const { return fontMetrics().elidedText(m_text, Qt::ElideRight, textBox().width()); }

    QSize sizeHint() const override
    {
        // The painter lays the text out at fractional widths: an advance rounded down would leave
        // the last letter a fraction short of room, and the title elided.
        const QFontMetricsF metrics(font());
        const int advance = int(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
        // The 12 pixels are the side margins that textBox() takes off again. An advance of 100.2
        // becomes 102 and a hint of 114, which leaves the text its 102. At the cap of 360 the text
        // gets 348 and a longer title is elided.
        return QSize(std::min(advance + 12, widest), int(std::ceil(metrics.height())));
    }
    // A minimum width of zero lets the layout squeeze the title away before the buttons, whose
    // size is fixed.
    QSize minimumSizeHint() const override { return QSize(0, QFontMetrics(font()).height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textBox(), Qt::AlignVCenter | Qt::AlignRight, drawn());
    }

private:
    QRect textBox() const { return rect().adjusted(6, 0, -6, 0); }

    QString m_text;
};

} // namespace

WindowControls::WindowControls(QWidget *window, Buttons buttons, bool showsTitle, QWidget *parent)
    : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("windowControls"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    if (showsTitle) {
        auto *title = new TitleText(this);
        title->setText(window ? window->windowTitle() : QString());
        m_title = title;
        // The title takes all spare width, which keeps the buttons at the right end; without a
        // title the stretch below does the same.
        layout->addWidget(title, 1);
    } else {
        layout->addStretch(1);
    }
    if (buttons & Button::minimise) {
        m_minimise = new WindowButton(Glyph::minimise, tr("Minimise"), this);
        m_minimise->setObjectName(QStringLiteral("windowMinimise"));
        connect(m_minimise, &QAbstractButton::clicked, this, [this] {
            if (m_window)
                m_window->showMinimized();
        });
        layout->addWidget(m_minimise);
    }
    if (buttons & Button::maximise) {
        m_maximise = new WindowButton(Glyph::maximise, tr("Maximise"), this);
        m_maximise->setObjectName(QStringLiteral("windowMaximise"));
        connect(m_maximise, &QAbstractButton::clicked, this, [this] {
            if (!m_window)
                return;
            // The state is read at the click rather than taken from the glyph, so the button
            // toggles correctly however the window came to be maximised.
            if (m_window->isMaximized())
                m_window->showNormal();
            else
                m_window->showMaximized();
        });
        layout->addWidget(m_maximise);
    }
    if (buttons & Button::close) {
        m_close = new WindowButton(Glyph::close, tr("Close"), this);
        m_close->setObjectName(QStringLiteral("windowClose"));
        // The same road as the window system's close: the window's own close handling runs.
        connect(m_close, &QAbstractButton::clicked, this, [this] {
            if (m_window)
                m_window->close();
        });
        layout->addWidget(m_close);
    }
    // Title and state changes are delivered to the window itself, so the strip can only learn of
    // them by filtering its events.
    if (window)
        window->installEventFilter(this);
    // The window may already be maximised when the strip is made, and no state change would then
    // arrive to correct the glyph.
    followState();
}

QAbstractButton *WindowControls::button(Button which) const
{
    switch (which) {
    case Button::minimise:
        return m_minimise;
    case Button::maximise:
        return m_maximise;
    case Button::close:
        return m_close;
    }
    return nullptr;
}

QString WindowControls::shownTitle() const
{
    // The cast holds because the constructor assigns m_title nothing but a TitleText, a type known
    // only in this file.
    return m_title ? static_cast<TitleText *>(m_title)->drawn() : QString();
}

bool WindowControls::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::WindowTitleChange && m_title) {
            static_cast<TitleText *>(m_title)->setText(m_window->windowTitle());
            updateGeometry();
            // Emitted after the new text is in place, so a listener that measures the strip gets
            // the new size hint.
            emit titleChanged();
        }
        else if (event->type() == QEvent::WindowStateChange)
            followState();
    }
    // The base class does not consume the event, so the window still handles its own title and
    // state changes.
    return QWidget::eventFilter(watched, event);
}

// Does nothing when there is no maximise button or the window is gone, so both callers may call it
// unconditionally.
void WindowControls::followState()
{
    if (!m_maximise || !m_window)
        return;
    auto *button = static_cast<WindowButton *>(m_maximise);
    if (m_window->isMaximized())
        button->setGlyph(Glyph::restore, tr("Restore"));
    else
        button->setGlyph(Glyph::maximise, tr("Maximise"));
}
