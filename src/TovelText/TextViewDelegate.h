#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class Pasteboard;
class TextView;

// The text view's delegate: the editor's coordinator. Every method has a default that lets the
// view do what it would do alone.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate();

    // Asked before every user edit; `replacement` is absent for a change of attributes only.
    virtual bool shouldChangeTextInRange(TextView &view, TextRange range, const std::optional<QString> &replacement);
    // After every user edit (and after undo and redo).
    virtual void textDidChange(TextView &view);
    // May change a selection about to be set.
    virtual QList<TextRange> willChangeSelection(TextView &view, const QList<TextRange> &oldRanges, const QList<TextRange> &newRanges);
    virtual void textViewDidChangeSelection(TextView &view);
    // A named command ("insertNewline:"); true when the delegate handled it.
    virtual bool doCommandBySelector(TextView &view, const QString &selector);
    // A click on a run with the link attribute; true when handled.
    virtual bool clickedOnLink(TextView &view, const QUrl &link, qsizetype characterIndex);
    // What a paste or drop from the pasteboard inserts: the text, or absent to let the view insert
    // the pasteboard's plain text.
    virtual std::optional<QString> textForPaste(TextView &view, const Pasteboard &pasteboard);
    // The words a completion offers for the partial word at `partialWordRange`, given the words the
    // view found; may set `indexOfSelectedItem` to the word highlighted first (-1 for none).
    virtual QStringList completions(TextView &view, const QStringList &words, TextRange partialWordRange, int &indexOfSelectedItem);
};
