/*
 * Turns Qt key events into actions on the canvas board: creating, editing, deleting and grouping
 * cards, stepping the selection, moving or resizing it, and zooming. A Ctrl key is first claimed
 * in event() as a shortcut override and then comes back as an ordinary press to keyPressEvent,
 * which tries its cases in order and beeps if none fits. Both go through shortcutCharacter, so
 * they read the key by the same preference and layout. Selection is shared state: a set of card
 * ids, and a selected link that the card selection methods reset. Holding Space and arming a
 * connection outlast the key press that began them.
 */
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/UIComponents/ShortcutKeyLayout.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Read on each call of shortcutCharacter, so a changed setting applies from the next key without a
// restart.
const QString qwertyPreference = QStringLiteral("TovelShortcutsUseQWERTYKeyPositions");

// The US key code of a key press: from the X11 key code when the event carries one, else from the
// character keys' table by the Qt key (events made without a native code, as tests make them).
quint16 usKeyCode(const QKeyEvent *event)
{
    // Zero means the event carries no native code. A native code the table doesn't know falls
    // through to the search by Qt key below.
    if (event->nativeScanCode() != 0)
        if (const std::optional<quint16> code = ShortcutKeyLayout::keyCodeFromX11(event->nativeScanCode()))
            return *code;
    const int key = event->key();
    // Printable ASCII without the space. Qt's named keys such as Tab or the arrows start at
    // 0x01000000, so they end at 0xffff.
    if (key > 0x20 && key < 0x7f) {
        const QString character = QString(QChar(key)).toLower();
        const QHash<quint16, QString> &table = ShortcutKeyLayout::qwertyLetter();
        // The table runs from code to character, so the way back is a search through its values:
        // Qt::Key_G is 0x47, lowercased to "g", and the code stored with "g" is returned.
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (it.value() == character)
                return it.key();
    }
    // A code no character key has.
    return 0xffff;
}

// What the key types without modifiers: Qt's key for a character key (its text holds control
// characters while Ctrl is held).
QString keyCharacter(const QKeyEvent *event)
{
    const int key = event->key();
    // The upper bound keeps out Qt's named keys, whose values don't fit in one QChar; for those
    // the event's own text is used.
    if (key >= 0x20 && key < 0x10000 && QChar(key).isPrint())
        return QString(QChar(key)).toLower();
    return event->text();
}

} // namespace

// Copies the Qt event into the toolkit-neutral KeyEvent and lets ShortcutKeyLayout decide which
// character it stands for. An empty optional means no character; callers must allow for it.
std::optional<QString> CanvasBoardView::shortcutCharacter(const QKeyEvent *event) const
{
    ShortcutKeyLayout::KeyEvent key;
    key.type = event->type() == QEvent::KeyRelease ? ShortcutKeyLayout::KeyEvent::Type::keyUp
                                                  : ShortcutKeyLayout::KeyEvent::Type::keyDown;
    key.keyCode = usKeyCode(event);
    // Qt's Ctrl fills the command field and Meta fills control, so shortcuts described with
    // command answer to Ctrl here.
    key.command = event->modifiers() & Qt::ControlModifier;
    key.option = event->modifiers() & Qt::AltModifier;
    key.control = event->modifiers() & Qt::MetaModifier;
    key.shift = event->modifiers() & Qt::ShiftModifier;
    const QString text = event->text();
    // With Ctrl held the text can be a control character: Ctrl+G gives 0x07, which is below 0x20,
    // so "g" is taken from the key instead.
    key.characters = text.size() == 1 && text[0].unicode() < 0x20 ? keyCharacter(event) : text;
    if (key.characters.isEmpty())
        key.characters = keyCharacter(event);
    key.charactersIgnoringModifiers = keyCharacter(event);
    key.isRepeat = event->isAutoRepeat();
    // A board without preferences of its own reads the standard ones; an unset value counts as
    // false, which selects the layout's characters.
    const Preferences &preferences = m_preferences ? *m_preferences : Preferences::standard();
    const ShortcutKeyLayout::Mode mode = preferences.boolValue(qwertyPreference).value_or(false)
                                             ? ShortcutKeyLayout::Mode::qwertyPosition
                                             : ShortcutKeyLayout::Mode::layoutCharacter;
    return ShortcutKeyLayout::shortcutCharacter(key, mode, asciiLayout);
}

