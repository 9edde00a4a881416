/*
 * Runs the whole application inside the test process and drives it as a person would. A journey
 * clears the profile, lets the test write notes into the vault folder, then builds a TovelApp in
 * start or launch; keys and the wheel go in as window system events, clicks through QTest, and
 * results are read from the widgets, the store and the files. Since the application answers on
 * later turns of the event loop, steps are followed by waitUntil or settle, which run that loop.
 * m_app is set only between a launch and the end of that run, and the ways of quitting start an
 * event loop of their own, then destroy the application.
 */
#include "Journey.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/InstanceMessage.h"
#include "Tovel/QuitSignals.h"
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"
#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "Tovel/TovelWelcomeWindow.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelStore/VaultStore.h"
#include "VaultGenerator.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QHash>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Forgets what an earlier journey of this process left in the profile: its preferences (recent
// vaults, the last note, settings) and its support files.
void freshProfile()
{
    Preferences &preferences = Preferences::standard();
    for (const QString &key : preferences.keys())
        preferences.remove(key);
    const std::optional<QString> folder = TovelSupportDirectory::tovelFolderPath();
    QDir support(folder.value_or(QString()));
    // Without a folder the QDir above stands for the working directory, so testing the optional as
    // well keeps this from emptying the directory the tests run in.
    if (folder && support.exists()) {
        for (const QString &entry : support.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            QFileInfo(support.filePath(entry)).isDir() ? QDir(support.filePath(entry)).removeRecursively() : QFile::remove(support.filePath(entry));
    }
    // A person looking at the screenshots picks the appearance every journey starts in.
    if (const QString appearance = qEnvironmentVariable("TOVEL_JOURNEY_APPEARANCE"); !appearance.isEmpty())
        preferences.setValue(QStringLiteral("appearancePreference"), appearance);
}

// The window the window system delivers keys to: the focus window, else the active one.
QWindow *keyWindow()
{
    // The result can still be null: no window may be active, and an active widget has no handle
    // until its native window is made.
    if (QWindow *window = QGuiApplication::focusWindow())
        return window;
    if (QWidget *active = QApplication::activeWindow())
        return active->windowHandle();
    return nullptr;
}

// One key event as the platform hands it over; shortcuts are looked up first, as xcb does.
void post(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWindow *window = keyWindow();
    if (!window) {
        // A window manager gives the keys back to a window when the active one closes; here, where
        // none runs, the window left in front takes them as it would.
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *top : tops) {
            if (top->isVisible() && top->isWindow() && !(top->windowFlags() & Qt::Popup) && top->windowHandle()) {
                top->activateWindow();
                Journey::waitUntil([] { return keyWindow() != nullptr; }, 1000);
                break;
            }
        }
        window = keyWindow();
    }
    // A failed ASSERT returns from this function only; the caller carries on as if the key had
    // been posted.
    ASSERT_NE(window, nullptr) << "no window has keyboard focus";
    // This only queues the event. Nothing reacts until the event loop runs, which is what lets
    // typeAhead and typeQueued pile keys up.
    QWindowSystemInterface::handleExtendedKeyEvent(window, type, key, modifiers, 0, 0, 0, text);
}

// The key a character is typed with, and the modifiers it needs.
std::pair<int, Qt::KeyboardModifiers> keyOf(QChar c)
{
    if (c == QLatin1Char('\n'))
        return {Qt::Key_Return, Qt::NoModifier};
    if (c == QLatin1Char('\t'))
        return {Qt::Key_Tab, Qt::NoModifier};
    // Qt numbers the letter keys by their capitals, so 'a' gives Qt::Key_A with no modifier and
    // 'A' gives the same key with Shift.
    if (c.isLetter() && c.unicode() < 0x80)
        return {c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier};
    // Digits, spaces and punctuation have key codes equal to their ASCII codes; '?' goes as
    // Qt::Key_Question, without Shift.
    if (c.unicode() < 0x80)
        return {c.unicode(), Qt::NoModifier};
    // A character outside ASCII, such as 'é', has its text in the event to identify it, not its
    // key.
    return {Qt::Key_unknown, Qt::NoModifier};
}

