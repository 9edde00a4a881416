// A scripted session in the assembled application on a large vault: the vault opened, then fifty
// everyday actions taken through the window's keys and menus with typing in between, while a
// watchdog on the window's thread notes every stall longer than 50 ms.
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "SessionWatchdog.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Overlay/MoveNoteOverlay.h"
#include "Tovel/QuickSwitcher/QuickSwitcherList.h"
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"
#include "Tovel/Toolbar/TovelCreationMenu.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "Tovel/Window/Prompts/TemplateQuestionsSheet.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QThread>
#include <QToolButton>
#include <qpa/qwindowsysteminterface.h>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

// The target; SESSION_STALL_MS lists shorter stalls too (the open's own target is 32 ms).
const double stallMs = qEnvironmentVariableIntValue("SESSION_STALL_MS") > 0 ? qEnvironmentVariableIntValue("SESSION_STALL_MS") : 50;
const int actionCount = qEnvironmentVariableIntValue("SESSION_ACTIONS") > 0 ? qEnvironmentVariableIntValue("SESSION_ACTIONS") : 50;
// Under `perf record --control fifo:CTL -D -1`, with TOVEL_PERF_CONTROL naming that fifo, only the
// actions whose numbers (in the list below, from 0) SESSION_PROFILE names are recorded with the
// typing after them, e.g. "0,6,7": not the other actions. "open" records the vault's opening.
const QStringList profiled = qEnvironmentVariable("SESSION_PROFILE").split(QLatin1Char(','), Qt::SkipEmptyParts);
const bool profilesOpening = profiled.contains(QStringLiteral("open"));
const QList<int> profiledActions = [] {
    QList<int> kinds;
    for (const QString &number : profiled) {
        bool isNumber = false;
        const int kind = number.toInt(&isNumber);
        if (isNumber)
            kinds.append(kind);
    }
    return kinds;
}();

// A quick typist's pace: the window has this long to answer one key before the next comes.
constexpr int keyIntervalMs = 60;

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < ms);
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 8000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

QWindow *keyWindow()
{
    if (QWindow *window = QGuiApplication::focusWindow())
        return window;
    if (QWidget *active = QApplication::activeWindow())
        return active->windowHandle();
    return nullptr;
}

// One key as the window system hands it over, shortcuts looked up first.
void post(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWindow *window = keyWindow();
    if (!window) {
        // A window manager gives the keys back to a window when the active one closes; here, where
        // none runs, the window left in front takes them as it would.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isWindow() && !(top->windowFlags() & Qt::Popup) && top->windowHandle()) {
                top->activateWindow();
                waitFor([] { return keyWindow() != nullptr; }, 1000);
                break;
            }
        }
        window = keyWindow();
    }
    if (!window) {
        std::fprintf(stderr, "no window takes the keys\n");
        return;
    }
    QWindowSystemInterface::handleExtendedKeyEvent(window, QEvent::KeyPress, key, modifiers, 0, 0, 0, text);
    QWindowSystemInterface::handleExtendedKeyEvent(window, QEvent::KeyRelease, key, modifiers, 0, 0, 0, text);
    QWindowSystemInterface::flushWindowSystemEvents();
}

void press(QKeySequence keys)
{
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        QString text;
        if (combination.key() == Qt::Key_Return)
            text = QStringLiteral("\r");
        else if (combination.key() == Qt::Key_Escape)
            text = QString(QChar(0x1b));
        post(int(combination.key()), combination.keyboardModifiers(), text);
    }
    settle(keyIntervalMs);
}

void type(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            press(QKeySequence(Qt::Key_Return));
            continue;
        }
        const bool letter = c.isLetter() && c.unicode() < 0x80;
        const int key = letter ? c.toUpper().unicode() : c.unicode();
        post(key, letter && c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        settle(keyIntervalMs);
    }
}

// A copy of the generated vault, so that the session's writes leave the kept one as it was made.
void copyVault(const QString &from, const QString &to)
{
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from + QStringLiteral("/."), to}) != 0)
        qFatal("cannot copy the vault");
    QFile::remove(to + QStringLiteral("/.complete"));
}

