/*
 * Swaps the window's content between a bare page colour and the working window as the store's
 * vault comes and goes, and decides whether the editor window or the launcher is on screen. A
 * change of vault arrives through the store connection made in the constructor, refreshes the
 * layout and then, if a vault appeared or went away, runs syncWelcome. From there control goes to
 * parkEditorBehindLauncher or to handOverToEditor, which ends in raiseEditorWhenItExists. Parking
 * and raising try again on the context's scheduler, since the window they need may not exist yet.
 * Deferred steps hold a guarded pointer or a copy of the context, because the view can be deleted
 * before they run.
 */
#include "Tovel/ContentView.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/AppWindows.h"
#include "Tovel/Launcher/VaultPickerWindow.h"
#include "Tovel/TovelAppDelegate.h"
#include "Tovel/TovelWelcomeWindow.h"
#include "Tovel/Window/WorkingWindow.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelCore/Support/TovelTrace.h"
#include "TovelStore/VaultStore.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// A frame as the trace writes it.
QString frameText(const QRect &r)
{
    // A rectangle at 10, 20 that is 300 wide and 200 high is written {{10, 20}, {300, 200}}.
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

ContentView::ContentView(ShellContext context, QWidget *parent) : ContentView(context, ContentViewFactory(), parent) {}

ContentView::ContentView(ShellContext context, const ContentViewFactory &factory, QWidget *parent)
    : QWidget(parent), m_context(context), m_factory(factory.completed(context.store))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Taken before the connection is made, so that the first vault change is compared with the
    // real starting state and not with the member's default.
    m_noVault = !hasVault();
    connect(&m_context.store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        switch (prop) {
        case VaultStore::Prop::vaultOpeningStatus:
            // A folder chosen before any vault was open has been walked and refused: the launcher
            // that waited for it shows now.
            if (!hasVault() && !m_context.store.vaultOpeningStatus() && !launcherShown())
                syncWelcome();
            // The opening status has no part in the layout, so nothing is refreshed for it.
            return;
        case VaultStore::Prop::vault:
        case VaultStore::Prop::isFocusing:
        case VaultStore::Prop::overlay:
        case VaultStore::Prop::isSidebarShown:
        case VaultStore::Prop::sidebarWidth:
        case VaultStore::Prop::isSplit:
        case VaultStore::Prop::splitNoteID:
        case VaultStore::Prop::openTabs:
        case VaultStore::Prop::selectedNoteID:
        case VaultStore::Prop::notesByID:
        case VaultStore::Prop::isExploring:
        case VaultStore::Prop::editorMode:
        case VaultStore::Prop::isGraphShown:
        case VaultStore::Prop::isInspectorShown:
        case VaultStore::Prop::focusedPane:
            refreshLayout();
            break;
        default:
            return;
        }
        // When one vault directly replaces another, both sides are false and the windows stay as
        // they are; only the layout has been refreshed.
        if (prop != VaultStore::Prop::vault || m_noVault == !hasVault())
            return;
        // Written before syncWelcome, because the hand-over in it can delete this view, after
        // which no member may be touched.
        m_noVault = !hasVault();
        syncWelcome();
    });
    // Arms the window this content is placed in, whichever window that is.
    new VaultPickerWindow::EditorWindowGuard(m_context, this);
    // Made before the first refreshLayout, which raises it over the working window it creates.
    m_prompts = m_factory.prompts(this);
    refreshLayout();
}

// Brings m_working in line with the store: removed without a vault, refreshed when it exists,
// built the first time a vault is seen.
void ContentView::refreshLayout()
{
    if (!hasVault()) {
        // Deleted on a later turn, as the change may come from inside one of its views; out of sight at once.
        if (QWidget *old = m_working) {
            // Cleared first, so that workingWindow() gives null from here on and a nested refresh
            // does not meet the widget on its way out.
            m_working = nullptr;
            layout()->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        return;
    }
    if (m_working) {
        m_working->refresh();
        return;
    }
    m_working = new WorkingWindow(m_context.store, m_factory, this);
    layout()->addWidget(m_working);
    // A new child is stacked above its older siblings, so the prompts must be raised again or the
    // working window would cover them.
    if (m_prompts)
        m_prompts->raise();
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ZanthTheme::canvasBg().resolved());
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The prompts are sized here by hand to cover the whole view, working window included.
    if (m_prompts)
        m_prompts->setGeometry(rect());
}