// Posts a press and a release without delivering them. A newline travels as a carriage return, the
// text a Return key carries.
void postCharacter(QChar c)
{
    const auto [key, modifiers] = keyOf(c);
    const QString text = c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c);
    post(QEvent::KeyPress, key, modifiers, text);
    post(QEvent::KeyRelease, key, modifiers, text);
}

// Delivers what the window system queued, as the event loop does on its next turn.
void deliver()
{
    // The flush turns queued window system events into key and wheel events; processEvents then
    // runs what their handlers posted in turn.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

// The first match in findChildren's order wins, at any depth below the root; the root itself is
// not considered. isVisible is false for a child whose parent is hidden, so pages out of sight are
// passed over.
template <typename T> T *visibleChild(QWidget *root)
{
    if (!root)
        return nullptr;
    for (T *child : root->findChildren<T *>()) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

// A vault is open and every note in it read (no stub waits for its file).
bool vaultLoaded(const VaultStore &store)
{
    if (!store.vault())
        return false;
    // none_of is true for an empty range, so a vault without notes counts as loaded.
    const auto &notes = store.notesByID();
    return std::none_of(notes.keyBegin(), notes.keyEnd(), [&](const QString &id) { return store.isStub(id); });
}

// Relative luminance as WCAG defines it. The three weights add up to 1, so black gives 0 and white
// gives 1.
double luminance(QColor colour)
{
    // Scales a channel to 0..1 and undoes the sRGB curve, which is a straight line near black: 10
    // / 255 is about 0.0392 and takes the division, 11 / 255 is about 0.0431 and takes the power.
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

} // namespace

// The profile is cleared here and not in start, so preferences a test sets before starting
// survive, and a second start in the same journey finds what the first one left.
Journey::Journey()
{
    freshProfile();
}

Journey::~Journey()
{
    // The application is still running here when a test ends without quitting, for instance after
    // a failed ASSERT returned early.
    if (m_app)
        quit();
    // Windows the application left (dialogs, popups) go with it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            widget->close();
    }
    // Lets deferred deletions of the closed windows happen now, before the next journey looks
    // through the top-level widgets.
    settle(10);
}

QString Journey::pathOf(const QString &relative) const
{
    return m_vault.filePath(relative);
}

// Missing folders on the way are made and an existing file is replaced. The bytes reach the disk
// when the QFile is closed at the end of the function.
void Journey::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString path = pathOf(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

void Journey::writeFiles(const Files &files) const
{
    for (const auto &[relative, bytes] : files)
        writeFile(relative, bytes);
}

QByteArray Journey::readFile(const QString &relative) const
{
    QFile file(pathOf(relative));
    // A file that cannot be opened reads as empty, the same as a file with nothing in it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList Journey::generateVault(int notes, int folders) const
{
    return VaultGenerator::generate(vaultPath(), notes, 42, folders).noteIds;
}

void Journey::start(const QStringList &arguments)
{
    launch(arguments);
    // A failed ASSERT inside launch returns only from launch, so the pointer has to be checked
    // before it is used below.
    if (!m_app)
        return;
    // With a folder, or without one and a vault to come back to, the vault opens; otherwise the
    // launcher shows.
    const bool folder = std::any_of(arguments.begin(), arguments.end(), [](const QString &a) { return QFileInfo(a).isDir(); });
    // Without a folder argument either outcome is right, so the wait ends on whichever comes
    // first; which one it was decides the next step.
    if (!folder)
        ASSERT_TRUE(waitUntil([&] { return launcherWindow() || m_app->store().vault(); })) << "neither a vault nor the launcher showed";
    // A vault can be open while its notes are still being read, hence the wait for vaultLoaded,
    // with a limit long enough for large vaults. When the launcher came up instead, the main
    // window is not activated.
    if (folder || m_app->store().vault()) {
        ASSERT_TRUE(waitUntil([&] { return vaultLoaded(m_app->store()); }, 60000)) << "the vault never opened";
        mainWindow().activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &mainWindow(); })) << "the main window never became active";
    }
    settle();
}

