/*
 * Follows the focused text widget and keeps the formats at its caret ready for the menus. A change
 * of focus or window goes through refresh, which picks the editor, connects to its signals and
 * parses its text at once. A change of text or selection only marks the state stale and starts a
 * pause, after which the parsing runs on a pool thread and its findings return by a queued call.
 * Both routes end in apply, whose setters emit changed. The stale flag and the change counter
 * decide whether late findings are still wanted.
 */
#include "TovelEditorKit/EditorMenuState.h"

#include "TovelCore/Editing/BlockFormatCommand.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThreadPool>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>
#include <utility>

EditorMenuState &EditorMenuState::shared()
{
    // Created on first use and never deleted, so the pointer that background readings capture
    // stays valid.
    static EditorMenuState *state = new EditorMenuState;
    return *state;
}

EditorMenuState::EditorMenuState()
{
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(pauseMs);
    connect(m_pause, &QTimer::timeout, this, &EditorMenuState::readInBackground);
    // The focus signals and the event filter are connected only here, so the first call to
    // shared() has to come after the QApplication exists.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, &EditorMenuState::refresh);
        connect(app, &QGuiApplication::focusWindowChanged, this, &EditorMenuState::refresh);
        // A shortcut's action is enabled or not by this state: the state must be read before the
        // shortcut is matched, which the override query precedes.
        app->installEventFilter(this);
    }
    // An editor that already has the focus sends no focus change, so it is read here.
    refresh();
}

// The cast lets const getters bring the state up to date. A getter may therefore emit changed();
// refresh clears m_stale first, so a slot that asks again does not start another reading.
void EditorMenuState::catchUp() const
{
    if (m_stale && m_asLastRead == 0)
        const_cast<EditorMenuState *>(this)->refresh();
}

void EditorMenuState::editorChanged()
{
    m_stale = true;
    ++m_generation;
    // Starting a running timer restarts it: with changes at 0, 100 and 200 ms, the reading comes
    // at 350 ms.
    m_pause->start();
}

void EditorMenuState::readInBackground()
{
    if (!m_stale)
        return;
    // One background reading at a time. The request is remembered and taken up by
    // backgroundReadDone.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    QWidget *editor = focusedEditor(qobject_cast<QApplication *>(QCoreApplication::instance()));
    // The widget is read here, on the GUI thread, since widgets may not be touched from another;
    // only the copied text goes to the pool. When the focused editor is not the followed one,
    // refresh sorts out whom to follow or resets.
    const std::optional<Reading> reading = editor && editor == m_followed ? read(editor) : std::nullopt;
    if (!reading) {
        refresh();
        return;
    }
    m_reading = true;
    // Taken before the work starts: if this is 7 and a keystroke makes the counter 8 meanwhile,
    // the findings for 7 are dropped.
    const quint64 generation = m_generation;
    // The state lives as long as the application; its text is a shared copy.
    QThreadPool::globalInstance()->start([this, generation, reading = *reading] {
        const Found found = find(reading);
        // The queued call runs in the thread this object lives in, so the members are written
        // there and need no lock.
        QMetaObject::invokeMethod(this, [this, generation, found] { backgroundReadDone(generation, found); }, Qt::QueuedConnection);
    });
}

void EditorMenuState::backgroundReadDone(quint64 generation, const Found &found)
{
    m_reading = false;
    // Both tests are needed. The counter tells of a newer change; m_stale tells of a refresh made
    // meanwhile, which does not move the counter, and so also keeps findings from a previously
    // focused editor out.
    if (m_stale && generation == m_generation) {
        m_stale = false;
        m_pause->stop();
        apply(found);
    }
    // If the pause is running again, its end will start the reading, so none is started here. The
    // remembered request is cleared either way.
    if (std::exchange(m_readAgain, false) && m_stale && !m_pause->isActive())
        readInBackground();
}

// Works on its argument alone and touches no member, which lets the pool thread call it. Text
// without a recognised format counts as a paragraph, so an absent block format is left to mean
// that no editor was read.
EditorMenuState::Found EditorMenuState::find(const Reading &reading)
{
    return {MarkdownTableEditing::availableReorders(reading.text, reading.selection),
            BlockFormatCommand::currentFormat(reading.text, reading.selection).value_or(BlockFormat::paragraph),
            InlineFormattingSelection::read(reading.text, reading.selection)};
}

// One reading can emit changed() up to three times, once for each value that differs; the values
// are all in place only at the last.
void EditorMenuState::apply(const Found &found)
{
    setTableMoves(found.moves);
    setBlockFormat(found.block);
    setInlineFormatting(found.inlineFormatting);
}

