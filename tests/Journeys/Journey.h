#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "RealPages.h"
#include <functional>
#include <memory>
#include <utility>

class EditorView;
class QWidget;
class TovelApp;
class TovelMainWindow;
class TovelNSTextView;

// The assembled application driven as a user drives it: started as `tovel ARGS` would start it, on
// a vault folder of its own, with keys delivered through the window system to whatever has focus
// and clicks where things are drawn; files are read back from disk. A journey never calls a
// widget's hook to make something happen that a user could not.
class Journey {
public:
    using Files = QList<std::pair<QString, QByteArray>>;

    // A fresh profile (no preferences, no recent vaults) and an empty vault folder.
    Journey();
    ~Journey();

    // --- the vault on disk
    QString vaultPath() const { return m_vault.path(); }
    QString pathOf(const QString &relative) const;
    void writeFile(const QString &relative, const QByteArray &bytes) const;
    void writeFiles(const Files &files) const;
    QByteArray readFile(const QString &relative) const;
    // Fills the vault with the benchmark generator's notes; returns their vault-relative paths.
    QStringList generateVault(int notes, int folders = 0) const;

    // --- the application's life
    // Starts the application in-process as `tovel ARGS` does (arguments as the command line gives
    // them) and waits until its main window is shown; with a folder, until that vault is open.
    void start(const QStringList &arguments = {});
    // Starts it as start() does, but waits only until the main window is shown: whatever it opens
    // may still be on its way.
    void launch(const QStringList &arguments = {});
    // Opens this journey's vault by its command line.
    void startInVault() { start({vaultPath()}); }
    // Quits through the menu key (Ctrl+Q) inside the running event loop, then lets the application
    // go as the process would at exit.
    void quit();
    // Presses `keys` inside the running event loop and waits up to `timeoutMs` for the
    // application to quit on them; when it does, it is gone as after `quit()`.
    bool quitsOn(const QKeySequence &keys, int timeoutMs = 20000);
    // Closes `window` as its title bar's close button does (the window manager asks the window to
    // close) and waits up to `timeoutMs` for the application to quit; when it does, it is gone as
    // after `quit()`.
    bool quitsOnWindowClose(QWidget *window, int timeoutMs = 20000);
    // Clicks `position` in `widget` inside the running event loop and waits up to `timeoutMs` for
    // the application to quit; when it does, it is gone as after `quit()`.
    bool quitsOnClick(QWidget *widget, QPoint position, int timeoutMs = 20000);
    // Ends the application as the session does when it logs out or its terminal closes: the
    // signal sent to this process inside the running event loop; then lets it go as quit() does.
    void endBySignal(int signal);
    // Ends the application as kill -9 does: what is on disk at this moment (the vault and the
    // support folder) is all that stays. The application goes by its usual road, and then both
    // folders are put back as they were.
    void abandon();
    // Copies what is on disk now (the vault and the support folder, in that order of need: the
    // support folder first) into `folder`. Safe from another thread while the application runs,
    // as a second process looking on is.
    void copyDiskInto(const QString &folder) const;
    // Ends the application as kill -9 at the moment of an earlier `copyDiskInto(folder)` does: it
    // goes by its usual road, then the vault and the support folder are put back as the copy holds.
    void abandonTo(const QString &folder);
    bool running() const { return bool(m_app); }
    // A second `tovel ARGS` while this one runs: its requests reach the running application, as
    // the instance channel hands them over.
    void sendFromCommandLine(const QStringList &arguments);
    TovelApp &app() const;
    TovelMainWindow &mainWindow() const;
    // The launcher's window, when it is shown.
    QWidget *launcherWindow() const;
    // Answers the folder panel the launcher opens, once it shows: the path typed into its focused
    // field, then Return. The panel runs a loop of its own, so the answer waits on a timer.
    void answerFolderPanel(const QString &folder);

    // --- input as the keyboard and mouse give it
    // The widget with keyboard focus, as the window system sees it.
    static QWidget *focusWidget();
    // One key or chord (a shortcut such as "Ctrl+O"), pressed and released on the focus window;
    // the events are then processed.
    void press(const QKeySequence &keys);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Text typed a key at a time, the window processing each key before the next, as a person
    // types. "\n" is Return.
    void type(const QString &text);
    // Text typed faster than the window answers: every key is queued before any is processed.
    void typeAhead(const QString &text);
    // Text typed and left undelivered: the window takes the keys on its next turn, after the
    // timers that are due then (an autosave, say), as keys typed while the window is busy are.
    void typeQueued(const QString &text);
    // A chord queued and left undelivered: the next `typeAhead` (or `press`) delivers it together
    // with its own keys, as when the user types on before the window has answered the shortcut.
    void pressAhead(const QKeySequence &keys);
    // Clicks at `position` in `widget`'s coordinates (where the user sees the thing drawn).
    void click(QWidget *widget, QPoint position, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(QWidget *widget);
    // Turns the mouse wheel over `position` in `widget` by `angleDeltaY` eighths of a degree
    // (positive: away from the user, scrolling up), as the window system reports it.
    void wheel(QWidget *widget, QPoint position, int angleDeltaY);

    // --- roads to a note
    // Ctrl+O, the title typed into the switcher, Return; waits until the note is shown.
    void openBySwitcher(const QString &title);
    // Writes "Long.md" holding `text`, starts in the vault and opens it by the switcher: the
    // editor's text view once it shows the whole text, or nullptr (the failure said) when it does
    // not within 30 s. Long notes take their time to arrive on a loaded machine.
    TovelNSTextView *openLongNote(const QString &text);
    // Clicks the note's row in the sidebar (opening its folders first by clicking their rows).
    void openBySidebar(const QString &relativePath);
    // The editor pane showing the selected note (the first pane), or null.
    EditorView *editor() const;
    TovelNSTextView *textView() const;
    // Clicks into the note's text below its last line, putting the caret at its end.
    void clickIntoText();
    // The editor's text as it stands (the source it will save).
    QString editorText() const;
    // The vault-relative path of the selected note, or empty.
    QString selectedNote() const;

    // --- waiting
    // Processes events until `condition` holds or `timeoutMs` passed; returns whether it held.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);
    // Waits until the file holds exactly `bytes` (the autosave wrote them).
    bool waitForFile(const QString &relative, const QByteArray &bytes, int timeoutMs = 10000) const;
    // Processes events for a while, letting timers and workers run.
    static void settle(int milliseconds = 50);
    // How long until the window processes an event posted now: how soon it answers the user.
    static int responseMilliseconds(int timeoutMs = 60000);

    // --- looking at the window
    QImage grab(QWidget *widget, QRect region = {}) const;
    // Saves a picture of `widget`'s window as NAME-APPEARANCE.png in the folder named by
    // TOVEL_JOURNEY_SHOTS, for a person to look at; does nothing when that is not set.
    // TOVEL_JOURNEY_APPEARANCE ("light", "dark") sets the appearance every journey starts in.
    void lookAt(QWidget *widget, const QString &name) const;
    // The contrast ratio (1 to 21) of the text in `image` against its background: the background
    // is the region's commonest colour, the text the colour that stands furthest from it.
    static double contrast(const QImage &image);

private:
    // Runs `ending` inside a real event loop; when the loop ends within `timeoutMs`, lets the
    // application go and answers true.
    bool endInsideEventLoop(const std::function<void()> &ending, int timeoutMs);
    QTemporaryDir m_vault;
    std::unique_ptr<TovelApp> m_app;
};

using VaultGenerator::joinedRealPages;
using VaultGenerator::realSizePage;
