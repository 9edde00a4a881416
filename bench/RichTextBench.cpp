/*
 * Times two clipboard conversions on about 1 MB of text: HTML turned into Markdown, and Markdown
 * copied to an in-memory pasteboard. Each is followed by a reference on the same kind of input, a
 * bare libxml2 parse for the first and a plain HTML render for the second, so that a conversion's
 * cost can be read against its floor. Inputs are built before the timed loops. The two conversions
 * also reset the peak memory once their input exists and report it after the loop.
 */
#include "TovelCore/Html/MarkdownHTMLRenderer.h"
#include "TovelEditorKit/MarkdownRichText.h"
#include "TovelText/Pasteboard.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

namespace {

// About 1 MB of the HTML a web page or a word processor puts on the clipboard: nested sections,
// paragraphs with marks and links, lists, quotes, tables and code.
const QString &largeHtml()
{
    // Built once, on the first call, and returned by reference, so the paste benchmark and its
    // reference read the same page.
    static const QString html = [] {
        // The `*`, the brackets and the cell `2 | 3` are plain text here but have a meaning in
        // Markdown, so the conversion meets them as well as real marks.
        static const QStringList blocks{
            QStringLiteral("<section><h2>Section <em>heading</em></h2><div><p>Prose with <b>bold</b>, <i>italic</i>, "
                           "<code>code</code>, a <a href=\"https://example.org/page\">link</a> and * [specials] here.</p></div></section>"),
            QStringLiteral("<ul><li>item one<ul><li>nested <strong>item</strong></li></ul></li><li><p>item two</p></li></ul>"),
            QStringLiteral("<blockquote><div><p>quoted text</p><p>and more</p></div></blockquote>"),
            QStringLiteral("<table><thead><tr><th>a</th><th>b</th></tr></thead><tbody><tr><td>1</td><td>2 | 3</td></tr></tbody></table>"),
            QStringLiteral("<pre>let x = 1\nlet y = 2</pre><div><span style=\"font-weight:700\">spanned</span> text</div>"),
        };
        QString out = QStringLiteral("<html><head><title>Page</title></head><body><main><article>");
        int index = 0;
        // The size counts UTF-16 units, which equal UTF-8 bytes here because the blocks are ASCII.
        // The blocks repeat in order, the sixth being the first again, and the last one may run
        // past the target.
        while (out.size() < 1024 * 1024)
            out += blocks[index++ % blocks.size()];
        return out + QStringLiteral("</article></main></body></html>");
    }();
    return html;
}

void BM_PasteAsMarkdown1MBHtml(benchmark::State &state)
{
    const QString &html = largeHtml();
    BenchSupport::resetPeakMemory();
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownRichText::markdown(html));
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_PasteAsMarkdown1MBHtml)->Unit(benchmark::kMillisecond);

// Reference: libxml2's parse of the same page alone.
void BM_Reference_LibXml2Parse1MBHtml(benchmark::State &state)
{
    // Encoded before the loop, so that the reference times the parser and not the conversion from
    // UTF-16.
    const QByteArray bytes = largeHtml().toUtf8();
    for (auto _ : state) {
        // No network access, and no error or warning reports, whose printing would otherwise be
        // timed too.
        htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                        HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        benchmark::DoNotOptimize(doc);
        // Each round makes a new tree that the caller owns. It is freed inside the loop, so the
        // time covers both parse and release.
        xmlFreeDoc(doc);
    }
}
BENCHMARK(BM_Reference_LibXml2Parse1MBHtml)->Unit(benchmark::kMillisecond);

QString largeMarkdown()
{
    QString note;
    // Whole notes are appended, so the text ends at or somewhat above 1,048,576 UTF-16 units.
    while (note.size() < 1024 * 1024)
        note += BenchSupport::longNote(200);
    return note;
}

void BM_CopyMarkdownAndHtml1MB(benchmark::State &state)
{
    const QString markdown = largeMarkdown();
    // One board serves all rounds, so making it is not timed.
    MemoryPasteboard board;
    BenchSupport::resetPeakMemory();
    for (auto _ : state)
        MarkdownRichText::copy(markdown, board);
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_CopyMarkdownAndHtml1MB)->Unit(benchmark::kMillisecond);

// Reference: the plain CommonMark and GFM render of the same text.
void BM_Reference_RenderHtml1MB(benchmark::State &state)
{
    const QString markdown = largeMarkdown();
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownHTMLRenderer::html(markdown));
}
BENCHMARK(BM_Reference_RenderHtml1MB)->Unit(benchmark::kMillisecond);

} // namespace
