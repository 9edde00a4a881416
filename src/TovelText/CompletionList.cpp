/*
 * Runs a word-completion list: each highlighted row puts a provisional word in the view, and end()
 * puts in the final one and emits finished(). Keys and clicks reach end() through finish(), which
 * also closes the surrounding window, while closeEvent() and dismiss() call it directly.
 * m_finished is shared by these paths and lets just the first of them take effect. The view is
 * held by a guarded pointer, so its part is skipped once it is destroyed.
 */
#include "TovelText/CompletionList.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

CompletionList::CompletionList(TextView &view, const QStringList &words, TextRange partialRange, const QString &partialWord,
                               int preselected)
    : m_view(&view), m_partialRange(partialRange), m_partialWord(partialWord)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    addItems(words);
    // At most eight rows show at once: 20 words with rows 18 high and a frame of 1 give 8 * 18 + 2
    // = 146.
    const int rows = std::min<int>(int(words.size()), 8);
    // With no words the size hint is -1, hence the lower bound of 1.
    const int rowHeight = std::max(1, sizeHintForRow(0));
    setFixedSize(std::max(160, sizeHintForColumn(0) + 24), rows * rowHeight + 2 * frameWidth());
    // Sets the row without highlight(), so that opening the list inserts nothing into the text.
    if (preselected >= 0 && preselected < count()) {
        m_highlighted = preselected;
        setCurrentRow(preselected);
    }
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        highlight(row(item));
        finish(TextMovement::other);
    });
}

void CompletionList::highlight(int row)
{
    if (m_finished || row < 0 || row >= count())
        return;
    m_highlighted = row;
    setCurrentRow(row);
    if (m_view)
        m_view->insertCompletion(item(row)->text(), m_partialRange, TextMovement::other, false);
}

void CompletionList::finish(TextMovement movement)
{
    if (m_finished)
        return;
    end(movement);
    // By now end() has set m_finished, so the closeEvent() this may trigger does not end the
    // completion again.
    if (QWidget *shownIn = window(); shownIn && shownIn->isVisible())
        shownIn->close();
}

void CompletionList::end(TextMovement movement)
{
    // Set before the view and the signal's receivers are called, so that a call coming back from
    // them finds the completion over.
    m_finished = true;
    // The item view makes a row current when it gets the focus; only a highlight the user or the
    // delegate chose counts.
    const QString word = movement == TextMovement::cancel || m_highlighted < 0 ? m_partialWord : item(m_highlighted)->text();
    if (m_view)
        m_view->insertCompletion(word, m_partialRange, movement, true);
    emit finished();
}

void CompletionList::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys on the number pad carry the keypad modifier and still count as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!plain)
            break;
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // With nothing highlighted among 5 rows, Down starts from -1 and lands on 0, Up starts
        // from 5 and lands on 4.
        const int from = m_highlighted < 0 ? (step > 0 ? -1 : count()) : m_highlighted;
        highlight(std::clamp(from + step, 0, count() - 1));
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(TextMovement::returnKey);
        return;
    case Qt::Key_Tab:
        finish(TextMovement::tab);
        return;
    case Qt::Key_Backtab:
        finish(TextMovement::backtab);
        return;
    case Qt::Key_Escape:
        finish(TextMovement::cancel);
        return;
    case Qt::Key_Left:
        finish(TextMovement::left);
        return;
    case Qt::Key_Right:
        finish(TextMovement::right);
        return;
    default:
        break;
    }
    // Typing on takes the highlighted word and hands the key to the text.
    QPointer<TextView> view = m_view;
    finish(TextMovement::other);
    if (view) {
        QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(), event->count());
        QCoreApplication::sendEvent(view, &forwarded);
    }
}

void CompletionList::dismiss()
{
    if (!m_finished)
        end(TextMovement::other);
}

void CompletionList::closeEvent(QCloseEvent *event)
{
    if (!m_finished)
        end(TextMovement::other);
    QListWidget::closeEvent(event);
}
