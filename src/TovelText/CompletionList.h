#pragma once

#include "TovelText/TextView.h"

#include <QListWidget>
#include <QPointer>

// The list of words a text view's completion offers, shown under the partial word. Moving the
// highlight shows the word in the text as a non-final completion; Return and Tab take it as the
// final one, Escape puts the partial word back, and any other key takes the highlighted word and
// goes on to the view. Closing the list by other means takes the highlighted word as well.
class CompletionList : public QListWidget {
    Q_OBJECT
public:
    // `partialWord` is the text of `partialRange` when the completion began; `preselected` is the
    // row highlighted first, or -1.
    CompletionList(TextView &view, const QStringList &words, TextRange partialRange, const QString &partialWord,
                   int preselected);

    TextView *textView() const { return m_view; }
    TextRange partialRange() const { return m_partialRange; }
    bool isFinished() const { return m_finished; }

    // Highlights the row and shows its word in the text.
    void highlight(int row);
    // Ends the completion with the highlighted word (the partial word for `cancel`) and closes the
    // window the list is shown in. Does nothing once finished.
    void finish(TextMovement movement);
    // Ends the completion with the highlighted word, as finish() does, when the window the list is
    // shown in closes by other means.
    void dismiss();

signals:
    void finished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Tab ends the completion instead of moving the focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void end(TextMovement movement);

    QPointer<TextView> m_view;
    TextRange m_partialRange;
    QString m_partialWord;
    bool m_finished = false;
    int m_highlighted = -1;
};
