#pragma once

#include "Tovel/CommandRouter.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/ShortcutTable.h"
#include "Tovel/TovelCommands.h"
#include "TovelStore/VaultStore.h"

#include "ShellTestSupport.h"
#include "common/StoreTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

// Answers save panels with a chosen path (or cancels) and keeps the panels it was shown.
struct ChosenSavePanels final : VaultPanels {
    std::optional<QString> chosen;
    QList<SavePanel> shown;
    Result runOpenPanel(const OpenPanel &) override { return {}; }
    Result runSavePanel(const SavePanel &panel) override
    {
        shown.append(panel);
        if (!chosen)
            return {};
        return {Result::ok, chosen};
    }
};

// The menu bar over a store, in a main window whose editor stand-in answers every command sent
// to it and keeps what reached it.
struct MenuFixture {
    class Editor : public QLineEdit, public CommandResponder {
    public:
        QStringList received;
        QVariantList payloads;
        bool respondToCommand(const QString &command, const QVariant &payload) override
        {
            received.append(command);
            payloads.append(payload);
            return true;
        }
    };

    StoreHarness harness;
    ChosenSavePanels panels;
    CountingHotKey hotKey;
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    std::unique_ptr<VaultStore> store;
    std::unique_ptr<QuickCaptureController> capture;
    std::unique_ptr<TovelCommands> commands;
    QMainWindow window;
    Editor *editor = new Editor;

    MenuFixture()
    {
        QDir().mkpath(root);
        StoreServices services = harness.services();
        services.panels = &panels;
        store = std::make_unique<VaultStore>(services);
        capture = std::make_unique<QuickCaptureController>(harness.preferences, hotKey);
        commands = std::make_unique<TovelCommands>(*store, *capture);
        window.setMenuBar(commands->makeMenuBar());
        window.setCentralWidget(editor);
    }
    ~MenuFixture() { commands.reset(); }

    void open(const QStringList &files = {})
    {
        for (const QString &file : files)
            writeVaultFile(root, file, QStringLiteral("text\n"));
        store->setVault(std::make_shared<Vault>(root));
        store->setNotes(store->sorted(store->vault()->loadAllNotes()), true);
    }
    void select(const QString &id) { store->setSelectedNoteID(id); }
    QAction *action(const char *name) const { return commands->action(QString::fromLatin1(name)); }
    bool enabled(const char *name) const { return action(name)->isEnabled(); }
    QString title(const char *name) const { return action(name)->text(); }
    Preferences &prefs() { return harness.preferences; }

    // Shows the window with the editor focused, so that shortcuts and commands reach it.
    void activate()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
        editor->setFocus();
    }
    // One key press as a keyboard delivers it, `text` being the character it types.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text = QString())
    {
        QTest::sendKeyEvent(QTest::KeyAction::Click, editor, key, text, modifiers);
    }
};