// These characters are the ones keyPressEvent handles with Ctrl. The two must change together: a
// key listed here but not handled there would be taken from the menus just to beep.
bool CanvasBoardView::isBoardShortcut(const QKeyEvent *event) const
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    static const QStringList characters{QStringLiteral("g"), QStringLiteral("a"), QStringLiteral("f"),
                                        QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("+"),
                                        QStringLiteral("="), QStringLiteral("-")};
    const std::optional<QString> character = shortcutCharacter(event);
    return character && characters.contains(*character);
}

bool CanvasBoardView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The board's own Ctrl keys come to it as key presses, before a menu item bound to them.
        if (isBoardShortcut(static_cast<QKeyEvent *>(event))) {
            // Accepting the override makes Qt deliver the key as a normal key press instead of
            // triggering the shortcut bound to it.
            event->accept();
            return true;
        }
        break;
    case QEvent::Hide:
        // Clears the chrome's selection and leaves the board's own m_selection as it is.
        if (m_chrome)
            m_chrome->setSelection(std::nullopt);
        break;
    case QEvent::ApplicationFontChange:
    case QEvent::FontChange:
        // Label sizes follow the system font.
        m_passGeometry.reset();
        break;
    default: break;
    }
    return QWidget::event(event);
}

void CanvasBoardView::beep()
{
    if (systemBeep)
        systemBeep();
    else
        QApplication::beep();
}

