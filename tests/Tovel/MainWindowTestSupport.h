/*
 * Puts a real content view in a main window over a vault on disk, with plain widgets standing in
 * for the note surfaces and panels. The content view asks the factory for a view, the factory's
 * closures call back into the recorder, and the recorder logs the request and later the teardown.
 * Fixture helpers write to the store and then flush, so a test reads the window after queued work
 * and deferred deletions have run. The closures hold the recorder's address, so it must stay in
 * place and outlive every widget it made.
 */
#pragma once

#include "Tovel/ContentView.h"
#include "Tovel/TovelWelcomeWindow.h"
#include "Tovel/Window/ContentViewFactory.h"
#include "Tovel/Window/SurfaceSlot.h"
#include "Tovel/Window/WorkingWindow.h"

#include "ShellTestSupport.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <tuple>

// A view the fake factory made, with what it was given.
struct MadeView {
    QString slot;
    QString noteID;
    QString identity;
    std::optional<QString> draft;
    std::function<QString()> copySource;
    QPointer<QWidget> widget;
};

// Hands fakes to every note surface and panel and records what each was made with and when it
// was torn down.
struct RecordingViews {
    // Entries stay after their widget dies, so count() includes past views while alive() filters
    // them out.
    QList<MadeView> made;
    QStringList destroyed; // "slot identity"

    QWidget *record(MadeView view, QWidget *parent)
    {
        auto *widget = new QWidget(parent);
        widget->setObjectName(view.slot);
        const QString name = view.slot + QLatin1Char(' ') + view.identity;
        // The name is copied into the closure because the widget is already being destroyed when
        // the signal arrives. The explore panel, for one, is logged as "explore explore".
        QObject::connect(widget, &QObject::destroyed, [this, name] { destroyed.append(name); });
        view.widget = widget;
        made.append(view);
        return widget;
    }

    ContentViewFactory factory()
    {
        ContentViewFactory f;
        const auto surface = [this](const QString &slot) {
            // The slot is captured by value, since this closure outlives the call to factory().
            return [this, slot](const NoteSurfaceRequest &r, QWidget *parent) {
                return record({slot, r.note.id(), r.identity, r.draft, r.copySource, {}}, parent);
            };
        };
        f.editor = surface(QStringLiteral("editor"));
        f.reading = surface(QStringLiteral("reading"));
        f.canvas = surface(QStringLiteral("canvas"));
        f.documentPreview = surface(QStringLiteral("document"));
        const auto panel = [this](const QString &slot) {
            return [this, slot](const TovelNote &note, QWidget *parent) { return record({slot, note.id(), note.id(), {}, {}, {}}, parent); };
        };
        f.graphPanel = panel(QStringLiteral("graph"));
        f.inspector = panel(QStringLiteral("inspector"));
        f.explore = [this](QWidget *parent) { return record({QStringLiteral("explore"), {}, QStringLiteral("explore"), {}, {}, {}}, parent); };
        return f;
    }

    // The views of a slot still alive, oldest first.
    QList<MadeView> alive(const QString &slot) const
    {
        QList<MadeView> views;
        for (const MadeView &view : made) {
            // The QPointer turns null on destruction, so a widget waiting on deleteLater() still
            // counts as alive until flush().
            if (view.slot == slot && view.widget)
                views.append(view);
        }
        return views;
    }
    int count(const QString &slot) const
    {
        return int(std::count_if(made.begin(), made.end(), [&](const MadeView &v) { return v.slot == slot; }));
    }
};

// Runs deferred deletions and queued calls.
inline void flush()
{
    // Deferred deletes are sent explicitly because processEvents() alone does not deliver them
    // here. Repeating lets a queued call in one round delete a widget in the next; longer chains
    // would stay pending.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The main window with its content over a real store on a small vault on disk.
struct MainWindowFixture {
    DiskVault vault;
    TovelWelcomeWindow welcome;
    ListedWindows windows;
    RecordingViews views;
    // Declared after everything the content uses, so it is destroyed first and takes the content
    // with it while the store and the recorder still exist.
    QMainWindow window;
    ContentView *content = nullptr;

    explicit MainWindowFixture(const QList<std::pair<QString, QByteArray>> &files = standardFiles(), bool withVault = true)
        : vault(files)
    {
        // Done before the content view is built, so that it starts without a vault.
        if (!withVault)
            vault.store->setVault(nullptr);
        content = new ContentView({*vault.store, vault.harness.scheduler, windows, welcome}, views.factory());
        window.setCentralWidget(content);
        window.resize(1400, 800);
        window.show();
        flush();
    }

    static QList<std::pair<QString, QByteArray>> standardFiles()
    {
        return {{QStringLiteral("Alpha.md"), "Alpha body\n"},
                {QStringLiteral("Beta.md"), "Beta body\n"},
                {QStringLiteral("Gamma.md"), "Gamma body\n"},
                {QStringLiteral("Board.CANVAS"), "{\"nodes\":[],\"edges\":[]}"},
                {QStringLiteral("Paper.pdf"), "%PDF-1.4\n"}};
    }

    VaultStore &store() { return *vault.store; }
    WorkingWindow *working() const { return content->workingWindow(); }
    // The identities of the surfaces alive in the first and the second pane.
    QString primaryIdentity() const { return working()->primarySlot()->identity(); }
    QString secondIdentity() const { return working()->secondSlot()->identity(); }

    void select(const QString &id)
    {
        store().assignSelectedNoteID(id);
        flush();
    }
    void tabs(const QStringList &ids, const std::optional<QString> &selected)
    {
        // The tabs are in place before the selection changes, and one flush serves both.
        store().setOpenTabs(ids);
        store().assignSelectedNoteID(selected);
        flush();
    }
    void split(bool on, const std::optional<QString> &splitNote = std::nullopt)
    {
        // The note is set before the flag, so a split that turns on finds it there. Calling
        // split(false) also clears it.
        store().assignSplitNoteID(splitNote);
        store().assignIsSplit(on);
        flush();
    }
};
