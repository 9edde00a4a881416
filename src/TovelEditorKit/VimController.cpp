/*
 * Translates Qt key events into the engine's key form, asks the engine what each key means and
 * plays the answer back on the text view. A key passes first through a shortcut claim, so that the
 * window's shortcuts do not take it, then through `vimKey`, then through the engine, whose effect
 * becomes an undo, a redo, or an edit followed by a selection. Keys the engine declines are
 * reported as not consumed and stay with the view. The last announced mode is kept beside the
 * engine, so that listeners hear of a change once.
 */
#include "TovelEditorKit/VimController.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QKeyEvent>

namespace {

// The function-key characters the engine recognises, as the original platform numbers them.
std::optional<QChar> functionKeyCharacter(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return QChar(0xF700);
    case Qt::Key_Down:
        return QChar(0xF701);
    case Qt::Key_Left:
        return QChar(0xF702);
    case Qt::Key_Right:
        return QChar(0xF703);
    case Qt::Key_Insert:
        return QChar(0xF727);
    case Qt::Key_Delete:
        return QChar(0xF728);
    case Qt::Key_Home:
        return QChar(0xF729);
    case Qt::Key_End:
        return QChar(0xF72B);
    case Qt::Key_PageUp:
        return QChar(0xF72C);
    case Qt::Key_PageDown:
        return QChar(0xF72D);
    default:
        break;
    }
    // F1 to F35 are consecutive in both numberings, so an offset is enough: F1 gives U+F704 and
    // F35 gives U+F726, just below Insert at U+F727.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QChar(char16_t(0xF704 + (key - Qt::Key_F1)));
    return std::nullopt;
}

// The key's own character, ignoring modifiers: X11 gives Ctrl+R the text U+0012.
QString ownCharacters(const QKeyEvent &event)
{
    const int key = event.key();
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    // Qt reports letter keys by their upper-case code whatever Shift does, so the case is restored
    // here. Ctrl+R gives "r" and Ctrl+Shift+R gives "R", which is not one of vim's Ctrl keys.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar upper = QChar(char16_t(key));
        return QString(shift ? upper : upper.toLower());
    }
    if (key == Qt::Key_BracketLeft)
        return QStringLiteral("[");
    // Below 0x110000 a Qt key code is a Unicode code point; Qt's special keys lie above that limit
    // and yield an empty string.
    if (key > 0 && key < 0x110000 && key != Qt::Key_unknown)
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(&key), 1);
    return {};
}

// The named keys are settled before `event.text()` is consulted, so the engine gets the same
// character for them with or without modifiers. With Ctrl or Meta held the text may be a control
// character, hence the detour through `ownCharacters`.
QString characters(const QKeyEvent &event)
{
    if (const std::optional<QChar> special = functionKeyCharacter(event.key()))
        return QString(*special);
    switch (event.key()) {
    case Qt::Key_Backspace:
        return QString(QChar(0x7F));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QString(QChar(0x1B));
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    default:
        break;
    }
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return ownCharacters(event);
    return event.text();
}

// The comparison is case-sensitive, so the shifted letters do not match.
bool isVimControlCharacter(const QString &characters)
{
    return characters == u"r" || characters == u"[" || characters == u"d" || characters == u"u";
}

// Qt sends a ShortcutOverride to the focused widget before it matches shortcuts. Accepting it
// makes the key arrive as an ordinary KeyPress, which `VimController::handle` can then see. The
// type test must come before the cast, since other events are not key events.
class ShortcutClaim : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && isVimControlShortcut(*static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Ctrl+R becomes control "r", while Ctrl+S becomes a command that the controller keeps from the
// engine. Meta+S becomes control "s". `command` wins when both are set, as with Ctrl+Meta+S.
VimKey vimKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool meta = modifiers & Qt::MetaModifier;
    const QString chars = characters(event);
    const bool vimControl = ctrl && isVimControlCharacter(chars);
    return VimKey(chars, meta || vimControl, ctrl && !vimControl, modifiers & Qt::AltModifier);
}