struct Session {
    Session(BenchWindow &shown, SessionWatchdog &watch) : window(shown), watchdog(watch) {}

    BenchWindow &window;
    SessionWatchdog &watchdog;
    QStringList failures;
    int cycle = 0;
    bool haveTemplate = false;
    QString action;

    // What follows is charged to this part of the action.
    void phase(const QString &part) { watchdog.setStep(action + QStringLiteral(": ") + part); }

    VaultStore &store() const { return window.app().store(); }
    TovelMainWindow &mainWindow() const { return window.app().mainWindow(); }

    QString selectedId() const
    {
        const auto note = store().selectedNote();
        return note ? note->id() : QString();
    }

    EditorView *editor() const
    {
        for (EditorView *view : mainWindow().findChildren<EditorView *>())
            if (view->isVisible() && view->textView())
                return view;
        return nullptr;
    }

    static QLineEdit *focusedField() { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }

    void expect(bool reached, const QString &what)
    {
        if (reached)
            return;
        failures.append(QStringLiteral("cycle %1: %2").arg(cycle).arg(what));
        QStringList chain;
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            chain.append(QString::fromLatin1(w->metaObject()->className()));
        std::fprintf(stderr, "  script: %s (focus on %s; active window %s)\n", qPrintable(what), qPrintable(chain.join(QStringLiteral(" < "))),
                     QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
        // A dialog left open says why; it is answered so that the session goes on.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeWindow())) {
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    std::fprintf(stderr, "    dialog: %s\n", qPrintable(label->text()));
            dialog->reject();
            settle(100);
        }
    }

    // The window is the active one again, as a click on it makes it after a sheet closed.
    void frontWindow()
    {
        if (QApplication::activeWindow() != &mainWindow()) {
            mainWindow().activateWindow();
            waitFor([&] { return QApplication::activeWindow() == &mainWindow(); }, 2000);
        }
    }

    // A few words at the end of the shown note, a key at a time.
    void typeIntoNote()
    {
        frontWindow();
        EditorView *shown = editor();
        if (!shown) {
            expect(false, QStringLiteral("no editor to type into"));
            return;
        }
        shown->textView()->setFocus(Qt::MouseFocusReason);
        press(QKeySequence(Qt::CTRL | Qt::Key_End));
        type(QStringLiteral(" and then some more"));
    }

    void newNote()
    {
        const QString before = selectedId();
        // Ctrl+N makes "Untitled" and refuses once it is taken; later notes come from the
        // toolbar's New Note, which takes the next free title.
        if (!QFileInfo::exists(window.vaultPath() + QStringLiteral("/Untitled.md")))
            press(QKeySequence(Qt::CTRL | Qt::Key_N));
        else
            expect(chooseInCreationMenu({store().newNoteMenuTitle()}), QStringLiteral("no New Note item"));
        expect(waitFor([&] { return selectedId() != before && selectedId().contains(QStringLiteral("Untitled")); }),
               QStringLiteral("New Note made no note"));
    }

    void quickSwitcher()
    {
        const QList<TovelNote> &notes = store().notes();
        const QString title = notes.at((cycle * 7919 + 4001) % notes.size()).title();
        phase(QStringLiteral("Ctrl+O"));
        press(QKeySequence(Qt::CTRL | Qt::Key_O));
        expect(waitFor([] { return focusedField() != nullptr; }), QStringLiteral("Ctrl+O showed no switcher"));
        phase(QStringLiteral("typing"));
        type(title.left(10));
        // Return opens the first row once the newest query's answer is in.
        expect(waitFor([&] {
                   auto *switcher = mainWindow().findChild<QuickSwitcherView *>();
                   return switcher && switcher->isVisible() && switcher->list()->rowEntry(0) != nullptr;
               }),
               QStringLiteral("the switcher showed no row for ") + title.left(10));
        phase(QStringLiteral("Return, the note opens"));
        press(QKeySequence(Qt::Key_Return));
        expect(waitFor([&] { return store().overlay() == VaultStore::Overlay::none; }), QStringLiteral("the switcher stayed open"));
    }

