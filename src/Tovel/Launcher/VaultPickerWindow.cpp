/*
 * Switches a window between launcher size and editor size and keeps the editor's frame in the
 * preferences. The launcher-sized flag steers this: pinning sets it, growing or releasing clears
 * it, and no frame text is recorded while it is set. EditorWindowGuard arms a window once shown,
 * enforceEditorFrame polls for the editor, and both can end in growToEditorFrame. The frame is
 * kept twice, as text for restoredFrame and as Qt's saved geometry for Autosave. Autosaving goes
 * off before a window shrinks and back on after the release.
 */
#include "Tovel/Launcher/VaultPickerWindow.h"

#include "Shared/UIComponents/WindowFrameStoreText.h"
#include "Tovel/AppWindows.h"
#include "Tovel/TovelAppDelegate.h"
#include "Tovel/TovelWelcomeWindow.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelCore/Support/TovelTrace.h"
#include "TovelCore/Support/WindowChoice.h"
#include "TovelStore/VaultStore.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace VaultPickerWindow {

namespace {

// One flag for the whole process, not one per window; enforceEditorFrame adds no further
// FrameObserver while it is set.
bool remembering = false;

QString frameText(const QRect &frame)
{
    return WindowFrameText::fromRect(QRectF(frame));
}

bool isLauncherSized(const Preferences &preferences)
{
    return preferences.boolValue(launcherSizedKey).value_or(false);
}

bool isResizable(const QWidget *window)
{
    return window->minimumSize() != window->maximumSize();
}

void setResizable(QWidget *window, bool resizable)
{
    if (!resizable) {
        window->setFixedSize(window->size());
        return;
    }
    // Only a fixed window loses its minimum; one that can already be resized keeps the minimum it
    // was given.
    if (!isResizable(window))
        window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// A title-bar button. Without customised hints the window system shows every button, so enabling
// one then changes nothing; changing flags hides a window, which is shown again.
void setButton(QWidget *window, Qt::WindowType hint, bool enabled)
{
    Qt::WindowFlags flags = window->windowFlags();
    if (!(flags & Qt::CustomizeWindowHint)) {
        if (enabled)
            return;
        // Once the customise hint is set, only the buttons named in the flags are shown, so the
        // standard ones are all listed before one is changed.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                 | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    }
    flags.setFlag(hint, enabled);
    if (flags == window->windowFlags())
        return;
    const bool shown = window->isVisible();
    window->setWindowFlags(flags);
    if (shown)
        window->show();
}

void giveEditorShape(QWidget *window)
{
    setResizable(window, true);
    setButton(window, Qt::WindowMaximizeButtonHint, true);
    setButton(window, Qt::WindowMinimizeButtonHint, true);
}

// Keeps the editor's frame while the user moves and resizes the window at editor size.
class FrameObserver final : public QObject {
public:
    FrameObserver(QWidget *window, Preferences &preferences) : QObject(window), m_window(window), m_preferences(&preferences)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The flag rules out a pinned window. The width rules out the early steps of a growth,
        // which clears the flag first and then passes through sizes such as 820 on its way past
        // 1000.
        if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && m_preferences
            && !isLauncherSized(*m_preferences) && m_window->width() >= editorWidth)
            m_preferences->setValue(frameKey, frameText(m_window->geometry()));
        return false;
    }

private:
    QWidget *m_window;
    QPointer<Preferences> m_preferences;
};

// Writes the saved geometry on every move, resize and close, without looking at size or flag,
// which is why Pin removes it before shrinking the window.
class AutosaveFilter final : public QObject {
public:
    AutosaveFilter(QWidget *window, Preferences &preferences) : QObject(window), m_window(window), m_preferences(&preferences)
    {
        // setEnabled finds the filter by this name; the class declares no meta-object of its own,
        // so its type alone would not single it out.
        setObjectName(QStringLiteral("tovel-frame-autosave"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_window && m_preferences && (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Close))
            m_preferences->setValue(autosaveKey, m_window->saveGeometry());
        return false;
    }

private:
    QWidget *m_window;
    QPointer<Preferences> m_preferences;
};

void enforceLog(const QList<QWidget *> &windows, const Preferences &preferences)
{
    if (!TovelTrace::isOn(preferences))
        return;
    const QList<WindowChoice::State> states = TovelAppDelegate::windowStates(windows);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QWidget *window = windows.at(i);
        if (!window->isVisible())
            continue;
        const QString identifier = WindowOps::identifier(window);
        TovelTrace::log(QStringLiteral("[Tovel enforce] class=%1 id=%2 frame=%3 canBecomeMain=%4 resizable=%5")
                            .arg(QString::fromLatin1(window->metaObject()->className()), identifier.isEmpty() ? QStringLiteral("-") : identifier,
                                 frameText(window->geometry()))
                            .arg(states.at(i).canBecomeMain ? 1 : 0)
                            .arg(isResizable(window) ? 1 : 0),
                        preferences);
    }
}

// A visible window with the editor's identifier wins; otherwise WindowChoice decides, and its
// index refers to this same list.
QWidget *findEditor(const QList<QWidget *> &windows)
{
    for (QWidget *window : windows) {
        if (WindowOps::identifier(window) == editorIdentifier && window->isVisible())
            return window;
    }
    const auto index = WindowChoice::onScreenEditorIndex(TovelAppDelegate::windowStates(windows));
    return index ? windows.at(*index) : nullptr;
}

} // namespace

