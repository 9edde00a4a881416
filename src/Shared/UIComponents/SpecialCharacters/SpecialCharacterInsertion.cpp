/*
 * Finds the window that a palette entry should go into and edits or reads the text widget that has
 * focus there. Two process-wide weak pointers hold the choice: one set explicitly, one updated
 * from focus changes once the first question has started the tracking. targetWindow picks a window
 * from them, and the caller hands it to insert or selectedText. Both of these climb from the focus
 * widget through the same walk and stop at the first widget they recognise.
 */
#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterInsertion.h"

#include "TovelText/TextView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

namespace SpecialCharacterInsertion {
namespace {

// A QPointer turns null when its window is destroyed, so a deleted choice falls back to the last
// active window instead of dangling.
QPointer<QWidget> &chosenMainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QPointer<QWidget> &lastActiveWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// The default main window follows activation, as panels never become the main window: a palette
// whose field is being edited leaves the document window main. The tracking starts with the first
// question, so the window active then counts as well.
void noteActiveWindow()
{
    QWidget *active = QApplication::activeWindow();
    // Having no active window, as when another application is in front, leaves the remembered one
    // in place.
    if (active && !isPanel(active))
        lastActiveWindow() = active;
}

void ensureTracking()
{
    static bool tracking = false;
    // Without an application object the flag stays unset, so a later call can still start the
    // tracking. Once it is set, the signal is never connected twice.
    if (tracking || !qApp)
        return;
    tracking = true;
    noteActiveWindow();
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *) { noteActiveWindow(); });
}

bool qualifies(QWidget *window, QWidget *excluding)
{
    return window && window != excluding && !isPanel(window);
}

template <typename Visit>
void walk(QWidget *window, Visit visit)
{
    if (!window)
        return;
    // A window remembers its focus widget even while it is inactive, so the editor is found
    // although another window has the keyboard.
    QWidget *widget = window->focusWidget();
    if (!widget)
        widget = window;
    for (; widget; widget = widget->parentWidget()) {
        if (visit(widget))
            return;
        // Tested after the visit, so the window itself is offered too. The isWindow test keeps the
        // walk from crossing into the parent of a nested top-level window.
        if (widget == window || widget->isWindow())
            return;
    }
}

} // namespace

QWidget *mainWindow()
{
    ensureTracking();
    if (chosenMainWindow())
        return chosenMainWindow();
    // Asked again here because a window can become active without any change of focus widget,
    // which focusChanged would not report.
    noteActiveWindow();
    return lastActiveWindow();
}

void setMainWindow(QWidget *window)
{
    chosenMainWindow() = window;
}

bool isPanel(const QWidget *window)
{
    if (!window)
        return false;
    const Qt::WindowType type = window->windowType();
    // windowType leaves out the hint flags, so a tool window that also stays on top still compares
    // equal. A plain dialog does not count as a panel.
    return type == Qt::Tool || type == Qt::Popup;
}

QWidget *targetWindow(QWidget *excluding)
{
    if (QWidget *main = mainWindow(); qualifies(main, excluding))
        return main;
    if (QWidget *key = QApplication::activeWindow(); qualifies(key, excluding))
        return key;
    return nullptr;
}

bool insert(const QString &entry, QWidget *window)
{
    bool result = false;
    // The first recognised widget ends the walk even when it refuses: a read-only editor inside an
    // editable container yields false and the container is never asked. The target interface is
    // tested first, so a text editor that implements it answers in its own way. It is no QObject,
    // hence the dynamic_cast.
    walk(window, [&](QWidget *widget) {
        if (auto *target = dynamic_cast<SpecialCharacterInsertionTarget *>(widget)) {
            result = target->insertSpecialCharacter(entry);
            return true;
        }
        if (auto *textView = qobject_cast<TextView *>(widget)) {
            if (textView->isEditable()) {
                textView->insertText(entry);
                result = true;
            }
            return true;
        }
        // A focused text field edits through a text editor of its own.
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            if (!line->isReadOnly()) {
                line->insert(entry);
                result = true;
            }
            return true;
        }
        if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
            if (!edit->isReadOnly()) {
                // textCursor returns a copy, but inserting through it edits the shared document
                // and replaces the selection as one undoable step.
                edit->textCursor().insertText(entry);
                result = true;
            }
            return true;
        }
        if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            if (!plain->isReadOnly()) {
                plain->textCursor().insertText(entry);
                result = true;
            }
            return true;
        }
        return false;
    });
    return result;
}

std::optional<QString> selectedText(QWidget *window)
{
    std::optional<QString> result;
    auto nonEmpty = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return std::nullopt;
        return text;
    };
    walk(window, [&](QWidget *widget) {
        if (auto *target = dynamic_cast<SpecialCharacterInsertionTarget *>(widget)) {
            result = target->selectedTextForSpecialCharacters();
            return true;
        }
        if (auto *textView = qobject_cast<TextView *>(widget)) {
            const TextRange range = textView->selectedRange();
            const QString text = textView->string();
            // The range must lie within the text: location 5 with length 2 needs at least 7
            // characters. Otherwise the result stays empty.
            if (range.length > 0 && range.location >= 0 && range.location + range.length <= text.size())
                result = text.mid(range.location, range.length);
            return true;
        }
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            result = nonEmpty(line->selectedText());
            return true;
        }
        if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
            // Taken through the fragment because the cursor's selectedText separates paragraphs
            // with U+2029 instead of line feeds.
            result = nonEmpty(edit->textCursor().selection().toPlainText());
            return true;
        }
        if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            result = nonEmpty(plain->textCursor().selection().toPlainText());
            return true;
        }
        return false;
    });
    return result;
}

} // namespace SpecialCharacterInsertion
