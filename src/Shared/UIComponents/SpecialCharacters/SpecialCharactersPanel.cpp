/*
 * Keeps the palette's tool window where the user left it, and out of the way while the application
 * is inactive. Before the first show, restoreFrame or placeOn sets a provisional geometry and
 * keeps the wanted outer frame as pending. showEvent then corrects it by the real decoration size.
 * Once autosaveFrame has been called, moves and resizes are written back, except while a frame is
 * pending or the panel is hidden.
 */
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPanel.h"

#include "Shared/UIComponents/WindowFrameStoreText.h"
#include "TovelCore/Support/Preferences.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace {

// The saved frame, in whole pixels; nothing for a text of another shape, an empty size, or
// numbers no screen has (they would not round to a pixel).
std::optional<QRect> storedFrame(Preferences &defaults, const QString &key)
{
    const std::optional<QString> stored = defaults.stringValue(key);
    if (!stored)
        return std::nullopt;
    const QRectF frame = WindowFrameText::toRect(*stored);
    constexpr qreal farthest = 1e6;
    for (qreal value : {frame.x(), frame.y(), frame.width(), frame.height()})
        if (std::fabs(value) > farthest)
            return std::nullopt;
    // The size is checked after rounding: a width of 0.3 at x 0 becomes 0 and is refused.
    const QRect pixels = frame.toRect();
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return std::nullopt;
    return pixels;
}

} // namespace

SpecialCharactersPanel::SpecialCharactersPanel(const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing only hides the panel, so the same object can be shown again, and a panel left open
    // does not keep the application running.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(minimumContentSize);
    resize(initialSize);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &SpecialCharactersPanel::applicationStateChanged);
}

void SpecialCharactersPanel::setAcceptsFocus(bool accepts)
{
    if (accepts == m_acceptsFocus)
        return;
    m_acceptsFocus = accepts;
    // Changing the flag on the native window keeps it in place; setWindowFlags would recreate it.
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    else
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
}

bool SpecialCharactersPanel::positionsAreKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool SpecialCharactersPanel::restoreFrame(Preferences &defaults)
{
    const std::optional<QRect> frame = storedFrame(defaults, frameAutosaveName);
    if (!frame)
        return false;
    m_pendingFrame = frame;
    // The saved size includes the decoration, so this content size is provisional until showEvent
    // subtracts it.
    resize(frame->size().expandedTo(minimumContentSize));
    if (positionsAreKnown())
        move(frame->topLeft());
    return true;
}

void SpecialCharactersPanel::placeOn(QScreen *screen)
{
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // On an available area of 1920 by 1080 at the origin, x is 1920 - 300 - 24 = 1596 and y is 24.
    const QRect frame(available.x() + available.width() - initialSize.width() - placementInset,
                      available.y() + placementInset, initialSize.width(), initialSize.height());
    m_pendingFrame = frame;
    resize(initialSize);
    if (positionsAreKnown())
        move(frame.topLeft());
}

// Only the address is kept, so the preferences must outlive the panel's last move or resize.
void SpecialCharactersPanel::autosaveFrame(Preferences &defaults)
{
    m_autosave = &defaults;
}

void SpecialCharactersPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_pendingFrame)
        return;
    // The frame counts the title bar and borders, known only once the window is shown.
    const QRect frame = *m_pendingFrame;
    // Cleared before the corrections below, because saveFrame writes nothing while a frame is
    // pending.
    m_pendingFrame.reset();
    // With a title bar of 30 and side borders of 1 each, an outer 300 by 380 leaves a content size
    // of 298 by 350.
    const QSize decoration = frameGeometry().size() - size();
    resize((frame.size() - decoration).expandedTo(minimumContentSize));
    if (positionsAreKnown())
        move(frame.topLeft());
}

void SpecialCharactersPanel::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked out, so Escape closes the panel whether or not the event carries
    // it.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        return;
    }
    // Ctrl is the only modifier; the keypad flag counts as one. Caps Lock is no modifier here.
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SpecialCharactersPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    saveFrame();
}

void SpecialCharactersPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    saveFrame();
}

void SpecialCharactersPanel::saveFrame()
{
    // Geometry changes made before the first show or while hidden are not the user's placement and
    // would overwrite the saved frame.
    if (!m_autosave || !isVisible() || m_pendingFrame)
        return;
    QRect frame = frameGeometry();
    if (!positionsAreKnown()) {
        // Only the size means anything: keep the origin saved before.
        const std::optional<QRect> previous = storedFrame(*m_autosave, frameAutosaveName);
        // Without an earlier frame the origin is saved as 0, 0.
        frame.moveTopLeft(previous ? previous->topLeft() : QPoint());
    }
    m_autosave->setValue(frameAutosaveName, WindowFrameText::fromRect(frame));
}

void SpecialCharactersPanel::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        if (m_hiddenWithApplication) {
            m_hiddenWithApplication = false;
            show();
        }
    } else if (isVisible()) {
        // Set only when the panel was visible, so one the user had closed stays closed when the
        // application becomes active again.
        m_hiddenWithApplication = true;
        hide();
    }
}