bool ContentView::hasVault() const
{
    return m_context.store.vault() != nullptr;
}

bool ContentView::launcherShown() const
{
    // A launcher that was not made yet and one that is hidden both count as not shown.
    const QWidget *launcher = m_context.welcome.window();
    return launcher && launcher->isVisible();
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show event goes on; when the editor window is hidden and raised again later,
    // the steps below are not repeated.
    if (std::exchange(m_appeared, true))
        return;
    QPointer<ContentView> self(this);
    // Left to the scheduler because syncWelcome may hide the very window whose show event is being
    // handled.
    m_context.scheduler.schedule(0, [self] {
        // A window closed in the meantime (a quit under way) is not brought back.
        if (self && self->isVisible())
            self->syncWelcome();
    });
    // Captures a copy of the context and not the view, so the step still runs when the view has
    // been replaced by then.
    m_context.scheduler.schedule(0, [context = m_context] { VaultPickerWindow::enforceEditorFrame(context, 0); });
}

void ContentView::later(int delayMs, void (ContentView::*step)(int), int attempt)
{
    // If the view is deleted between two tries, the pending step does nothing and its chain of
    // tries ends.
    QPointer<ContentView> self(this);
    m_context.scheduler.schedule(delayMs, [self, step, attempt] {
        if (self)
            (self.data()->*step)(attempt);
    });
}

QWidget *ContentView::editorWindow() const
{
    // The index found among the states is used on the window list, so windowStates has to keep the
    // order and length of that list. Null when no window qualifies.
    const QList<QWidget *> windows = m_context.windows.windows();
    const auto index = WindowChoice::editorIndex(TovelAppDelegate::windowStates(windows));
    return index ? windows.at(*index) : nullptr;
}

// Puts the right window in front for the store as it is now: with a vault the editor takes over,
// without one the editor is hidden and the launcher shown.
void ContentView::syncWelcome()
{
    const Preferences &preferences = m_context.store.defaults();
    const bool noVault = !hasVault();
    TovelTrace::log(QStringLiteral("[Tovel window] syncWelcome noVault=%1").arg(noVault ? 1 : 0), preferences);
    // The windows are listed and counted only while tracing is on, as nothing but the trace line
    // uses the numbers.
    if (TovelTrace::isOn(preferences)) {
        const QList<QWidget *> windows = m_context.windows.windows();
        const auto visible = std::count_if(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); });
        TovelTrace::line(QStringLiteral("[window] syncWelcome noVault=%1 windows=%2 visible=%3")
                             .arg(noVault ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(windows.size())
                             .arg(visible),
                         preferences);
    }
    QWidget *editor = editorWindow();
    if (!noVault) {
        handOverToEditor();
        return;
    }
    // A folder handed over while no vault is open is being walked: the window says so and the
    // launcher waits for the outcome rather than flashing up before the vault.
    if (m_context.store.vaultOpeningStatus() && !launcherShown())
        return;
    if (editor)
        editor->hide();
    // Shown before parking starts, because parking copies the geometry of a visible launcher.
    m_context.welcome.show(m_context.store);
    parkEditorBehindLauncher(0);
}

