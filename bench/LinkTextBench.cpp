/*
 * Times the measuring and updating of link text on paragraphs rendered from one generated note.
 * The note is rendered a single time and its paragraphs are shared, and each benchmark fetches
 * them before its timed loop, so parsing does not enter the figures. Two benchmarks add up
 * paragraph heights at one width, through the link text and through QTextLayout. The other two
 * feed a single view with content that is either equal or differs in text colour.
 */
#include "Shared/MarkdownReading/MarkdownLinkText.h"
#include "Shared/MarkdownReading/MarkdownRenderer.h"

#include "TovelText/TextStorage.h"

#include <QTextLayout>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int paragraphCount = 400;
constexpr qreal readingWidth = 640;

// The paragraphs of a generated note as the reading view shows them: inline Markdown rendered,
// then the link text's fonts, colours and paragraph style filled in.
const QList<AttributedString> &readingParagraphs()
{
    // A function-local static: the first caller pays for the rendering, later ones get the same
    // list, and the returned reference stays valid for the rest of the program.
    static const QList<AttributedString> paragraphs = [] {
        QString note;
        for (int i = 0; i < paragraphCount; ++i) {
            // arg() replaces every %1, so paragraph 7 carries 7 in its opening words, its wikilink
            // and its URL, and no two paragraphs are equal. The blank line at the end keeps them
            // apart; without it they would run together into one paragraph.
            note += QStringLiteral("Paragraph %1 with *emphasis*, **strong** words, `code`, a [[Linked note %1]] and "
                                   "[a site](https://example.org/%1) that runs on long enough to wrap over a few lines of "
                                   "the reading column, as prose in a real note does.\n\n")
                        .arg(i);
        }
        QList<AttributedString> shown;
        for (const MarkdownRenderer::Block &block : MarkdownRenderer::blocks(note)) {
            if (const auto *paragraph = block.as<MarkdownRenderer::Blocks::Paragraph>()) {
                MarkdownLinkText::Content content;
                content.text = paragraph->text;
                content.font = Font::systemFont(15);
                content.lineSpacing = 9;
                content.textColor = Color(QColor(Qt::black));
                content.linkColor = Color(QColor(Qt::blue));
                shown.append(MarkdownLinkText::displayString(content));
            }
        }
        return shown;
    }();
    return paragraphs;
}

// The reading view's eager stack: every paragraph measured at the column's width.
void BM_LinkTextHeightsOf400Paragraphs(benchmark::State &state)
{
    const QList<AttributedString> &paragraphs = readingParagraphs();
    for (auto _ : state) {
        qreal total = 0;
        for (const AttributedString &paragraph : paragraphs)
            total += MarkdownLinkText::height(paragraph, readingWidth);
        benchmark::DoNotOptimize(total);
    }
    // The number of blocks kept as paragraphs, counted from the list because other kinds of block
    // are skipped above.
    state.counters["paragraphs"] = double(paragraphs.size());
}
BENCHMARK(BM_LinkTextHeightsOf400Paragraphs)->Unit(benchmark::kMillisecond);

// Reference: Qt's own QTextLayout over the same characters in one font at the same width.
void BM_QTextLayoutHeightsOf400Paragraphs(benchmark::State &state)
{
    const QList<AttributedString> &paragraphs = readingParagraphs();
    const QFont font = Font::systemFont(15).qfont();
    for (auto _ : state) {
        qreal total = 0;
        for (const AttributedString &paragraph : paragraphs) {
            // string() drops the attributes, so the whole paragraph is laid out in the one font.
            QTextLayout layout(paragraph.string(), font);
            layout.beginLayout();
            qreal y = 0;
            // createLine() returns an invalid line once the text is used up, which ends the loop.
            // The width has to be set before the height is read, since it decides how much text
            // the line takes.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(readingWidth);
                line.setPosition({0, y});
                // The 9 matches the lineSpacing given to the link text. It is added after the last
                // line too: three lines of 20 make 87.
                y += line.height() + 9;
            }
            layout.endLayout();
            total += std::ceil(y);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_QTextLayoutHeightsOf400Paragraphs)->Unit(benchmark::kMillisecond);

// Apart from the text colour, each call fills in the same values, so two contents made with one
// colour match and two made with different colours differ in that alone.
MarkdownLinkText::Content benchContent(const Color &textColor)
{
    MarkdownLinkText::Content content;
    content.text = readingParagraphs().first();
    content.font = Font::systemFont(15);
    content.lineSpacing = 9;
    content.textColor = textColor;
    content.linkColor = Color(QColor(Qt::blue));
    return content;
}

// An update with nothing new: it must leave the storage untouched.
void BM_LinkTextUnchangedUpdate(benchmark::State &state)
{
    MarkdownLinkText view(benchContent(Color(QColor(Qt::black))));
    view.resize(int(readingWidth), 200);
    int edits = 0;
    // Connected after the view is built and resized, so edits from the setup are not counted. The
    // counter reports the total over all iterations, and zero means that no update touched the
    // storage.
    QObject::connect(view.textStorage(), &TextStorage::didProcessEditing, [&] { ++edits; });
    const MarkdownLinkText::Content same = benchContent(Color(QColor(Qt::black)));
    for (auto _ : state)
        view.updateView(same);
    state.counters["storage edits"] = edits;
}
BENCHMARK(BM_LinkTextUnchangedUpdate)->Unit(benchmark::kMicrosecond);

// Reference: an update that changes the colour, so the storage is replaced each time.
void BM_LinkTextRecolouringUpdate(benchmark::State &state)
{
    MarkdownLinkText view(benchContent(Color(QColor(Qt::black))));
    view.resize(int(readingWidth), 200);
    const MarkdownLinkText::Content black = benchContent(Color(QColor(Qt::black)));
    const MarkdownLinkText::Content grey = benchContent(Color(QColor(Qt::darkGray)));
    // The view starts out black, so the first update must be grey; from then on each colour
    // differs from the one before it.
    bool flip = false;
    for (auto _ : state) {
        view.updateView(flip ? black : grey);
        flip = !flip;
    }
}
BENCHMARK(BM_LinkTextRecolouringUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
