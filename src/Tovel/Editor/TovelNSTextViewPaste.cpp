// How the editor's text view gives its Markdown out (the copy commands) and takes content in
// (the paste commands and file drops).
#include "Tovel/Editor/TovelNSTextView.h"

#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Vault/AttachmentImport.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorEditing.h"
#include "TovelEditorKit/MarkdownRichText.h"
#include "TovelEditorKit/TovelImageSources.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QImageWriter>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// A drop's data, readable as a pasteboard.
MemoryPasteboard pasteboardOf(const QMimeData *data)
{
    // The formats are copied because the event's data belongs to the drag and need not outlast the
    // event. Null data gives a board with no formats.
    MemoryPasteboard board;
    auto *copy = new QMimeData;
    if (data) {
        for (const QString &format : data->formats())
            copy->setData(format, data->data(format));
        if (data->hasUrls())
            copy->setUrls(data->urls());
    }
    board.setMimeData(copy);
    return board;
}

} // namespace

QString TovelNSTextView::markdownIn(TextRange range) const
{
    // Without a text storage the plain characters serve as the Markdown, with the range clipped to
    // the text.
    if (!textStorage())
        return range.clamped(string().size()).of(string());
    return TovelImageSources::markdown(*textStorage(), range);
}

void TovelNSTextView::beep()
{
    if (onBeep)
        onBeep();
    else
        QApplication::beep();
}

// -- Copy

void TovelNSTextView::copy()
{
    const TextRange selection = selectedRange().clamped(string().size());
    const TovelTextViewCoordinator *c = coordinator();
    // With nothing selected, no coordinator or a plain source view, the base class does the
    // copying; otherwise the selection's Markdown goes through MarkdownRichText.
    if (selection.isEmpty() || !c || c->plainSource) {
        TextView::copy();
        return;
    }
    MarkdownRichText::copy(markdownIn(selection), pasteboard());
}

QString TovelNSTextView::copiedMarkdown() const
{
    const TextRange selection = selectedRange().clamped(string().size());
    // An empty selection stands for the whole note, in both commands that call this.
    return markdownIn(selection.isEmpty() ? TextRange{0, string().size()} : selection);
}

void TovelNSTextView::tovelCopyAsMarkdown()
{
    pasteboard().setString(copiedMarkdown());
}

void TovelNSTextView::tovelCopyAsRichText()
{
    MarkdownRichText::copy(copiedMarkdown(), pasteboard());
}

// -- Paste

QString TovelNSTextView::importFiles(const QList<QUrl> &files)
{
    // Joins the Markdown that onFileDrop returns, one file's result to a line. A file that gives
    // nothing is skipped, and callers read an empty result as nothing to insert.
    QStringList links;
    for (const QUrl &file : files) {
        if (!onFileDrop)
            break;
        if (const std::optional<QString> markdown = onFileDrop(file))
            links.append(*markdown);
    }
    return links.join(QLatin1Char('\n'));
}

// Saves the pasteboard's image as a temporary PNG and imports it like a dropped file. The caller
// must have checked onFileDrop, which is called here untested. A board that also has plain text is
// refused, so the text is pasted instead.
bool TovelNSTextView::pasteImportedBitmap()
{
    const Pasteboard &board = pasteboard();
    if (board.hasType(Pasteboard::plainText))
        return false;
    const QImage image = board.image();
    if (image.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image) || png.isEmpty())
        return false;
    // A folder of the paste's own, readable by the user only, removed with everything in it
    // whether or not the import succeeds.
    const QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    const QString path =
        QDir(folder.path()).filePath(AttachmentImport::name(QStringLiteral("Pasted Image"), QDateTime::currentDateTime(), QStringLiteral("png")));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(png) != png.size()) {
        return false;
    }
    // Closing writes out buffered data before the handler gets the path. The folder goes when this
    // function returns, so the handler must have taken what it needs from the file by then.
    file.close();
    const QPointer<TovelNSTextView> self(this);
    const std::optional<QString> markdown = onFileDrop(QUrl::fromLocalFile(path));
    if (!self || !markdown || markdown->isEmpty())
        return false;
    insertAsBlock(*markdown);
    return true;
}

// The order sets the priority: a Markdown link, then files, then a bitmap, then paragraphs in live
// preview, and last the base class's paste. Each step that takes the content returns, so nothing
// is inserted twice.
void TovelNSTextView::paste()
{
    if (EditorEditing::pasteMarkdownLink(*this))
        return;
    if (onFileDrop && isEditable()) {
        const QString imported = importFiles(fileURLs(pasteboard()));
        if (!imported.isEmpty()) {
            insertAsBlock(imported);
            return;
        }
        if (pasteImportedBitmap())
            return;
    }
    if (isLivePreview() && EditorEditing::pasteParagraphs(*this))
        return;
    TextView::paste();
}

void TovelNSTextView::tovelPasteAsMarkdown()
{
    const std::optional<QString> markdown = isEditable() ? MarkdownRichText::markdown(pasteboard()) : std::nullopt;
    // Read-only text and a board that yields no Markdown both end up in the ordinary paste.
    if (!markdown || markdown->isEmpty()) {
        paste();
        return;
    }
    const TextRange selection = selectedRange().clamped(string().size());
    if (!guardedReplace(selection, *markdown))
        return;
    didChangeText();
    // The caret goes after the inserted text: seven characters replacing a selection at 10 leave
    // it at 17, whatever the selection's length was.
    setSelectedRange({selection.location + markdown->size(), 0});
}

void TovelNSTextView::tovelPasteAsTable()
{
    if (!EditorEditing::pasteSpreadsheetTable(*this))
        beep();
}

// -- Drops

bool TovelNSTextView::acceptsFileDrag(const QMimeData *data) const
{
    return onFileDrop && isEditable() && !fileURLs(pasteboardOf(data)).isEmpty();
}

void TovelNSTextView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsFileDrag(event->mimeData())) {
        TextView::dragEnterEvent(event);
        return;
    }
    // Accepting as a copy tells the drag's source that its file is not being moved, so it has no
    // cause to delete the original.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TovelNSTextView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsFileDrag(event->mimeData())) {
        TextView::dragMoveEvent(event);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TovelNSTextView::dropEvent(QDropEvent *event)
{
    if (!acceptsFileDrag(event->mimeData())) {
        TextView::dropEvent(event);
        return;
    }
    dropFiles(fileURLs(pasteboardOf(event->mimeData())), characterIndexForInsertionAtPoint(documentPoint(event->position())));
    // Done even when nothing went in, so that no standard drop inserts the paths as text.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TovelNSTextView::dropFiles(const QList<QUrl> &files, qsizetype index)
{
    const QPointer<TovelNSTextView> self(this);
    const QString imported = importFiles(files);
    if (!self || imported.isEmpty())
        return;
    // The text is read only after the import, since the handler may have changed it, and the index
    // is clamped to what is there now.
    const QString text = string();
    index = std::clamp<qsizetype>(index, 0, text.size());
    QString framed = imported;
    // Newlines are added only where the neighbouring character is not one already: dropping L at
    // index 1 of "ab" gives a, L and b on three lines, while at index 0 only the closing newline
    // is added.
    if (index > 0 && text.at(index - 1) != u'\n')
        framed.prepend(QLatin1Char('\n'));
    if (index < text.size() && text.at(index) != u'\n')
        framed.append(QLatin1Char('\n'));
    if (guardedReplace({index, 0}, framed))
        didChangeText();
}