    void movePanel()
    {
        const auto panelShown = [&] {
            auto *panel = mainWindow().findChild<MoveNoteOverlay *>();
            return panel && panel->isVisible() && QApplication::focusWidget() == panel->field();
        };
        phase(QStringLiteral("Ctrl+Shift+M"));
        press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
        expect(waitFor(panelShown), QStringLiteral("Ctrl+Shift+M showed no move panel"));
        phase(QStringLiteral("typing"));
        type(QStringLiteral("pro"));
        // Into the first folder that matches: the note moves and the vault's list follows.
        phase(QStringLiteral("Return, the note moves"));
        press(QKeySequence(Qt::Key_Return));
        expect(waitFor([&] { return store().overlay() == VaultStore::Overlay::none; }), QStringLiteral("the move panel stayed open"));
    }

    void goToDate()
    {
        const QString before = selectedId();
        phase(QStringLiteral("Ctrl+Alt+D, a day back"));
        press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
        settle(200);
        // A day further back each time: a day with no note yet.
        for (int back = 0; back <= cycle; ++back)
            press(QKeySequence(Qt::Key_Left));
        phase(QStringLiteral("Return, the day's note is made"));
        press(QKeySequence(Qt::Key_Return));
        const QString day = QDate::currentDate().addDays(-(cycle + 1)).toString(Qt::ISODate);
        expect(waitFor([&] { return selectedId().contains(day); }), QStringLiteral("Go to Date did not open ") + day);
    }

    void sort()
    {
        const QString wanted = cycle % 2 == 0 ? QStringLiteral("Name (Z to A)") : QStringLiteral("Name (A to Z)");
        QToolButton *button = nullptr;
        for (QToolButton *candidate : mainWindow().findChildren<QToolButton *>())
            if (candidate->isVisible() && candidate->accessibleName() == QStringLiteral("Change Sort Order"))
                button = candidate;
        QAction *choice = nullptr;
        if (button && button->menu())
            for (QAction *action : button->menu()->actions())
                if (action->text() == wanted)
                    choice = action;
        expect(choice != nullptr, QStringLiteral("no sort menu item ") + wanted);
        if (choice)
            choice->trigger(); // what choosing it in the menu does
        settle(keyIntervalMs);
    }

    void search()
    {
        phase(QStringLiteral("Ctrl+Shift+F"));
        press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        expect(waitFor([] { return focusedField() != nullptr; }), QStringLiteral("Ctrl+Shift+F showed no search"));
        phase(QStringLiteral("typing"));
        const QStringList words{QStringLiteral("project"), QStringLiteral("river"), QStringLiteral("notes"), QStringLiteral("garden")};
        type(words.at(cycle % words.size()));
        settle(600);
        phase(QStringLiteral("Escape"));
        press(QKeySequence(Qt::Key_Escape));
        // The first Escape may only leave the field.
        if (store().overlay() != VaultStore::Overlay::none)
            press(QKeySequence(Qt::Key_Escape));
        expect(waitFor([&] { return store().overlay() == VaultStore::Overlay::none; }), QStringLiteral("the search stayed open"));
    }

    QString renamedFrom;

    void rename()
    {
        EditorView *shown = editor();
        renamedFrom = selectedId();
        if (!shown) {
            expect(false, QStringLiteral("no editor to rename in"));
            return;
        }
        frontWindow();
        shown->titleField()->setFocus(Qt::MouseFocusReason);
        press(QKeySequence(Qt::CTRL | Qt::Key_A));
        const QString name = QStringLiteral("Renamed in session %1").arg(cycle);
        phase(QStringLiteral("typing"));
        type(name);
        phase(QStringLiteral("Return, the note is renamed"));
        press(QKeySequence(Qt::Key_Return));
        expect(waitFor([&] { return selectedId().endsWith(name + QStringLiteral(".md")); }), QStringLiteral("the rename did not happen"));
    }

