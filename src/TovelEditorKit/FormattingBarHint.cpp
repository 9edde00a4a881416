/*
 * Shows a caption above a widget for a limited number of appearances, then fades it out. An event
 * filter on the content leads Show to appeared, which checks and raises a stored count, places the
 * label and schedules hide; Move and Resize lead to follow. The label is a child of the content's
 * window, not of the content, so it is positioned and deleted by hand. m_visible tells a fade that
 * ends whether the hint has been shown again meanwhile.
 */
#include "TovelEditorKit/FormattingBarHint.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelCore/Support/Preferences.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <utility>

namespace {

// The caption on a capsule in the window colour, which stands in for the material.
class HintLabel : public QLabel {
public:
    HintLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setFont(ZanthTheme::captionFont().qfont());
        QPalette p = palette();
        p.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
        setPalette(p);
        setContentsMargins(10, 4, 10, 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QString());
        // Comes after the font and margins, because both enter into the size.
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own; two painters may not
            // be active on one widget.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ZanthTheme::windowBg().resolved());
            const qreal r = height() / 2.0;
            painter.drawRoundedRect(QRectF(rect()), r, r);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

FormattingBarHint::FormattingBarHint(QWidget *content, const QString &text, Preferences &defaults, Scheduler &mainQueue)
    : QObject(content), m_content(content), m_text(text), m_defaults(defaults), m_mainQueue(mainQueue)
{
    content->installEventFilter(this);
    // A content already on screen sends no Show event, so its first appearance is counted here.
    if (content->isVisible())
        appeared();
}

FormattingBarHint::~FormattingBarHint()
{
    // The scheduled closure holds a bare this, so it must not run after destruction.
    m_mainQueue.cancel(std::exchange(m_hideTask, 0));
    // The window owns the label and may have deleted it already; the QPointer is then null and the
    // delete does nothing.
    delete m_label.data();
}

FormattingBarHint *formattingBarHint(QWidget *content, const QString &text, Preferences &defaults, Scheduler &mainQueue)
{
    return new FormattingBarHint(content, text, defaults, mainQueue);
}

bool FormattingBarHint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        switch (event->type()) {
        case QEvent::Show:
            appeared();
            break;
        case QEvent::Hide:
            if (m_label)
                m_label->hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            follow();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FormattingBarHint::appeared()
{
    const qint64 shown = m_defaults.integerValue(countKey).value_or(0);
    // With three showings allowed, stored counts of 0, 1 and 2 show the hint and raise the count;
    // at 3 nothing happens.
    if (shown >= showings)
        return;
    m_defaults.setValue(countKey, shown + 1);
    m_visible = true;
    // Over the window, so that it can stand above the bar.
    if (!m_label)
        m_label = new HintLabel(m_text, m_content->window());
    // Shown whole, the label is drawn as it is: through an effect it would be drawn again off
    // screen whenever anything beneath it is, which over the text is every keystroke. A fade
    // under way ends here.
    m_label->setGraphicsEffect(nullptr);
    follow();
    m_label->show();
    m_label->raise();
    // Appearing again while the hint is up drops the earlier timer, so the full four seconds start
    // over.
    m_mainQueue.cancel(std::exchange(m_hideTask, 0));
    m_hideTask = m_mainQueue.schedule(seconds * 1000, [this] {
        // The task has run, so its id is cleared and no later cancel uses it.
        m_hideTask = 0;
        hide();
    });
}

void FormattingBarHint::hide()
{
    m_visible = false;
    if (!m_label)
        return;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_label->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_label);
        m_label->setGraphicsEffect(effect);
    }
    auto *fade = new QPropertyAnimation(effect, "opacity", m_label);
    fade->setDuration(fadeMs);
    // Starting from the effect's present opacity avoids a jump if a fade is already under way.
    fade->setStartValue(effect->opacity());
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<QLabel> label = m_label;
    connect(fade, &QPropertyAnimation::finished, m_label, [this, label] {
        // If the hint appeared again during the fade, m_visible is true and the label stays.
        if (label && !m_visible)
            label->hide();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void FormattingBarHint::follow()
{
    if (!m_label || !m_content)
        return;
    QWidget *host = m_label->parentWidget();
    // mapTo needs an ancestor of the content, which the label's parent is: the window taken when
    // the label was made.
    const QPoint topCentre = m_content->mapTo(host, QPoint(m_content->width() / 2, 0));
    m_label->adjustSize();
    // With the bar's top centre at (300, 500) and a label 80 wide, the label goes to (260, 476).
    m_label->move(topCentre.x() - m_label->width() / 2, topCentre.y() - lift);
}