void Journey::launch(const QStringList &arguments)
{
    // One journey runs one application at a time; it can launch again once the earlier run has
    // ended.
    ASSERT_FALSE(m_app) << "the application is running already";
    const auto messages = InstanceMessage::fromArguments(arguments, QDir::currentPath(), [] { return QString(); });
    ASSERT_TRUE(messages.has_value()) << "arguments the command line refuses";
    // As the program's main does: the session's signals quit, the requests wait in the delegate
    // until the window shows.
    QuitSignals::install();
    m_app = std::make_unique<TovelApp>(TovelApp::Environment{});
    for (const InstanceMessage &message : *messages) {
        // A plain reopen request is dropped at a start, where the launch below shows the window
        // anyway; sendFromCommandLine hands on every message.
        if (message.type != InstanceMessage::reopen)
            m_app->handle(message);
    }
    m_app->launch();
    ASSERT_TRUE(waitUntil([&] { return m_app->mainWindow().isVisible(); })) << "the main window never showed";
}

void Journey::quit()
{
    // Ctrl+Q ends the event loop, so it is pressed from inside one; the application saves on its
    // way out, as the process does before exiting.
    EXPECT_TRUE(quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q))) << "Ctrl+Q did not quit";
    // Still set only if the key press failed to end the loop in time. Destroying the application
    // regardless lets the journey launch again.
    if (m_app) {
        m_app.reset();
        settle(10);
    }
}

// True when the keys ended the event loop before the limit; the application is then already
// destroyed.
bool Journey::quitsOn(const QKeySequence &keys, int timeoutMs)
{
    return endInsideEventLoop([this, keys] { press(keys); }, timeoutMs);
}

bool Journey::quitsOnWindowClose(QWidget *window, int timeoutMs)
{
    // The close happens on a later turn, by which time the window may be gone. The QPointer is
    // null then, nothing is sent, and the watchdog turns the wait into false.
    QPointer<QWidget> target = window;
    return endInsideEventLoop([target] {
        // Synchronous delivery has the close event handled within this call instead of waiting in
        // the window system's queue.
        if (target && target->windowHandle())
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(target->windowHandle());
    }, timeoutMs);
}

bool Journey::quitsOnClick(QWidget *widget, QPoint position, int timeoutMs)
{
    QPointer<QWidget> target = widget;
    return endInsideEventLoop([target, position] {
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, position);
    }, timeoutMs);
}

// Runs `ending` inside a real event loop and reports whether that loop ended by itself. On true
// the application has been destroyed; on a timeout it is left standing, and quit and endBySignal
// then reset it themselves.
bool Journey::endInsideEventLoop(const std::function<void()> &ending, int timeoutMs)
{
    EXPECT_TRUE(m_app);
    if (!m_app)
        return false;
    // Queued for the first turn of exec below. Run directly, its request to exit would come before
    // any loop was running and have no effect.
    QTimer::singleShot(0, ending);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    // Started before exec, as exec blocks; without it an ending that does not quit would hang the
    // whole test run.
    watchdog.start(timeoutMs);
    QApplication::exec();
    watchdog.stop();
    if (timedOut)
        return false;
    // Only after exec has returned, so the application is not destroyed under its own event
    // handlers.
    m_app.reset();
    settle(10);
    return true;
}

namespace {

// Copies the folder's files and folders (hidden ones too) into `to`, which exists.
void copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // A linked folder is not entered, so a link pointing back up the tree cannot make the copy
        // recurse forever.
        if (entry.isDir() && !entry.isSymLink()) {
            QDir().mkpath(target);
            copyTree(entry.filePath(), target);
        } else {
            // QFile::copy refuses to overwrite, so a file already in the target keeps its old
            // content. That is why callers empty the target before copying a snapshot back.
            QFile::copy(entry.filePath(), target);
        }
    }
}

// Empties the folder, keeping the folder itself (it may be a mount point).
void emptyFolder(const QString &folder)
{
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // A link to a folder is removed as a link; following it would delete files outside this
        // folder.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

} // namespace