QRect restoredFrame(const QRect &visible, const Preferences &preferences)
{
    if (const std::optional<QString> text = preferences.stringValue(frameKey)) {
        const QRectF stored = WindowFrameText::toRect(*text);
        const QRect frame = stored.toRect();
        // The whole frame must fit: a stored 1180 by 800 at (400, 50) is refused on a 1440 by 900
        // screen, because its right edge would lie at 1580.
        if (stored.width() > 900 && stored.height() > 632 && visible.contains(frame))
            return frame;
    }
    // On a 1440 by 900 area at the origin the size is 1180 by 800 and the centre (720, 450), so
    // the frame starts at (130, 50). QRectF gives that true middle, where QRect::center would give
    // (719, 449).
    const QSize size(std::min(visible.width() - 80, 1180), std::min(visible.height() - 80, 800));
    const QPointF centre = QRectF(visible).center();
    return QRect(QPoint(int(std::lround(centre.x() - size.width() / 2.0)), int(std::lround(centre.y() - size.height() / 2.0))), size);
}

QRect visibleAreaOf(const QWidget *window)
{
    if (const QScreen *screen = window ? window->screen() : nullptr)
        return screen->availableGeometry();
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    return noScreenArea;
}

bool growToEditorFrame(QWidget *window, std::optional<bool> animated, ShellContext context)
{
    Preferences &preferences = context.store.defaults();
    // The size limits go first, since a fixed size would clamp the new geometry.
    setResizable(window, true);
    const QRect target = restoredFrame(visibleAreaOf(window), preferences);
    preferences.setValue(launcherSizedKey, false);

    bool animate = false;
    // A reference, so the reset below uses up the launcher's record even when `animated` was
    // given. A later call without `animated` then finds none and sets the frame at once.
    std::optional<QRect> &lastFrame = context.welcome.lastFrame;
    if (!animated) {
        if (lastFrame) {
            const QRect current = window->geometry();
            // Only the size is compared, not the position: 821 by 560 still matches 820 by 560,
            // while 822 by 560 does not.
            animate = std::abs(current.width() - lastFrame->width()) < 2 && std::abs(current.height() - lastFrame->height()) < 2;
        }
    } else {
        animate = *animated;
    }
    lastFrame.reset();

    if (!animate || !window->isVisible() || window->geometry() == target) {
        window->setGeometry(target);
        return false;
    }
    trace(QStringLiteral("grow-animated"), window, preferences);
    auto *growth = new QPropertyAnimation(window, "geometry", window);
    growth->setDuration(growthMs);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    growth->setEasingCurve(easeOut);
    growth->setEndValue(target);
    // No start value is set, so the growth begins at the geometry the window has now.
    growth->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}

void enforceEditorFrame(ShellContext context, int attempt)
{
    Preferences &preferences = context.store.defaults();
    const QList<QWidget *> windows = context.windows.windows();
    enforceLog(windows, preferences);
    QWidget *editor = findEditor(windows);
    if (!editor) {
        // Counted from attempt 0, the window is looked for 31 times over about 3 seconds before
        // this gives up.
        if (attempt >= lastAttempt)
            return;
        context.scheduler.schedule(retryDelayMs, [context, attempt] { enforceEditorFrame(context, attempt + 1); });
        return;
    }
    giveEditorShape(editor);
    // The width is checked as well, so a window narrower than 1000 grows even when the flag is
    // already cleared.
    if (isLauncherSized(preferences) || editor->width() < editorWidth)
        growToEditorFrame(editor, std::nullopt, context);
    trace(QStringLiteral("enforce"), editor, preferences);
    if (!remembering) {
        remembering = true;
        new FrameObserver(editor, preferences);
    }
}

void trace(const QString &label, const QWidget *window, const Preferences &preferences)
{
    if (!window || !TovelTrace::isOn(preferences))
        return;
    const QString frame = frameText(window->geometry());
    const bool launcherSized = isLauncherSized(preferences);
    const bool resizable = isResizable(window);
    TovelTrace::log(QStringLiteral("[Tovel window] %1 frame=%2 launcherSized=%3 resizable=%4")
                        .arg(label, frame)
                        .arg(launcherSized ? 1 : 0)
                        .arg(resizable ? 1 : 0),
                    preferences);
    const auto yes = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    const QString identifier = WindowOps::identifier(window);
    TovelTrace::line(QStringLiteral("[window] ") + label + QStringLiteral(" frame=") + frame + QStringLiteral(" launcherSized=") + yes(launcherSized)
                         + QStringLiteral(" resizable=") + yes(resizable) + QStringLiteral(" visible=") + yes(window->isVisible())
                         + QStringLiteral(" id=") + (identifier.isEmpty() ? QStringLiteral("-") : identifier),
                     preferences);
}

