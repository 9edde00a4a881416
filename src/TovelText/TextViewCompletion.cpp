// Word completion and the context menu of the text view.
#include "TovelText/CompletionList.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/WordCompleter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

// Tests one UTF-16 unit, because rangeForUserCompletion() steps back unit by unit. Surrogates
// count as part of a word so that the walk cannot stop between the two halves of a pair.
bool isWordUnit(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'\'' || c.isSurrogate();
}

} // namespace

CompletionList *TextView::completionList() const
{
    return m_completionList;
}

std::shared_ptr<WordCompleter> TextView::wordCompleter() const
{
    return m_wordCompleter ? m_wordCompleter : WordCompleter::shared();
}

// Extends the start of the selection back over word units and leaves its end alone. In "say hel"
// with the caret at 7 the walk stops after the space, at 4, and the range is {4, 3}; with the
// caret at 4 nothing is gathered and the result is absent. Selected text belongs to the range
// whatever characters it holds.
std::optional<TextRange> TextView::rangeForUserCompletion() const
{
    const TextRange selection = selectedRange();
    const QString text = string();
    if (selection.end() > text.size())
        return std::nullopt;
    qsizetype start = selection.location;
    while (start > 0 && isWordUnit(text.at(start - 1)))
        --start;
    const TextRange partial = TextRange::fromBounds(start, selection.end());
    if (partial.isEmpty())
        return std::nullopt;
    return partial;
}

void TextView::complete()
{
    if (!m_editable || hasMarkedText())
        return;
    // Finishing the earlier list comes before the range is computed, so the range is taken from
    // the text and selection as that leaves them.
    if (m_completionList)
        m_completionList->finish(TextMovement::other);
    const std::optional<TextRange> partial = rangeForUserCompletion();
    if (!partial) {
        QApplication::beep();
        return;
    }
    const QString partialWord = partial->of(string());
    int selected = 0;
    QStringList words = wordCompleter()->completions(partialWord);
    // The delegate's list replaces the completer's words, and it may set the index through the
    // reference.
    if (m_delegate)
        words = m_delegate->completions(*this, words, *partial, selected);
    if (words.isEmpty()) {
        QApplication::beep();
        return;
    }
    // An index past the end falls back to the first word. A negative one passes through and leaves
    // nothing highlighted at the start.
    if (selected >= words.size())
        selected = 0;
    // insertCompletion() relies on this length to know how much text to replace, so it is set
    // before the first highlight.
    m_completionLength = partial->length;
    m_completionEdited = false;
    auto *list = new CompletionList(*this, words, *partial, partialWord, selected);
    m_completionList = list;
    const QRectF anchor = firstRectForCharacterRange(*partial);
    presentCompletionList(list, QRectF(viewportPoint(anchor.topLeft()), anchor.size()).toAlignedRect());
    // The first word shows in the text at once, as the highlight's words do.
    if (selected >= 0)
        list->highlight(selected);
}

void TextView::presentCompletionList(CompletionList *list, const QRect &anchorRect)
{
    // setParent() with window flags hides the widget, so show() has to follow it. As a popup is a
    // window of its own, move() takes global coordinates.
    list->setParent(this, Qt::Popup | Qt::FramelessWindowHint);
    list->move(viewport()->mapToGlobal(anchorRect.bottomLeft()));
    list->show();
    list->setFocus(Qt::PopupFocusReason);
}

// Swaps the word now standing at the partial word's location for another. With "hel" at 4, "hello"
// replaces {4, 3} and the length becomes 5, so that "help" next replaces {4, 5} rather than the
// original three units.
void TextView::insertCompletion(const QString &word, TextRange partialRange, TextMovement movement, bool isFinal)
{
    Q_UNUSED(movement);
    const qsizetype standing = m_completionLength >= 0 ? m_completionLength : partialRange.length;
    const TextRange replaced = TextRange{partialRange.location, standing}.clamped(string().size());
    if (replaced.of(string()) != word) {
        // The words a completion shows on its way are one undo step with the one it ends with.
        if (m_completionEdited)
            continueUndoGroup();
        else
            breakUndoCoalescing();
        insertText(word, replaced);
        m_completionEdited = true;
    } else {
        // The word is already there, so the caret moves behind it and no edit is made.
        setSelectedRange({replaced.end(), 0});
    }
    // A length of -1 means that no completion is under way; the next call then starts from the
    // length of its own range.
    m_completionLength = isFinal ? -1 : word.size();
    if (isFinal) {
        m_completionEdited = false;
        breakUndoCoalescing();
    }
}

std::unique_ptr<QMenu> TextView::menuForEvent(QContextMenuEvent *)
{
    auto menu = std::make_unique<QMenu>();
    const bool selection = !selectedRange().isEmpty();
    // The menu has no parent and may outlive the view, so its actions hold a guarded pointer and
    // do nothing once the view is gone.
    QPointer<TextView> view(this);
    const auto add = [&](const QString &title, const char *selector, bool enabled) {
        QAction *action = menu->addAction(title);
        action->setEnabled(enabled);
        const QString command = QString::fromLatin1(selector);
        QObject::connect(action, &QAction::triggered, action, [view, command] {
            if (view)
                view->doCommandBySelector(command);
        });
    };
    add(QStringLiteral("Cut"), "cut:", selection && m_editable);
    add(QStringLiteral("Copy"), "copy:", selection);
    add(QStringLiteral("Paste"), "paste:", m_editable);
    menu->addSeparator();
    add(QStringLiteral("Select All"), "selectAll:", !string().isEmpty());
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu = menuForEvent(event);
    if (!menu || menu->isEmpty()) {
        event->ignore();
        return;
    }
    // popup() returns while the menu is still open, so ownership passes from the unique_ptr to the
    // menu, which deletes itself on closing.
    QMenu *shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
    event->accept();
}