// Leaves the disk as if the application had died at this moment. The vault and support folders are
// copied while it runs, it then quits normally, and the copies replace whatever it saved on the
// way out.
void Journey::abandon()
{
    ASSERT_TRUE(m_app);
    QTemporaryDir left;
    const QString support = TovelSupportDirectory::tovelFolderPath().value_or(QString());
    QDir().mkpath(left.filePath(QStringLiteral("vault")));
    QDir().mkpath(left.filePath(QStringLiteral("support")));
    copyTree(vaultPath(), left.filePath(QStringLiteral("vault")));
    if (!support.isEmpty())
        copyTree(support, left.filePath(QStringLiteral("support")));
    // Must come after the copies and before the restore: the quit writes to both folders, and
    // those writes are what has to be undone.
    quit();
    emptyFolder(vaultPath());
    copyTree(left.filePath(QStringLiteral("vault")), vaultPath());
    if (!support.isEmpty()) {
        QDir().mkpath(support);
        emptyFolder(support);
        copyTree(left.filePath(QStringLiteral("support")), support);
    }
}

// Takes the snapshot abandonTo puts back. Files already in `folder` are not overwritten, so each
// snapshot needs a folder of its own.
void Journey::copyDiskInto(const QString &folder) const
{
    const QString support = TovelSupportDirectory::tovelFolderPath().value_or(QString());
    QDir().mkpath(folder + QStringLiteral("/support"));
    QDir().mkpath(folder + QStringLiteral("/vault"));
    if (!support.isEmpty())
        copyTree(support, folder + QStringLiteral("/support"));
    copyTree(vaultPath(), folder + QStringLiteral("/vault"));
}

// Like abandon, but returns to a snapshot taken earlier with copyDiskInto, so a test can pick the
// moment of the crash afterwards.
void Journey::abandonTo(const QString &folder)
{
    ASSERT_TRUE(m_app);
    quit();
    emptyFolder(vaultPath());
    copyTree(folder + QStringLiteral("/vault"), vaultPath());
    const QString support = TovelSupportDirectory::tovelFolderPath().value_or(QString());
    if (!support.isEmpty()) {
        QDir().mkpath(support);
        emptyFolder(support);
        copyTree(folder + QStringLiteral("/support"), support);
    }
}

void Journey::sendFromCommandLine(const QStringList &arguments)
{
    ASSERT_TRUE(m_app) << "nothing runs to deliver to";
    const auto messages = InstanceMessage::fromArguments(arguments, QDir::currentPath(), [] { return QString(); });
    ASSERT_TRUE(messages.has_value()) << "arguments the command line refuses";
    for (const InstanceMessage &message : *messages)
        m_app->handle(message);
    settle();
}

// Sends the signal to this very process, from inside the event loop. QuitSignals, installed by
// launch, has to turn it into a quit, else it would act on the test program itself.
void Journey::endBySignal(int signal)
{
    EXPECT_TRUE(endInsideEventLoop([signal] { ::kill(::getpid(), signal); }, 20000)) << "the signal did not end the application";
    if (m_app) {
        m_app.reset();
        settle(10);
    }
}

// Valid only while the application runs; neither this nor mainWindow checks the pointer.
TovelApp &Journey::app() const
{
    return *m_app;
}

TovelMainWindow &Journey::mainWindow() const
{
    return m_app->mainWindow();
}

QWidget *Journey::launcherWindow() const
{
    QWidget *window = m_app ? m_app->welcome().window() : nullptr;
    return window && window->isVisible() ? window : nullptr;
}

// Call this before the step that opens the panel: a modal dialog may not return until it is
// answered, so the answer has to be waiting already. The timer lives on the heap because it
// outlasts this call.
void Journey::answerFolderPanel(const QString &folder)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [this, folder, poll] {
        if (!qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            return;
        // Stopped first, since settle and the key presses below run the event loop, where the
        // timer would fire again and answer twice.
        poll->stop();
        poll->deleteLater();
        settle();
        ASSERT_TRUE(qobject_cast<QLineEdit *>(focusWidget())) << "the panel's name field has no focus";
        // Selects what the field already holds, so the typed folder replaces it.
        press(QKeySequence(Qt::CTRL | Qt::Key_A));
        type(folder);
        press(Qt::Key_Return);
    });
    poll->start(50);
}

