/*
 * Connects a system-wide shortcut to the quick capture panel. A press travels from the backend
 * through handleHotKey() to show(), and text entered in the panel comes back through commit() to
 * onCapture. The shortcut and its on/off setting are read from the preferences at registration, so
 * while a key is registered a change takes effect only after unregisterGlobalHotKey() and a new
 * registerGlobalHotKey().
 */
#include "Tovel/QuickCaptureController.h"

#include "Tovel/QuickCapturePanel.h"
#include "Tovel/ShortcutTable.h"
#include "TovelCore/Support/Preferences.h"

#include <QCoreApplication>

namespace {
// Not owned: setShared() just stores the pointer, and the controller's destructor clears it if it
// still points there.
QuickCaptureController *sharedController = nullptr;
}

QuickCaptureController *QuickCaptureController::shared()
{
    return sharedController;
}

void QuickCaptureController::setShared(QuickCaptureController *controller)
{
    sharedController = controller;
}

QuickCaptureController::QuickCaptureController(Preferences &preferences, GlobalHotKey &backend)
    : m_preferences(preferences), m_backend(backend)
{
    m_backend.onPressed = [this](HotKeyID id) { handleHotKey(id); };
}

QuickCaptureController::~QuickCaptureController()
{
    if (sharedController == this)
        sharedController = nullptr;
    // The callback captures `this`, so it is removed before the members it relies on go away.
    m_backend.onPressed = nullptr;
    unregisterGlobalHotKey();
    delete m_panel;
}

bool QuickCaptureController::globalHotKeyEnabled() const
{
    // A missing preference counts as enabled.
    return m_preferences.boolValue(QStringLiteral("TovelGlobalCapture")).value_or(true);
}

CaptureShortcut QuickCaptureController::shortcut() const
{
    return CaptureShortcut::decode(m_preferences.string(CaptureShortcut::storageKey()));
}

// Absent when the stored key code has no Qt key; text() is then empty and nothing gets registered.
std::optional<QKeyCombination> QuickCaptureController::keys(const CaptureShortcut &shortcut)
{
    if (const std::optional<Qt::Key> key = CaptureShortcut::qtKey(shortcut.keyCode))
        return QKeyCombination(shortcut.qtModifiers(), *key);
    return std::nullopt;
}

QString QuickCaptureController::text(const CaptureShortcut &shortcut)
{
    const std::optional<QKeyCombination> combination = keys(shortcut);
    return combination ? ShortcutTable::text(QKeySequence(*combination)) : QString();
}

quint32 QuickCaptureController::carbonModifiers(CaptureShortcut::Modifiers modifiers)
{
    // Each modifier has its own bit, so adding works like combining flags: command and shift give
    // 0x100 + 0x200 = 0x300.
    quint32 mask = 0;
    if (modifiers.contains(CaptureShortcut::Modifiers::command))
        mask += 0x100;
    if (modifiers.contains(CaptureShortcut::Modifiers::shift))
        mask += 0x200;
    if (modifiers.contains(CaptureShortcut::Modifiers::option))
        mask += 0x800;
    if (modifiers.contains(CaptureShortcut::Modifiers::control))
        mask += 0x1000;
    return mask;
}

void QuickCaptureController::registerGlobalHotKey()
{
    if (!globalHotKeyEnabled() || m_hotKey)
        return;
    const std::optional<QKeyCombination> combination = keys(shortcut());
    // m_hotKey is set only once the backend accepts the key, so a refused registration can be
    // tried again, while a second call after success does nothing.
    if (combination && m_backend.registerKey(combination->key(), combination->keyboardModifiers(), hotKeyID))
        m_hotKey = hotKeyID;
}

void QuickCaptureController::unregisterGlobalHotKey()
{
    if (!m_hotKey)
        return;
    m_backend.unregisterKey(*m_hotKey);
    m_hotKey.reset();
}

void QuickCaptureController::handleHotKey(HotKeyID id)
{
    // The number is not compared: the signature alone says the event is ours.
    if (id.signature != signature)
        return;
    // Queued, so the backend's callback returns before the event loop shows the panel.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { show(); }, Qt::QueuedConnection);
}

void QuickCaptureController::show()
{
    // The panel is created on first use and then reused until the destructor deletes it.
    if (!m_panel) {
        m_panel = new QuickCapturePanel;
        m_panel->onCommit = [this](const QString &text) { commit(text); };
    }
    m_panel->present();
}

void QuickCaptureController::commit(const QString &text)
{
    // Hiding comes before the blank check, so committing nothing but spaces still closes the
    // panel, without calling onCapture.
    m_panel->hide();
    if (text.trimmed().isEmpty())
        return;
    if (onCapture)
        onCapture(text); // as typed; a capture that fails says nothing here
}