    void undoRename()
    {
        press(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_Z));
        expect(waitFor([&] { return QFileInfo::exists(window.vaultPath() + QLatin1Char('/') + renamedFrom); }),
               QStringLiteral("the rename was not undone"));
    }

    // Chooses `path` in the toolbar's creation menu, as a click on each would.
    bool chooseInCreationMenu(const QStringList &path)
    {
        std::unique_ptr<QMenu> menu(TovelCreationMenu::make(store()));
        QMenu *level = menu.get();
        for (int i = 0; i < path.size() && level; ++i) {
            QAction *found = nullptr;
            // The first of that title: a template is listed again under "Insert Into This Note".
            for (QAction *action : level->actions())
                if (!found && action->text() == path[i] && action->isEnabled())
                    found = action;
            if (!found)
                return false;
            if (i + 1 < path.size()) {
                level = found->menu();
                continue;
            }
            found->trigger();
            return true;
        }
        return false;
    }

    void noteFromTemplate()
    {
        if (!haveTemplate) {
            expect(chooseInCreationMenu({QStringLiteral("Templates"), QStringLiteral("Create an Example Template...")}),
                   QStringLiteral("no example template item"));
            haveTemplate = waitFor([&] { return selectedId().endsWith(QStringLiteral("Meeting Notes.md")); });
            expect(haveTemplate, QStringLiteral("the example template was not made"));
            return;
        }
        const QString title = QStringLiteral("Standup %1").arg(cycle);
        phase(QStringLiteral("chosen in the menu"));
        expect(chooseInCreationMenu({QStringLiteral("Templates"), QStringLiteral("Meeting Notes")}), QStringLiteral("no template item"));
        // The title is asked in an alert of its own; where no window manager runs, it is given the
        // keys as a click on it would.
        QLineEdit *titleField = nullptr;
        expect(waitFor([&] {
                   for (QWidget *top : QApplication::topLevelWidgets())
                       if (top != &mainWindow() && top->isVisible())
                           for (QLineEdit *field : top->findChildren<QLineEdit *>())
                               if (field->isVisible())
                                   titleField = field;
                   return titleField != nullptr;
               }),
               QStringLiteral("no title was asked"));
        if (titleField) {
            titleField->window()->activateWindow();
            waitFor([&] { return QApplication::activeWindow() == titleField->window(); }, 2000);
            titleField->setFocus(Qt::MouseFocusReason);
        }
        phase(QStringLiteral("title typed, Return"));
        type(title + QLatin1Char('\n'));
        const auto inQuestions = [] {
            for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
                if (qobject_cast<TemplateQuestionsSheet *>(w))
                    return true;
            return false;
        };
        expect(waitFor(inQuestions), QStringLiteral("the template's questions were not asked"));
        type(QStringLiteral("Ana"));
        phase(QStringLiteral("Return, the note is made"));
        press(QKeySequence(Qt::Key_Return));
        expect(waitFor([&] { return selectedId().endsWith(title + QStringLiteral(".md")); }), QStringLiteral("no note from the template"));
    }
};

struct Action {
    const char *name;
    void (Session::*run)();
};

const Action actions[] = {
    {"New note (Ctrl+N, then the toolbar's)", &Session::newNote},
    {"Quick switcher: a title typed, Return", &Session::quickSwitcher},
    {"Move panel: opened, \"pro\" typed, Return", &Session::movePanel},
    {"Go to Date, a day with no note", &Session::goToDate},
    {"Sort the sidebar by name", &Session::sort},
    {"Search all notes: a word typed, Escape", &Session::search},
    {"Rename the note (title field)", &Session::rename},
    {"Undo rename", &Session::undoRename},
    {"Note from a template (first: create the example)", &Session::noteFromTemplate},
};

} // namespace