QWidget *Journey::focusWidget()
{
    return QApplication::focusWidget();
}

// A key sequence can hold several chords; they are pressed one after the other, each delivered
// before the next.
void Journey::press(const QKeySequence &keys)
{
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        press(int(combination.key()), combination.keyboardModifiers());
    }
}

void Journey::press(int key, Qt::KeyboardModifiers modifiers)
{
    // Printable keys without a command modifier carry their text, as a keyboard gives it.
    QString text;
    // With Ctrl, Alt or Meta held the text stays empty. Otherwise Qt::Key_A gives "a", or "A" with
    // Shift, and Qt::Key_1 gives "1" either way.
    if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if (key == Qt::Key_Backspace)
            text = QStringLiteral("\b");
        else if (key == Qt::Key_Escape)
            text = QString(QChar(0x1b));
        else if (key >= 0x20 && key < 0x7f)
            text = (modifiers & Qt::ShiftModifier) ? QString(QChar(key)) : QString(QChar(key)).toLower();
    }
    post(QEvent::KeyPress, key, modifiers, text);
    post(QEvent::KeyRelease, key, modifiers, text);
    deliver();
}

// Each character is handled before the next is posted, like slow typing; use typeAhead for keys
// that arrive faster than the application answers.
void Journey::type(const QString &text)
{
    for (const QChar c : text) {
        postCharacter(c);
        deliver();
    }
}

// Posts all the characters first and delivers them together, so they are waiting in the queue when
// the first one is handled.
void Journey::typeAhead(const QString &text)
{
    for (const QChar c : text)
        postCharacter(c);
    deliver();
}

// Leaves the keys undelivered: nothing is typed until the caller runs the event loop, for example
// through waitUntil.
void Journey::typeQueued(const QString &text)
{
    for (const QChar c : text)
        postCharacter(c);
}

// Queues chords without delivering them. The events carry no text even for printable keys, so this
// suits shortcuts and not typing.
void Journey::pressAhead(const QKeySequence &keys)
{
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        post(QEvent::KeyPress, int(combination.key()), combination.keyboardModifiers(), QString());
        post(QEvent::KeyRelease, int(combination.key()), combination.keyboardModifiers(), QString());
    }
}

void Journey::click(QWidget *widget, QPoint position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << "clicking a widget that is not shown";
    QTest::mouseClick(widget, button, modifiers, position);
    deliver();
}

void Journey::click(QWidget *widget)
{
    // Checked here too, because the widget's rectangle is read before the other overload can test
    // for null.
    ASSERT_NE(widget, nullptr);
    click(widget, widget->rect().center());
}

void Journey::wheel(QWidget *widget, QPoint position, int angleDeltaY)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << "turning the wheel over a widget that is not shown";
    QWidget *top = widget->window();
    // The event needs the position twice, in the coordinates of the top-level window and in those
    // of the screen.
    const QPoint local = widget->mapTo(top, position);
    QWindowSystemInterface::handleWheelEvent(top->windowHandle(), local, widget->mapToGlobal(position), QPoint(),
                                             QPoint(0, angleDeltaY));
    deliver();
}

void Journey::openBySwitcher(const QString &title)
{
    press(QKeySequence(Qt::CTRL | Qt::Key_O));
    ASSERT_TRUE(waitUntil([] { return visibleChild<QuickSwitcherView>(QApplication::activeWindow()) != nullptr; }))
        << "Ctrl+O showed no switcher";
    settle();
    type(title);
    // The switcher ranks on a later turn; Return opens the first row.
    settle(200);
    VaultStore &store = m_app->store();
    press(Qt::Key_Return);
    // Selection alone is not enough: the editor must show the same note as well. The title has to
    // match in full, so a different first row ends in a timeout and not in a test running on the
    // wrong note.
    ASSERT_TRUE(waitUntil([&] {
        const auto note = store.selectedNote();
        return note && note->title() == title && editor() && editor()->note().id() == note->id();
    })) << "the switcher did not open " << qPrintable(title);
    settle();
}