void forgetObserversForTesting()
{
    remembering = false;
}

namespace Autosave {

// False both when nothing has been saved and when Qt rejects the saved bytes; Pin::release then
// grows the window instead.
bool restore(QWidget *window, const Preferences &preferences)
{
    const std::optional<QByteArray> saved = preferences.dataValue(autosaveKey);
    return saved && window->restoreGeometry(*saved);
}

void setEnabled(QWidget *window, bool enabled, Preferences &preferences)
{
    auto *filter = window->findChild<AutosaveFilter *>(QStringLiteral("tovel-frame-autosave"), Qt::FindDirectChildrenOnly);
    if (enabled && !filter)
        new AutosaveFilter(window, preferences);
    else if (!enabled)
        delete filter;
}

} // namespace Autosave

EditorWindowGuard::EditorWindowGuard(ShellContext context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

void EditorWindowGuard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    attach(window());
}

bool EditorWindowGuard::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ParentChange && isVisible())
        attach(window());
    return result;
}

void EditorWindowGuard::attach(QWidget *window)
{
    if (!window || window == this)
        return;
    if (m_attached && m_window == window)
        return;
    // Noted before the shape is changed: setButton may hide and show the window again, which sends
    // the guard another show event, and the check above must stop that one.
    m_attached = true;
    m_window = window;
    Preferences &preferences = m_context.store.defaults();
    if (WindowOps::identifier(window).isEmpty())
        WindowOps::setIdentifier(window, editorIdentifier);
    trace(QStringLiteral("guard-attach"), window, preferences);
    giveEditorShape(window);
    if (isLauncherSized(preferences))
        growToEditorFrame(window, std::nullopt, m_context);
    // The saved geometry is applied before a new filter is installed, so the changes above cannot
    // overwrite it first.
    Autosave::restore(window, preferences);
    Autosave::setEnabled(window, true, preferences);
    trace(QStringLiteral("guard-armed"), window, preferences);
}

Pin::Pin(ShellContext context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

Pin::~Pin()
{
    // A window being destroyed has already hidden itself and takes no more frames.
    if (m_window && m_window->isVisible())
        release();
}

void Pin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QPointer<Pin> self(this);
    // Pinning may hide and show the window, so it is handed to the scheduler. The widget may be
    // gone when it runs, hence the guarded pointer.
    m_context.scheduler.schedule(0, [self] {
        if (self)
            self->pin(self->window());
    });
}

void Pin::pin(QWidget *window)
{
    if (!window || m_pinned)
        return;
    // Set first, because the show event that setButton can cause below schedules another pin,
    // which must find this one done.
    m_pinned = true;
    m_window = window;
    Preferences &preferences = m_context.store.defaults();
    trace(QStringLiteral("pin"), window, preferences);
    // Keeps the editor's frame before the shrinking. With the flag already set, the present
    // geometry is the launcher's and must not replace it.
    if (!isLauncherSized(preferences))
        preferences.setValue(frameKey, frameText(window->geometry()));
    // Flag and autosaving change before the resize, so that neither filter stores the launcher's
    // geometry as the editor's.
    preferences.setValue(launcherSizedKey, true);
    Autosave::setEnabled(window, false, preferences);
    window->setFixedSize(pinnedContentSize);
    const QRect visible = visibleAreaOf(window);
    window->move(visible.center() - QPoint(pinnedContentSize.width() / 2, pinnedContentSize.height() / 2));
    setButton(window, Qt::WindowMaximizeButtonHint, false);
}

void Pin::release()
{
    // A window never pinned or already released is left alone, so the destructor may follow an
    // explicit release.
    if (!m_window || !m_pinned)
        return;
    m_pinned = false;
    QWidget *window = m_window;
    Preferences &preferences = m_context.store.defaults();
    setButton(window, Qt::WindowMaximizeButtonHint, true);
    setResizable(window, true);
    // This path does not pass through growToEditorFrame, which clears the flag itself, so it is
    // cleared here.
    if (Autosave::restore(window, preferences))
        preferences.setValue(launcherSizedKey, false);
    else
        growToEditorFrame(window, std::nullopt, m_context);
    // Saving resumes last, so the button and size changes above cannot overwrite the geometry
    // before it is restored.
    Autosave::setEnabled(window, true, preferences);
    trace(QStringLiteral("release-done"), window, preferences);
}

} // namespace VaultPickerWindow