bool EditorMenuState::eventFilter(QObject *watched, QEvent *event)
{
    // Limited to Ctrl, Alt and Meta so that plain or shifted typing does not parse the text at
    // each key. It calls refresh directly, so a standing AsLastRead guard does not hold it back.
    if (m_stale && event->type() == QEvent::ShortcutOverride
        && (static_cast<QKeyEvent *>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        refresh();
    return QObject::eventFilter(watched, event);
}

bool EditorMenuState::isEnabled(MarkdownTableCommand command) const
{
    catchUp();
    if (!m_available)
        return false;
    // A command that is not a move has no reorder and is enabled anywhere in a table; a move must
    // be among those found.
    const std::optional<MarkdownTableEditing::Reorder> move = MarkdownTableCommands::reorder(command);
    return !move || m_available->contains(*move);
}

QWidget *EditorMenuState::focusedEditor(QApplication *app)
{
    // The pointer only shows that a QApplication exists; the calls below are static.
    if (!app)
        return nullptr;
    QWidget *window = QApplication::activeWindow();
    QWidget *focus = window ? window->focusWidget() : nullptr;
    if (!focus)
        return nullptr;
    if (auto *view = qobject_cast<TextView *>(focus))
        return view->isEditable() ? focus : nullptr;
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return line->isReadOnly() ? nullptr : focus;
    if (auto *edit = qobject_cast<QTextEdit *>(focus))
        return edit->isReadOnly() ? nullptr : focus;
    if (auto *edit = qobject_cast<QPlainTextEdit *>(focus))
        return edit->isReadOnly() ? nullptr : focus;
    return nullptr;
}

std::optional<EditorMenuState::Reading> EditorMenuState::read(const QWidget *editor)
{
    if (const auto *view = qobject_cast<const TextView *>(editor)) {
        // The stretch around the caret where the view knows one: reading the whole note parsed it
        // whole at every focus change.
        if (std::optional<TextView::SelectionContext> context = view->selectionContext())
            return Reading{std::move(context->text), context->selection};
        return Reading{view->string(), view->selectedRange()};
    }
    if (const auto *line = qobject_cast<const QLineEdit *>(editor)) {
        // Without a selection QLineEdit gives a selection start of -1, so the cursor position
        // stands in with length zero.
        if (line->hasSelectedText())
            return Reading{line->text(), {line->selectionStart(), line->selectionLength()}};
        return Reading{line->text(), {line->cursorPosition(), 0}};
    }
    // The start is the lower end whichever way the selection was made: from 9 back to 4 gives
    // location 4, length 5.
    const auto fromCursor = [](const QString &text, const QTextCursor &cursor) {
        return Reading{text, {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()}};
    };
    if (const auto *edit = qobject_cast<const QTextEdit *>(editor))
        return fromCursor(edit->toPlainText(), edit->textCursor());
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(editor))
        return fromCursor(edit->toPlainText(), edit->textCursor());
    return std::nullopt;
}

void EditorMenuState::follow(QWidget *editor)
{
    // Every refresh comes through here, so an unchanged editor keeps its connections instead of
    // gaining a second set.
    if (m_followed == editor)
        return;
    for (const QMetaObject::Connection &connection : std::exchange(m_followConnections, {}))
        disconnect(connection);
    m_followed = editor;
    if (!editor)
        return;
    // One keystroke can raise several of these signals; each only sets the flag and restarts the
    // pause, so the repeats cost no parsing.
    const auto again = [this] { editorChanged(); };
    if (auto *view = qobject_cast<TextView *>(editor)) {
        m_followConnections = {connect(view, &TextView::textChanged, this, again),
                               connect(view, &TextView::selectionChanged, this, again)};
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        m_followConnections = {connect(line, &QLineEdit::textChanged, this, again),
                               connect(line, &QLineEdit::cursorPositionChanged, this, again),
                               connect(line, &QLineEdit::selectionChanged, this, again)};
    } else if (auto *edit = qobject_cast<QTextEdit *>(editor)) {
        m_followConnections = {connect(edit, &QTextEdit::textChanged, this, again),
                               connect(edit, &QTextEdit::cursorPositionChanged, this, again),
                               connect(edit, &QTextEdit::selectionChanged, this, again)};
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(editor)) {
        m_followConnections = {connect(edit, &QPlainTextEdit::textChanged, this, again),
                               connect(edit, &QPlainTextEdit::cursorPositionChanged, this, again),
                               connect(edit, &QPlainTextEdit::selectionChanged, this, again)};
    }
    // When the editor goes away, the state is read anew from whatever has the focus then, or
    // reset.
    m_followConnections.append(connect(editor, &QObject::destroyed, this, [this] {
        follow(nullptr);
        refresh();
    }));
}

void EditorMenuState::refresh()
{
    // Cleared before the reading, and the pause stopped, because this reading covers the changes
    // so far.
    m_stale = false;
    m_pause->stop();
    QWidget *editor = focusedEditor(qobject_cast<QApplication *>(QCoreApplication::instance()));
    follow(editor);
    const std::optional<Reading> reading = editor ? read(editor) : std::nullopt;
    if (!reading) {
        reset();
        return;
    }
    apply(find(*reading));
}

void EditorMenuState::setTableMoves(const std::optional<Moves> &moves)
{
    // An absent value and an empty set differ: the empty set still means the caret is in a table,
    // only with no move possible.
    if (m_available == moves)
        return;
    m_available = moves;
    emit changed();
}

void EditorMenuState::setBlockFormat(std::optional<BlockFormat> format)
{
    if (m_block == format)
        return;
    m_block = format;
    emit changed();
}

void EditorMenuState::setInlineFormatting(const InlineFormattingSelection &formatting)
{
    if (m_inline == formatting)
        return;
    m_inline = formatting;
    emit changed();
}

void EditorMenuState::reset()
{
    setTableMoves(std::nullopt);
    setBlockFormat(std::nullopt);
    setInlineFormatting(InlineFormattingSelection::empty());
}