// Expects a journey that has not started, since it writes the note before opening the vault. It
// reports failures with ADD_FAILURE and returns null, because ASSERT cannot be used in a function
// that returns a value.
TovelNSTextView *Journey::openLongNote(const QString &text)
{
    writeFiles({{QStringLiteral("Long.md"), text.toUtf8()}});
    startInVault();
    openBySwitcher(QStringLiteral("Long"));
    TovelNSTextView *view = textView();
    if (!view) {
        ADD_FAILURE() << "the switcher showed no editor for Long";
        return nullptr;
    }
    // The note counts as shown only when the editor holds the complete text, not just its
    // beginning.
    if (!waitUntil([&] { return editorText() == text; }, 30000)) {
        ADD_FAILURE() << "the note never showed";
        return nullptr;
    }
    return view;
}

void Journey::openBySidebar(const QString &relativePath)
{
    auto *tree = visibleChild<TovelOutlineSidebar>(&mainWindow());
    ASSERT_NE(tree, nullptr) << "no sidebar is shown";
    // Each folder on the way is opened by a click on its row's disclosure, as a user does.
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    QModelIndex parent;
    for (int depth = 0; depth < parts.size(); ++depth) {
        // Folders are listed by their full name and the last part without its suffix:
        // "Work/Plan.v2.md" looks for "Work" and then "Plan.v2".
        const QString name = depth + 1 == parts.size() ? QFileInfo(parts[depth]).completeBaseName() : parts[depth];
        QModelIndex found;
        // The rows are searched anew on each try, as children may only appear some turns after
        // their folder opens. An invalid parent index stands for the top level.
        ASSERT_TRUE(waitUntil([&] {
            const int rows = tree->model()->rowCount(parent);
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = tree->model()->index(row, 0, parent);
                if (index.data(Qt::DisplayRole).toString() == name) {
                    found = index;
                    return true;
                }
            }
            return false;
        })) << "no sidebar row " << qPrintable(name);
        // The row has to be scrolled into view before its rectangle is taken, or the click could
        // land outside the viewport.
        tree->scrollTo(found);
        settle();
        const QRect row = tree->visualRect(found);
        if (depth + 1 < parts.size()) {
            // A folder opens by its disclosure triangle, drawn in the indentation before the row.
            if (!tree->isExpanded(found))
                click(tree->viewport(), QPoint(row.left() - tree->indentation() / 2, row.center().y()));
            // The next round searches among this folder's children, so it must be open first. A
            // folder that was open already is not clicked, which would close it.
            ASSERT_TRUE(waitUntil([&] { return tree->isExpanded(found); }, 2000)) << "folder row did not open";
        } else {
            click(tree->viewport(), row.center());
        }
        parent = found;
    }
    VaultStore &store = m_app->store();
    // Only Markdown notes open in the editor; a board or a document shows in a pane of its own.
    const bool text = QFileInfo(relativePath).suffix().compare(QLatin1String("md"), Qt::CaseInsensitive) == 0;
    ASSERT_TRUE(waitUntil([&] {
        const auto note = store.selectedNote();
        return note && note->relativePath == relativePath && (!text || (editor() && editor()->note().id() == note->id()));
    })) << "the sidebar did not open " << qPrintable(relativePath);
    settle();
}

EditorView *Journey::editor() const
{
    return m_app ? visibleChild<EditorView>(&mainWindow()) : nullptr;
}

TovelNSTextView *Journey::textView() const
{
    EditorView *view = editor();
    return view ? view->textView() : nullptr;
}

