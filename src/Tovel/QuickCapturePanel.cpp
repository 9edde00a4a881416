/*
 * Runs a capture window that is emptied each time it is presented and reports through callbacks.
 * The field turns a plain Escape into onCancel, which hides the panel, and Return hands the text
 * to onCommit. Losing activation hides it through changeEvent. The mouse handlers share
 * m_dragOffset, which holds a value only while a left-button drag is under way.
 */
#include "Tovel/QuickCapturePanel.h"

#include "Tovel/InputLimits.h"
#include "Tovel/Overlay/QueryFieldLimit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

void CaptureField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onCancel)
            onCancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QuickCapturePanel::QuickCapturePanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_field(new CaptureField(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // The size must be fixed before the field is placed, because rect() supplies its geometry: 520
    // by 56 less the margins leaves 484 by 24.
    setFixedSize(panelSize);
    m_field->setGeometry(rect().adjusted(18, 16, -18, -16));
    m_field->setPlaceholderText(QStringLiteral("Capture a thought"));
    m_field->setFrame(false);
    QFont font = QGuiApplication::font();
    // The panel's measures are screen units, and so is its font: 17 points at 96 dpi would not fit
    // the 24-unit field and would clip the descenders.
    font.setPixelSize(17);
    m_field->setFont(font);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_field->onCancel = [this] { hide(); };
    new QueryFieldLimit(m_field, InputLimits::capturedLineCharacters, InputLimits::capturedLineLimitMessage());
    // onCommit is tested first because calling an empty std::function throws.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (onCommit)
            onCommit(m_field->text());
    });
}

void QuickCapturePanel::present()
{
    m_field->clear();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // On a 1920 by 1080 screen at the origin the centre is (959, 539), so the panel moves to
        // (699, 427).
        const QRect area = screen->geometry();
        // Its lower edge one panel height above the middle of the screen (y grows downwards).
        move(area.center().x() - width() / 2, area.center().y() - 2 * height());
    }
    show();
    raise();
    activateWindow();
    m_field->setFocus();
}

void QuickCapturePanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Hiding the panel can itself change the activation, so one that is already hidden is left
    // alone.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        hide();
}

void QuickCapturePanel::mousePressEvent(QMouseEvent *event)
{
    // The offset stays constant through the drag: taken hold of at (30, 10) inside the panel, the
    // window follows with that point under the pointer.
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - pos();
    QWidget::mousePressEvent(event);
}

void QuickCapturePanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragOffset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void QuickCapturePanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}
