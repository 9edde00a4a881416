/*
 * Drives a shown MarkdownWritingView from marked strings and reads it back in the same notation. A
 * test derives from the fixture, calls show() to load text and selection, acts on the view, then
 * compares state(), which rebuilds the marked string from the view's source text and source
 * selection. display() reads the text view's string instead of the source. SetUp and TearDown also
 * change EditorTypewriter's static glide duration, which other tests in the process share.
 */
#pragma once

// A shown writing view with attachments for its objects, and Markdown written with its selection
// marked: "«" and "»" around a selection, "‸" for a caret (source positions, marks removed).

#include "TovelEditorKit/MarkdownWritingView.h"

#include "common/TestEnvironment.h"
#include "TovelEditorKit/EditorTypewriter.h"
#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"

#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace writing_view_editing {

struct Marked {
    QString text;
    TextRange selection;
};

// Positions count only the characters kept so far, so marks take up no room: "a«bc»d" gives "abcd"
// with location 1 and length 2. The opening mark must precede the closing one, and text without
// marks leaves the selection as default-constructed.
inline Marked parseMarked(const QString &marked)
{
    Marked result;
    qsizetype start = -1;
    for (const QChar c : marked) {
        if (c == QChar(0x00AB)) {
            start = result.text.size();
        } else if (c == QChar(0x00BB)) {
            result.selection = TextRange::fromBounds(start, result.text.size());
        } else if (c == QChar(0x2038)) {
            result.selection = {result.text.size(), 0};
        } else {
            result.text.append(c);
        }
    }
    return result;
}

// The source with its source selection marked the same way.
inline QString marked(const QString &text, TextRange selection)
{
    QString result = text;
    if (selection.isEmpty()) {
        result.insert(selection.location, QChar(0x2038));
    } else {
        // The end mark goes in first, because inserting at the start would shift the end by one:
        // "abcd" with 1 and 2 becomes "abc»d", then "a«bc»d".
        result.insert(selection.end(), QChar(0x00BB));
        result.insert(selection.location, QChar(0x00AB));
    }
    return result;
}

inline MarkdownWritingStyle editingStyle(qreal pointSize = 16, bool indentsFirstParagraph = false)
{
    return MarkdownWritingStyle(Qt::white, QColor(20, 20, 20), Qt::darkGray, Qt::gray, Qt::lightGray, Qt::blue,
                                Font(TestEnvironment::loadDejaVuSans(), pointSize), 4, 600, 40, 40, 80, true, false, true,
                                indentsFirstParagraph, true, false, false, {}, {}, false);
}

struct WritingViewEditingTest : ::testing::Test {
    std::unique_ptr<MarkdownWritingView> view;

    void SetUp() override
    {
        EditorTypewriter::glideDuration = 0;
        view = makeView(editingStyle());
    }
    void TearDown() override
    {
        view.reset();
        // The duration is static and outlives this test, so it is put back for whatever runs next.
        EditorTypewriter::glideDuration = 0.15;
    }
    static std::unique_ptr<MarkdownWritingView> makeView(const MarkdownWritingStyle &style)
    {
        auto made = std::make_unique<MarkdownWritingView>(style);
        made->textView()->setCaretBlinks(false);
        made->resize(800, 600);
        made->show();
        // Every object gets the same plain 60 by 20 image, so its size doesn't depend on its
        // content.
        made->setRichObjectAttachment([](const MarkdownWritingView::Object &) {
            QImage image(60, 20, QImage::Format_ARGB32);
            image.fill(QColor(200, 220, 240));
            return std::make_shared<TextAttachment>(image);
        });
        made->layoutSubtreeIfNeeded();
        return made;
    }
    WritingTextView &textView() const { return *view->textView(); }
    QUndoStack &undo() const { return *textView().undoStack(); }
    QString display() const { return textView().string(); }
    QString undoName() const { return undo().undoText(); }
    // Shows the marked Markdown and selects its selection; history starts empty.
    void show(const QString &markedText, bool projected = true)
    {
        const Marked m = parseMarked(markedText);
        view->setRichProjectionEnabled(projected);
        view->setText(m.text);
        // Set after the text, since the positions refer to the new source.
        view->setSourceSelectedRange(m.selection);
        textView().undoStack()->clear();
        view->layoutSubtreeIfNeeded();
    }
    QString state() const { return marked(view->text(), view->sourceSelectedRange()); }
    TextViewDelegate &delegate() const { return *textView().delegate(); }
};

} // namespace writing_view_editing