void Journey::clickIntoText()
{
    TovelNSTextView *view = textView();
    ASSERT_NE(view, nullptr) << "no editor is shown";
    // Below the last line of a short note; for a long one, the end through the keyboard.
    QWidget *viewport = view->viewport();
    // A click on a window that is not the active one brings it to the front, as a window manager
    // does; here, where none runs, a window that closed leaves no window active.
    if (QApplication::activeWindow() != view->window() && !QApplication::activeModalWidget()) {
        view->window()->activateWindow();
        waitUntil([&] { return QApplication::activeWindow() == view->window(); }, 2000);
    }
    click(viewport, QPoint(viewport->width() / 2, viewport->height() - 4));
    // The click goes to the viewport, but the keyboard focus is expected on the text view that
    // owns it.
    ASSERT_TRUE(waitUntil([&] { return focusWidget() == view; })) << "a click into the text left the focus elsewhere";
    // Puts the caret at the end of the text wherever the click landed.
    press(QKeySequence(Qt::CTRL | Qt::Key_End));
}

// Empty both for an empty note and when no editor is shown; a test that must tell them apart
// should check editor().
QString Journey::editorText() const
{
    TovelNSTextView *view = textView();
    return view ? view->string() : QString();
}

QString Journey::selectedNote() const
{
    const auto note = m_app ? m_app->store().selectedNote() : std::nullopt;
    return note ? note->relativePath : QString();
}

// The condition is tested before any event runs, so one that already holds returns at once. It is
// tested again after each turn, including the last, before the time limit is looked at.
bool Journey::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep leaves time for other threads and keeps the wait from using a full
        // processor core.
        QTest::qSleep(2);
    }
    return true;
}

bool Journey::waitForFile(const QString &relative, const QByteArray &bytes, int timeoutMs) const
{
    // A missing file reads as empty, so waiting for empty bytes also succeeds when the file does
    // not exist.
    return waitUntil([&] { return readFile(relative) == bytes; }, timeoutMs);
}

void Journey::settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        // Plain processEvents can leave deleteLater objects alive when no outer loop is running,
        // so their deletion is asked for explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < milliseconds);
}

int Journey::responseMilliseconds(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    bool answered = false;
    QObject probe;
    // The call lines up behind events already posted, so the time until it runs shows how long
    // pending work keeps the application from answering. If the limit passes first, the probe's
    // destruction discards the call, which would otherwise write to a variable that is gone.
    QMetaObject::invokeMethod(&probe, [&] { answered = true; }, Qt::QueuedConnection);
    while (!answered && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return int(timer.elapsed());
}

// Saves the whole window around the widget, and only when the screenshot folder is set in the
// environment. With the name "editor" and the appearance "dark" the file is editor-dark.png.
void Journey::lookAt(QWidget *widget, const QString &name) const
{
    const QString folder = qEnvironmentVariable("TOVEL_JOURNEY_SHOTS");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    const QString appearance = qEnvironmentVariable("TOVEL_JOURNEY_APPEARANCE", QStringLiteral("system"));
    grab(widget->window()).save(QDir(folder).filePath(name + QLatin1Char('-') + appearance + QStringLiteral(".png")));
}

QImage Journey::grab(QWidget *widget, QRect region) const
{
    // An empty rectangle asks for the whole widget; QWidget::grab reads a size of -1 by -1 as
    // reaching to its edges.
    return widget->grab(region.isNull() ? QRect(QPoint(0, 0), QSize(-1, -1)) : region).toImage();
}

// Takes the commonest colour as the background and returns the strongest contrast of another
// colour against it. One pixel is enough to set the result, so the paler edges of smoothed letters
// do not lower it. An empty or single-coloured image gives 1.
double Journey::contrast(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        // Setting the alpha bits makes pixels that differ only in transparency count as one
        // colour.
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    if (counts.isEmpty())
        return 1;
    QRgb background = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    const double backgroundLuminance = luminance(QColor(background));
    double best = 1;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const double l = luminance(QColor(it.key()));
        // The WCAG contrast ratio, lighter over darker: black on white gives (1 + 0.05) / (0 +
        // 0.05) = 21, and a colour against itself gives 1.
        const double ratio = (std::max(l, backgroundLuminance) + 0.05) / (std::min(l, backgroundLuminance) + 0.05);
        best = std::max(best, ratio);
    }
    return best;
}