// Stricter than `vimKey`: with Meta or Alt also held, the combination is left to the window's
// shortcuts.
bool isVimControlShortcut(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return (modifiers & Qt::ControlModifier) && !(modifiers & (Qt::MetaModifier | Qt::AltModifier))
           && isVimControlCharacter(ownCharacters(event));
}

// Without a view no filter is installed and the one-argument `handle` consumes nothing; the
// overload that is given a view still works.
VimController::VimController(TextView *view) : m_view(view)
{
    if (view) {
        m_shortcutClaim = std::make_unique<ShortcutClaim>();
        view->installEventFilter(m_shortcutClaim.get());
    }
}

VimController::~VimController()
{
    // `m_view` turns null when the view is destroyed first, so the filter is removed only from a
    // live view.
    if (m_view && m_shortcutClaim)
        m_view->removeEventFilter(m_shortcutClaim.get());
}

// Reports the mode even when it did not change, so that a listener starts from a known state.
// `m_announced` is set before the callback, which keeps a later `announce` from repeating it.
void VimController::reset()
{
    m_engine.reset();
    m_announced = m_engine.mode();
    if (onModeChange)
        onModeChange(m_engine.mode());
}

bool VimController::handle(const QKeyEvent &event)
{
    return m_view && handle(event, *m_view);
}

bool VimController::handle(const QKeyEvent &event, TextView &view)
{
    // Marked text belongs to an input method that is still composing, so its keys must not be read
    // as commands.
    if (event.type() != QEvent::KeyPress || !view.isEditable() || view.hasMarkedText())
        return false;
    const VimKey key = vimKey(event);
    QPointer<TextStorage> storage = view.textStorage();
    // The engine keeps this function after the call returns, so it holds a guarded pointer and
    // checks it, rather than relying on the view or storage still being there.
    m_engine.isHidden = [storage](qsizetype offset) {
        return storage && offset >= 0 && offset < storage->length()
               && storage->attribute(EditorAttribute::tovelHiddenMarker, offset).isValid();
    };

    bool consumed = false;
    if (!key.command) {
        std::optional<VimEffect> effect;
        {
            // Let go of the text before editing, so that the storage changes its own copy in place.
            const QString text = view.string();
            effect = m_engine.handle(key, text, view.selectedRange()).effect;
        }
        if (effect) {
            // An outcome without an effect leaves `consumed` false, which is how a letter typed in
            // insert mode reaches the view.
            consumed = true;
            // Undo and redo leave the selection to the view. When it ends up different from the
            // one the engine expects, the engine follows it at the next key.
            if (effect->undo) {
                view.undo();
            } else if (effect->redo) {
                view.redo();
            } else {
                if (const std::optional<VimEdit> &edit = effect->edit;
                    edit && view.shouldChangeTextInRange(edit->range, edit->text)) {
                    view.replaceCharacters(edit->range, edit->text);
                    view.didChangeText();
                }
                // The engine measures this selection in the edited text, so it has to be set after
                // the replacement.
                view.setSelectedRange(effect->selection);
                view.scrollRangeToVisible(effect->selection);
                if (effect->openSearch && openFindBar)
                    openFindBar();
            }
        }
    }
    // Runs for declined keys too: the engine can leave visual mode while catching up with a moved
    // selection and still pass the key on.
    announce();
    return consumed;
}

void VimController::announce()
{
    // `m_announced` is empty until the first report, and an empty value equals no mode, so the
    // first call always reports.
    if (m_announced == m_engine.mode())
        return;
    m_announced = m_engine.mode();
    if (onModeChange)
        onModeChange(m_engine.mode());
}

QString VimController::label(VimMode mode)
{
    switch (mode) {
    case VimMode::normal:
        return QStringLiteral("NORMAL");
    case VimMode::insert:
        return QStringLiteral("INSERT");
    case VimMode::visual:
        return QStringLiteral("VISUAL");
    case VimMode::visualLine:
        return QStringLiteral("VISUAL LINE");
    }
    return {};
}