// The session: open a 50,000-note vault in 5,000 folders, then fifty actions (the nine above in
// turn), each followed by a few words typed into the shown note. Target: no stall over 50 ms.
static void BM_SessionWatchdog(benchmark::State &state)
{
    const int noteCount = int(state.range(0));
    const QString source = BenchSupport::vault(noteCount, 5000);
    for (auto _ : state) {
        SessionWatchdog watchdog(stallMs);
        QElapsedTimer opening;
        BenchWindow window([&](const QString &vault) {
            copyVault(source, vault);
            opening.start();
            watchdog.setStep(QStringLiteral("Open the vault"));
            if (profilesOpening)
                BenchWindow::perfControl("enable");
        });
        const double openMs = double(opening.elapsed());
        if (profilesOpening)
            BenchWindow::perfControl("disable");
        Session session{window, watchdog};
        const int kinds = int(std::size(actions));
        for (int done = 0; done < actionCount; ++done) {
            session.cycle = done / kinds;
            const Action &action = actions[done % kinds];
            session.action = QString::fromUtf8(action.name);
            watchdog.setStep(session.action);
            std::fprintf(stderr, "[%2d] %s\n", done + 1, action.name);
            const bool profiled = profiledActions.contains(done % kinds);
            if (profiled)
                BenchWindow::perfControl("enable");
            (session.*action.run)();
            settle(300);
            watchdog.setStep(QStringLiteral("Typing after: ") + QString::fromUtf8(action.name));
            session.typeIntoNote();
            settle(300);
            if (profiled)
                BenchWindow::perfControl("disable");
        }
        watchdog.stop();

        std::map<QString, std::pair<int, SessionWatchdog::Stall>> byStep;
        for (const SessionWatchdog::Stall &stall : watchdog.stalls()) {
            auto &[count, worst] = byStep[stall.step];
            ++count;
            if (stall.wallMs > worst.wallMs)
                worst = stall;
        }
        std::printf("\nStalls over %.0f ms on the window's thread (%d actions, %d notes):\n", stallMs, actionCount, noteCount);
        for (const SessionWatchdog::Stall &stall : watchdog.stalls())
            std::printf("  %-60s wall %7.1f ms  cpu %7.1f ms  ended %.4f\n", qPrintable(stall.step), stall.wallMs, stall.cpuMs, stall.endedAt);
        std::printf("By step (count, worst wall / cpu):\n");
        for (const auto &[step, entry] : byStep)
            std::printf("  %-60s %3d  %7.1f / %7.1f ms\n", qPrintable(step), entry.first, entry.second.wallMs, entry.second.cpuMs);
        for (const QString &failure : session.failures)
            std::printf("  script: %s\n", qPrintable(failure));
        std::fflush(stdout);

        state.counters["open_ms"] = openMs;
        state.counters["stalls_over_" + std::to_string(int(stallMs)) + "ms"] = double(watchdog.stalls().size());
        state.counters["longest_wall_ms"] = watchdog.longestWallMs();
        state.counters["longest_cpu_ms"] = watchdog.longestCpuMs();
        state.counters["script_failures"] = double(session.failures.size());
        state.counters["target_ms"] = stallMs;
    }
}

BENCHMARK(BM_SessionWatchdog)->Arg(50000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The application's first slice on the window's thread: made, launched and its window shown and
// drawn, up to the first turn of the event loop, in a fresh process (what is made once a process,
// the fonts and the image formats, is in it). Run the program once per figure; the vault is small
// so that a run takes seconds.
static void BM_LaunchFirstSlice(benchmark::State &state)
{
    const QString source = BenchSupport::vault(int(state.range(0)));
    for (auto _ : state) {
        SessionWatchdog watchdog(0);
        BenchWindow window([&](const QString &vault) {
            copyVault(source, vault);
            watchdog.setStep(QStringLiteral("Launch"));
        });
        watchdog.stop();
        const SessionWatchdog::Stall first = watchdog.stalls().value(0);
        state.counters["first_slice_wall_ms"] = first.wallMs;
        state.counters["first_slice_cpu_ms"] = first.cpuMs;
        state.counters["target_ms"] = 32;
    }
}

BENCHMARK(BM_LaunchFirstSlice)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