// The order of the cases matters: the hook comes first, then Space and Escape, which need no
// layout lookup, then keys without Ctrl, then the Ctrl keys and last the arrows. The event is
// accepted at the start, so even a key that ends in a beep doesn't travel on to the parent widget.
void CanvasBoardView::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (keyHook && keyHook(event))
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool command = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const int key = event->key();

    if (key == Qt::Key_Space && !command) {
        // Repeats while Space is held change nothing, but they still return here so that they
        // don't reach the beep.
        if (!event->isAutoRepeat() && !m_spaceHeld) {
            m_spaceHeld = true;
            resetCursorRects();
            applyCursor();
        }
        return;
    }
    if (key == Qt::Key_Escape) {
        // Each Escape undoes one thing, the most temporary first: a gesture under way, then an
        // armed connection, then the chrome's selection, and the board's selection last.
        if (m_gestureBegan && !std::holds_alternative<std::monostate>(m_gesture)) {
            m_gesture = std::monostate{};
            m_gestureBegan = false;
            // The live frames are dropped without a call to commitFrames, so the cancelled gesture
            // is not committed from here.
            m_liveFrames.clear();
            m_activeGuides.clear();
            QWidget::update();
        } else if (m_connectingFrom) {
            m_connectingFrom.reset();
        } else if (m_chrome && m_chrome->selection()) {
            m_chrome->setSelection(std::nullopt);
        } else {
            clearSelection();
        }
        return;
    }

    // No character becomes an empty string, which matches none of the comparisons below.
    const QString character = shortcutCharacter(event).value_or(QString());
    if (!command) {
        if (character == u"n") {
            createCard(m_lastMousePoint.value_or(centreOfViewport()));
            return;
        }
        // Qt reports Shift+Tab as Key_Backtab, so either that key or the Shift modifier means
        // backwards.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            stepSelection(shift || key == Qt::Key_Backtab);
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_selection.size() == 1) {
            beginEditing(*m_selection.cbegin());
            return;
        }
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            if (!m_selection.isEmpty()) {
                // Going through the document gives the ids in document order, which the selection
                // set doesn't have, and passes over ids no longer in the document.
                QList<QString> ids;
                for (const CanvasDocument::Node &card : m_document.nodes())
                    if (m_selection.contains(card.id()))
                        ids.append(card.id());
                deleteNodes(ids);
                return;
            }
            // A selected link is deleted only when no card is selected; with neither, the key goes
            // on to the beep.
            if (m_selectedEdge) {
                deleteEdge(*m_selectedEdge);
                return;
            }
        }
    }
    if (command && character == u"g") {
        createGroup();
        return;
    }
    if (command && character == u"a") {
        // Groups are included here, unlike in stepSelection, which passes over them.
        QSet<QString> all;
        for (const CanvasDocument::Node &card : m_document.nodes())
            all.insert(card.id());
        storeSelection(all);
        m_selectedEdge.reset();
        QWidget::update();
        return;
    }
    if (shift && !command) {
        // Shifted digits type different marks on different layouts: the unshifted key counts too.
        const QString text = event->text();
        // An unknown code such as 0xffff yields an empty string and so matches neither digit.
        const QString unshifted = ShortcutKeyLayout::qwertyLetter().value(usKeyCode(event));
        if (text == u"!" || text == u"1" || unshifted == u"1" || key == Qt::Key_Exclam) {
            zoomToFit();
            return;
        }
        if (text == u"@" || text == u"2" || unshifted == u"2" || key == Qt::Key_At) {
            zoomToSelection();
            return;
        }
    }
    if (command) {
        if (character == u"f") {
            if (onFindRequested)
                onFindRequested();
            return;
        }
        if (character == u"0") {
            zoomToFit();
            return;
        }
        if (character == u"1") {
            actualSize();
            return;
        }
        if (character == u"+" || character == u"=") {
            changeMagnification(1.15);
            return;
        }
        if (character == u"-") {
            // The reciprocal of the zoom-in factor, so that one step in and one step out multiply
            // to 1.
            changeMagnification(1 / 1.15);
            return;
        }
    }
    if (const std::optional<QPointF> step = CanvasBoardGeometry::arrowDelta(key); step && !m_selection.isEmpty()) {
        // An arrow step is 8 board units, or 1 with Alt for fine placing.
        const double unit = (modifiers & Qt::AltModifier) ? 1 : 8;
        const QPointF d = *step * unit;
        FrameRecord frames;
        for (const QString &id : std::as_const(m_selection)) {
            const CanvasDocument::Node *card = findNode(id);
            if (!card)
                continue;
            QRectF frame = card->frame();
            // Shift keeps the top left corner and changes the size. Both sides are held to their
            // minimum: a card 4 units wider than the minimum loses 4 on a shrinking step of 8, not
            // 8.
            if (shift)
                frame.setSize(QSizeF(std::max(frame.width() + d.x(), CanvasBoardGeometry::minimumWidth),
                                     std::max(frame.height() + d.y(), CanvasBoardGeometry::minimumHeight)));
            else
                frame.translate(d);
            frames.insert(id, frame);
        }
        // All frames go in one call under one name, rather than card by card.
        commitFrames(frames, shift ? QStringLiteral("Resize Cards") : QStringLiteral("Move Cards"));
        showPopoverForSelection();
        return;
    }
    beep();
}

void CanvasBoardView::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat can send releases while the key is still down; taking them as real would drop
    // the held state in the middle of a drag.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
        resetCursorRects();
        applyCursor();
    }
    QWidget::keyReleaseEvent(event);
    if (keyUpHook)
        keyUpHook(event);
}

// Because this returns false, QWidget::event passes Tab on to keyPressEvent, which calls
// stepSelection.
bool CanvasBoardView::focusNextPrevChild(bool)
{
    // Tab steps through the cards rather than leaving the board.
    return false;
}

