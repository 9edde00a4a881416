// Copy, Cut and Paste of the writing text view: what is copied is the text as shown, not the
// storage with its hidden marks, and the Markdown source travels with it under a type of our own.
#include "TovelEditorKit/WritingTextView.h"

#include "TovelCore/Html/RtfWriter.h"
#include "TovelEditorKit/EditorPasteboard.h"
#include "TovelEditorKit/MarkdownRichText.h"
#include "TovelEditorKit/WritingTextProjection.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextStorage.h"

#include <QFontInfo>
#include <QStringDecoder>

namespace {

// The value of `key` when it holds a T, read in place: a run's font is looked at for every run.
template<class T> const T *stored(const TextAttributes &attributes, const QString &key)
{
    const auto it = attributes.constFind(key);
    return it != attributes.cend() ? it->template get<T>() : nullptr;
}

// The link of a run as text. Each address is written out once per copy: a long selection repeats a
// few addresses on many runs, and encoding one is far dearer than finding it again.
class LinkTexts {
public:
    QString of(const TextAttributes &attributes)
    {
        const auto it = attributes.constFind(TextAttribute::link);
        if (it == attributes.cend())
            return {};
        if (const QUrl *url = it->get<QUrl>()) {
            auto known = m_written.constFind(*url);
            if (known == m_written.cend())
                known = m_written.insert(*url, url->toString(QUrl::FullyEncoded));
            return *known;
        }
        const QString *text = it->get<QString>();
        return text ? *text : QString();
    }

private:
    QHash<QUrl, QString> m_written;
};

bool isStruckThrough(const TextAttributes &attributes)
{
    return attributes.value(TextAttribute::strikethroughStyle).number().value_or(0) != 0;
}

// A monospaced family reads as code; the answer is remembered per family, as asking the font
// database is slow.
bool isMonospaced(const Font &font)
{
    static QHash<QString, bool> known;
    const QString family = font.family();
    if (const auto it = known.constFind(family); it != known.cend())
        return *it;
    const bool fixed = family == SystemFonts::family(FontDesign::monospaced) || QFontInfo(font.qfont()).fixedPitch();
    known.insert(family, fixed);
    return fixed;
}

// The runs the Markdown conversion reads; each line is a run of its own, so that marks close
// before a line ending.
QList<RichTextRun> richTextRuns(const WritingTextProjection &projection, LinkTexts &links)
{
    QList<RichTextRun> runs;
    const QString &string = projection.string;
    // Grown once: a megabyte of lines makes tens of thousands of runs, and each growth moves them all.
    runs.reserve(projection.runs.size() + 2 * string.count(u'\n') + 1);
    for (qsizetype r = 0; r < projection.runs.size(); ++r) {
        const TextAttributes &attributes = projection.runs[r].attributes;
        const TextRange range = TextRange::fromBounds(projection.runs[r].start, projection.runEnd(r));
        RichTextRun style;
        if (const Font *font = stored<Font>(attributes, TextAttribute::font)) {
            style.bold = font->isBold();
            style.italic = font->isItalic();
            style.code = isMonospaced(*font);
        }
        style.strikethrough = isStruckThrough(attributes);
        style.link = links.of(attributes);
        qsizetype start = range.location;
        while (start < range.end()) {
            const qsizetype lineFeed = string.indexOf(u'\n', start);
            const qsizetype stop = lineFeed < 0 || lineFeed >= range.end() ? range.end() : lineFeed;
            if (stop > start) {
                RichTextRun run = style;
                run.text = string.mid(start, stop - start);
                runs.append(std::move(run));
            }
            if (stop < range.end()) {
                RichTextRun lineEnd;
                lineEnd.text = QStringLiteral("\n");
                runs.append(std::move(lineEnd));
            }
            start = stop + 1;
        }
    }
    return runs;
}

QList<RtfRun> rtfRuns(const WritingTextProjection &projection, LinkTexts &links)
{
    QList<RtfRun> runs;
    runs.reserve(projection.runs.size());
    for (qsizetype r = 0; r < projection.runs.size(); ++r) {
        const TextAttributes &attributes = projection.runs[r].attributes;
        RtfRun run;
        run.text = projection.string.mid(projection.runs[r].start, projection.runEnd(r) - projection.runs[r].start);
        if (const Font *font = stored<Font>(attributes, TextAttribute::font)) {
            run.fontFamily = font->family();
            run.pointSize = font->pointSize();
            run.bold = font->isBold();
            run.italic = font->isItalic();
        }
        if (const Color *colour = stored<Color>(attributes, TextAttribute::foregroundColor)) {
            const QColor resolved = colour->light();
            run.colour = RtfRun::Colour{resolved.red(), resolved.green(), resolved.blue()};
        }
        run.underline = attributes.value(TextAttribute::underlineStyle).number().value_or(0) != 0;
        run.strikethrough = isStruckThrough(attributes);
        run.link = links.of(attributes);
        runs.append(std::move(run));
    }
    return runs;
}

// Data under our own type that is not UTF-8 did not come from us.
std::optional<QString> strictUtf8(const QByteArray &data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

void WritingTextView::copy()
{
    const TextStorage *storage = textStorage();
    const TextRange range = selectedRange();
    if (!storage || range.isEmpty() || range.location < 0 || range.end() > storage->length())
        return;
    using Part = WritingTextProjection::Part;
    const WritingTextProjection projection = WritingTextProjection::of(
        *storage, range, richObjectAccessibilityLabels.isEmpty() ? Part::attributes : Part::attributes | Part::positions);
    LinkTexts links;
    std::optional<QString> markdown = onCopySource ? onCopySource(range) : std::nullopt;
    if (!markdown)
        markdown = MarkdownRichText::markdown(richTextRuns(projection, links));
    const QString plain = projection.plainText(richObjectAccessibilityLabels);
    const QByteArray rtf = RtfWriter::write(rtfRuns(projection, links));

    QList<Pasteboard::Item> items;
    if (!rtf.isEmpty())
        items.append({Pasteboard::rtf, rtf});
    items.append({Pasteboard::plainText, plain.toUtf8()});
    items.append({EditorPasteboard::renderedSourcePasteboardType, markdown->toUtf8()});
    EditorPasteboard::current().write(items);
}

void WritingTextView::cut()
{
    const TextRange range = selectedRange();
    if (!isEditable() || range.isEmpty())
        return;
    copy();
    if (onCopySource && onCopySource(range) && onCutRichSelection && onCutRichSelection(range))
        return;
    insertText(QString(), range);
}

void WritingTextView::paste()
{
    const Pasteboard &source = EditorPasteboard::current();
    if (source.hasType(EditorPasteboard::renderedSourcePasteboardType)) {
        if (const std::optional<QString> markdown = strictUtf8(source.data(EditorPasteboard::renderedSourcePasteboardType))) {
            if (!(onPastePlainText && onPastePlainText(*markdown))) {
                insertText(*markdown);
                setUndoActionName(QStringLiteral("Paste"));
            }
            return;
        }
    }
    if (source.hasType(Pasteboard::plainText) && onPastePlainText && onPastePlainText(source.string()))
        return;
    if (pastesParagraphs && EditorEditing::pasteParagraphs(*this, &source))
        return;
    if (isEditable())
        readSelectionFromPasteboard(source);
}