// Gives the editor window the launcher's geometry, trying again until the launcher is visible and
// an editor window exists. It gives up without a trace line after the last attempt.
void ContentView::parkEditorBehindLauncher(int attempt)
{
    const QWidget *launcher = m_context.welcome.window();
    if (launcher && launcher->isVisible()) {
        const QRect frame = launcher->geometry();
        // A vault opened between two tries: the hand-over places the editor from now on, and
        // parking must not move it.
        if (hasVault())
            return;
        if (QWidget *editor = editorWindow()) {
            if (editor->geometry() == frame)
                return;
            // The hidden editor window waits in the launcher's place, so that it rises where the launcher was.
            editor->setGeometry(frame);
            const Preferences &preferences = m_context.store.defaults();
            TovelTrace::log(QStringLiteral("[Tovel window] editor parked under the launcher at %1 on attempt %2").arg(frameText(frame)).arg(attempt),
                            preferences);
            TovelTrace::line(QStringLiteral("[window] parked editor at %1 attempt=%2").arg(frameText(frame)).arg(attempt), preferences);
            return;
        }
    }
    // With lastAttempt at 100, attempt 99 still books attempt 100, and attempt 100 stops here.
    if (attempt > lastAttempt - 1)
        return;
    later(retryDelayMs, &ContentView::parkEditorBehindLauncher, attempt + 1);
}

void ContentView::handOverToEditor()
{
    QWidget *editor = editorWindow();
    // Showing the editor window again can make its content anew, this view included.
    QPointer<ContentView> self(this);
    // The order of the steps comes from WindowChoice::vaultOpened, not from the order of the cases
    // below.
    for (const WindowChoice::Handover step : WindowChoice::vaultOpened) {
        switch (step) {
        case WindowChoice::Handover::raiseEditor:
            if (editor)
                WindowOps::makeKeyAndOrderFront(editor);
            // The cases that follow read m_context, which is gone if raising the editor deleted
            // this view.
            if (!self)
                return;
            break;
        case WindowChoice::Handover::hideLauncher:
            if (QWidget *launcher = m_context.welcome.window()) {
                // Noted before hiding and only from a visible launcher: raiseEditorWhenItExists
                // moves the editor to this frame.
                if (launcher->isVisible())
                    m_context.welcome.lastFrame = launcher->geometry();
                launcher->hide();
            }
            break;
        case WindowChoice::Handover::activateApp:
            m_context.windows.activate();
            break;
        }
    }
    // Needed even when the editor was raised above, as this also gives it the launcher's frame and
    // waits for an editor window that does not exist yet.
    raiseEditorWhenItExists(0);
    m_context.scheduler.schedule(0, [context = m_context] { VaultPickerWindow::enforceEditorFrame(context, 0); });
}

void ContentView::raiseEditorWhenItExists(int attempt)
{
    const Preferences &preferences = m_context.store.defaults();
    const QList<QWidget *> windows = m_context.windows.windows();
    const QList<WindowChoice::State> states = TovelAppDelegate::windowStates(windows);
    const auto index = WindowChoice::editorIndex(states);
    // A window that has no content view yet counts as not ready and is looked for again on the
    // next try.
    if (index && states.at(*index).hasContentView) {
        QWidget *editor = windows.at(*index);
        const std::optional<QRect> &lastFrame = m_context.welcome.lastFrame;
        TovelTrace::log(QStringLiteral("[Tovel morph] editor.isVisible=%1 frame=%2 lastFrame=%3")
                            .arg(editor->isVisible() ? 1 : 0)
                            .arg(frameText(editor->geometry()), lastFrame ? frameText(*lastFrame) : QStringLiteral("nil")),
                        preferences);
        // Moved before it is raised, so that a window still hidden comes up in the launcher's
        // place instead of jumping there.
        if (lastFrame && *lastFrame != editor->geometry())
            editor->setGeometry(*lastFrame);
        WindowOps::makeKeyAndOrderFront(editor);
        m_context.windows.activate();
        TovelTrace::log(QStringLiteral("[Tovel handover] editor raised on attempt %1, visible=%2").arg(attempt).arg(editor->isVisible() ? 1 : 0),
                        preferences);
        return;
    }
    // Attempts 0 to 100 have 100 waits of 50 ms between them, 5000 ms in all, which is the five
    // seconds in the message.
    if (attempt > lastAttempt - 1) {
        TovelTrace::log(QStringLiteral("[Tovel handover] NO EDITOR WINDOW after %1 tries, five seconds").arg(attempt), preferences);
        return;
    }
    later(retryDelayMs, &ContentView::raiseEditorWhenItExists, attempt + 1);
}