// With no card or several selected, stepping starts at the first or last card. From a single card,
// linked cards take precedence, and document order serves when there are none. Groups are never
// stepped to.
void CanvasBoardView::stepSelection(bool backwards)
{
    QList<QString> cards;
    for (const CanvasDocument::Node &card : m_document.nodes())
        if (card.type() != CanvasDocument::NodeType::group)
            cards.append(card.id());
    if (cards.isEmpty())
        return;
    if (m_selection.size() != 1) {
        select(backwards ? cards.last() : cards.first());
        return;
    }
    const QString current = *m_selection.cbegin();
    const auto isGroup = [this](const QString &id) {
        const CanvasDocument::Node *card = findNode(id);
        return card && card->type() == CanvasDocument::NodeType::group;
    };
    QList<QString> neighbours;
    for (const CanvasDocument::Edge &edge : m_document.edges()) {
        std::optional<QString> other;
        if (edge.fromNode() == current)
            other = edge.toNode();
        else if (edge.toNode() == current)
            other = edge.fromNode();
        // Links count in both directions, and two cards joined by several links give one
        // neighbour.
        if (other && !isGroup(*other) && !neighbours.contains(*other))
            neighbours.append(*other);
    }
    if (!neighbours.isEmpty()) {
        const qsizetype n = neighbours.size();
        const qsizetype p = m_lastGraphStep ? neighbours.indexOf(*m_lastGraphStep) : -1;
        select(neighbours.at(backwards ? (p + n - 1 + n) % n : (p + 1) % n));
        return;
    }
    // A selected group isn't in the list, so its index is -1 and stepping starts at the first
    // card.
    const qsizetype at = cards.indexOf(current);
    if (at < 0) {
        select(cards.first());
        return;
    }
    const qsizetype n = cards.size();
    // Wraps at both ends: with 3 cards, back from index 0 gives (0 + 2) % 3 = 2, and forward from
    // 2 gives 0.
    select(cards.at(backwards ? (at + n - 1) % n : (at + 1) % n));
}

void CanvasBoardView::select(const QString &id)
{
    // Editing ends before the selection changes under it.
    endEditing(true);
    m_selectedEdge.reset();
    storeSelection({id});
    m_lastGraphStep = id;
    QWidget::update();
    reveal(id);
    showPopoverForSelection();
    announceSelection();
}

// Moves the selection from a link to the card at one of its ends. If the link or that card can't
// be found, the selection stays as it was.
void CanvasBoardView::goToEdgeEnd(CanvasDocument::Endpoint end)
{
    if (!m_selectedEdge)
        return;
    const CanvasDocument::Edge *edge = findEdge(*m_selectedEdge);
    if (!edge)
        return;
    // The id is copied before the selected link is reset, and the card is checked first, so a
    // failed lookup changes nothing.
    const QString id = end == CanvasDocument::Endpoint::from ? edge->fromNode() : edge->toNode();
    if (!findNode(id))
        return;
    m_selectedEdge.reset();
    storeSelection({id});
    QWidget::update();
    zoomToSelection();
    showPopoverForSelection();
}

void CanvasBoardView::selectGroupContents()
{
    if (m_selection.size() != 1)
        return;
    const CanvasDocument::Node *group = findNode(*m_selection.cbegin());
    if (!group || group->type() != CanvasDocument::NodeType::group)
        return;
    const QList<QString> inside = contents(group->id());
    // An empty group stays selected instead of leaving nothing selected.
    if (inside.isEmpty())
        return;
    storeSelection(QSet<QString>(inside.cbegin(), inside.cend()));
    QWidget::update();
    showPopoverForSelection();
}

// Records the single selected card as the start of a connection; Escape in keyPressEvent clears it
// again.
void CanvasBoardView::armConnection()
{
    if (m_selection.size() != 1)
        return;
    m_connectingFrom = *m_selection.cbegin();
    if (m_chrome)
        m_chrome->setSelection(std::nullopt);
}
