/*
 * Checks how formulas, diagram fences and embed lines in a note's text turn into pictures, and how
 * embed cards are built, drawn and hit. Many tests run the highlighter through a host whose
 * closures return pictures of known size, so the expected line heights can be worked out by hand.
 * A picture and the record of its source hang on the last character of that source, the anchor,
 * and the tests read attributes at and around it. Other tests call BlockImages directly on a plain
 * storage, or compare its shortcuts over known sources with a full search of the text.
 */
#include "HighlightFixture.h"
#include "RecordingPaintDevice.h"

#include "TovelEditorKit/BlockImageSource.h"
#include "TovelEditorKit/BlockImages.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextView.h"

#include <QHash>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace MarkdownHighlighter;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A fake typesetter: 10 points tall per character of the formula, and nothing for "bad".
PicturePointer fakeFormula(const QString &latex)
{
    if (latex.contains(u"bad"))
        return nullptr;
    // The closure paints nothing, since the tests that use these formulas look at sizes and
    // attributes, not at pixels. The width is 30 for each formula and the height follows its
    // length, so "xy" gives 30 by 20 and "abcd" gives 30 by 40.
    return BlockPicture::fromDrawing(QSizeF(30, 10 * latex.size()), [](QPainter &, const QRectF &, bool) {});
}

PicturePointer fixedPicture(QSizeF size)
{
    return BlockPicture::fromDrawing(size, [](QPainter &painter, const QRectF &rect, bool) { painter.fillRect(rect, Qt::red); });
}

// A host whose closures draw every source, except formulas holding "bad" and the kinds switched off.
TestHighlightHost drawingHost(bool diagrams = true, bool embeds = true, QStringList *asked = nullptr)
{
    TestHighlightHost host;
    // The closures copy the pointer `asked`, not the list, so the caller's list must outlive each
    // pass that uses this host. The two switches work differently: without diagrams a closure is
    // still set but returns null, while without embeds the option is left as it was.
    host.adjust = [=](Options &options) {
        options.mathImage = [](const QString &latex, bool) { return fakeFormula(latex); };
        if (diagrams)
            options.diagramImage = [=](const QString &body) {
                if (asked)
                    asked->append(body);
                return fixedPicture({120, 60});
            };
        else
            options.diagramImage = [](const QString &) { return PicturePointer(); };
        if (embeds)
            options.embedImage = [=](const QString &target) {
                if (asked)
                    asked->append(target);
                return fixedPicture({200, 80});
            };
    };
    return host;
}

// The result is null when no source record hangs at the index, so callers assert on it before
// reading the span or kind.
std::shared_ptr<const BlockImageSource> sourceAt(const Highlighted &note, qsizetype index)
{
    return note.value(EditorAttribute::tovelBlockImageSource, index).object<BlockImageSource>();
}

} // namespace

TEST(BlockImages, MathBecomesAPictureOnItsLastCharacter)
{
    struct Case {
        const char *text;
        const char *span;  // the source the picture replaces
        const char *latex; // the formula's text inside it
        bool display;
        qreal minimumLineHeight;
    };
    // The heights come from fakeFormula plus a margin that depends on the kind: inline "xy" is 20
    // tall and needs a line of 22, while display "ab" is also 20 tall but needs 32. Display "x =
    // 1" has five characters, so 50 becomes 62.
    const Case cases[] = {
        {"Inline $xy$ here\n", "$xy$", "xy", false, 22},
        {"$$\nx = 1\n$$\nafter\n", "$$\nx = 1\n$$", "x = 1", true, 62},
        {"Show \\[ab\\] now\n", "\\[ab\\]", "ab", true, 32},
        {"Paren \\(abc\\) now\n", "\\(abc\\)", "abc", false, 32},
    };
    for (const Case &c : cases) {
        const Highlighted note(u(c.text), drawingHost());
        const QString span = u(c.span);
        const qsizetype start = note.at(span);
        // In the first case the span starts at 7 and is 4 long, so the anchor is 10, the closing
        // dollar sign.
        const qsizetype anchor = start + span.size() - 1;
        ASSERT_TRUE(note.value(EditorAttribute::tovelBlockImage, anchor).object<BlockPicture>()) << c.text;
        // Only the anchor carries the picture. The characters before it are merely hidden, so the
        // picture is not repeated along the span.
        EXPECT_FALSE(note.has(EditorAttribute::tovelBlockImage, anchor - 1)) << c.text;
        for (qsizetype i = start; i <= anchor; ++i)
            EXPECT_TRUE(note.hidden(i)) << c.text << " at " << i;
        const auto source = sourceAt(note, anchor);
        ASSERT_TRUE(source) << c.text;
        EXPECT_EQ(source->span(), TextRange(start, span.size())) << c.text;
        // The search begins at the span's start so that the same letters earlier in the line
        // cannot match. The byte count from strlen serves as a character count because these
        // formulas are plain ASCII.
        const TextRange latex(note.at(u(c.latex), start), qsizetype(strlen(c.latex)));
        EXPECT_EQ(source->kind(), BlockImageSource::Kind(BlockImageSource::Math{latex, c.display})) << c.text;
        // The anchor's paragraph, its line break included, grows to fit; display math is centred.
        const TextRange paragraph = TextLines::paragraphRange(note.text(), anchor);
        // The first character, the anchor and the line break are probed because the style has to
        // cover the whole paragraph. For the $$ block that paragraph is just the closing $$ line,
        // as the anchor sits there.
        for (const qsizetype i : {paragraph.location, anchor, paragraph.end() - 1}) {
            EXPECT_EQ(note.paragraph(i).minimumLineHeight, c.minimumLineHeight) << c.text << " at " << i;
            EXPECT_EQ(note.paragraph(i).alignment, c.display ? TextAlignment::center : TextAlignment::natural) << c.text;
        }
        EXPECT_EQ(note.paragraph(paragraph.end()).minimumLineHeight, 0) << c.text;
    }
}

TEST(BlockImages, MathThatCannotBeDrawnOrSitsInCodeStaysText)
{
    // One formula the typesetter refuses, one inside a fence and one in a line indented by four
    // spaces. Each must keep its dollar signs visible, carry no picture on the closing one and
    // leave the line height unset.
    for (const char *text : {"Before $bad$ after\n", "```\n$xy$\n```\n", "    $xy$ indented\n"}) {
        const Highlighted note(u(text), drawingHost());
        const qsizetype dollar = note.at(u("$"));
        EXPECT_FALSE(note.hidden(dollar)) << text;
        EXPECT_FALSE(note.has(EditorAttribute::tovelBlockImage, note.at(u("$"), dollar + 1))) << text;
        EXPECT_EQ(note.paragraph(dollar).minimumLineHeight, 0) << text;
    }
}

TEST(BlockImages, TwoPicturesInAParagraphKeepTheLargerHeight)
{
    // The four-character formula is 40 tall and needs 42, the single character needs 12. Both
    // orders are tried because a pass that let the last picture win would pass one text and give
    // 12 for the other.
    for (const char *text : {"$abcd$ and $x$\n", "$x$ and $abcd$\n"}) {
        const Highlighted note(u(text), drawingHost());
        EXPECT_EQ(note.paragraph(0).minimumLineHeight, 42) << text;
    }
}

TEST(BlockImages, DiagramFencesMatchTheirOwnPattern)
{
    struct Case {
        const char *text;
        bool drawn;
    };
    // Spaces around the fence and a longer word such as mermaid-js are accepted. A capital letter,
    // tildes, four backticks, a quote or list prefix and an empty body each keep the fence as
    // text.
    const Case cases[] = {
        {"```mermaid\ngraph TD\n```\n", true},
        {"  ``` mermaid-js\ngraph TD\n  ```  \n", true},
        {"```Mermaid\ngraph TD\n```\n", false},
        {"~~~mermaid\ngraph TD\n~~~\n", false},
        {"````mermaid\ngraph TD\n````\n", false},
        {"> ```mermaid\n> graph TD\n> ```\n", false},
        {"- ```mermaid\n  graph TD\n  ```\n", false},
        {"```mermaid\n```\n", false},
    };
    for (const Case &c : cases) {
        QStringList asked;
        const Highlighted note(u(c.text), drawingHost(true, true, &asked));
        // Every case ends with its closing line and a line break.
        const qsizetype anchor = note.text().size() - 2;
        // The list holds one entry for a drawn fence, so the closure ran once, and its argument is
        // the body without the fence lines or the last line break. For a rejected fence the
        // closure is not asked at all.
        EXPECT_EQ(asked, c.drawn ? QStringList{u("graph TD")} : QStringList{}) << c.text;
        // In the indented case the closing line ends in two spaces, and the anchor is the last of
        // these rather than a backtick.
        EXPECT_EQ(note.has(EditorAttribute::tovelBlockImage, anchor), c.drawn) << c.text;
    }
}

TEST(BlockImages, DrawnDiagramLosesItsBackgroundAndSizesOnlyItsClosingLine)
{
    const QString text = u("Intro\n```mermaid\ngraph TD\nA-->B\n```\nafter\n");
    const qsizetype open = text.indexOf(u"```");
    // The search skips the three opening backticks, or it would find the opening fence again. Here
    // the opening fence is at 6 and the closing one at 32.
    const qsizetype close = text.indexOf(u"```", open + 3);
    {
        // This host's diagram closure returns null, which must leave the fence as ordinary code:
        // background kept, body visible and no picture on the closing fence.
        const Highlighted undrawn(text, drawingHost(false));
        EXPECT_TRUE(undrawn.has(EditorAttribute::tovelBlockBackground, open + 4)) << "the code background stays";
        EXPECT_TRUE(undrawn.visible().contains(u"graph TD\nA-->B"));
        EXPECT_FALSE(undrawn.has(EditorAttribute::tovelBlockImage, close + 2));
    }
    const Highlighted note(text, drawingHost());
    const TextRange span = TextRange::fromBounds(open, close + 3);
    for (qsizetype i = span.location; i < span.end(); ++i) {
        EXPECT_TRUE(note.hidden(i)) << i;
        EXPECT_FALSE(note.has(EditorAttribute::tovelBlockBackground, i)) << i;
    }
    const auto source = sourceAt(note, span.end() - 1);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->span(), span);
    // The diagram's own range leaves out both fence lines. It starts at 17 and is 14 long: "graph
    // TD" is 8, the line break 1 and "A-->B" 5.
    EXPECT_EQ(source->kind(), BlockImageSource::Kind(BlockImageSource::Diagram{{text.indexOf(u"graph"), 14}}));
    // The picture is 60 tall and the line asks for 12 more. Only the closing line grows; if the
    // other hidden lines grew too, the room for the picture would be reserved several times over.
    EXPECT_EQ(note.paragraph(close).minimumLineHeight, 72);
    EXPECT_EQ(note.paragraph(close + 3).minimumLineHeight, 72) << "the closing line's break";
    for (const qsizetype i : {open, text.indexOf(u"graph"), text.indexOf(u"A-->"), text.indexOf(u"after")})
        EXPECT_EQ(note.paragraph(i).minimumLineHeight, 0) << i;
}

TEST(BlockImages, EmbedLinesBecomeCards)
{
    QStringList asked;
    const QString text = u("Intro\n  ![[Note#Part|Alias]] \t\nafter\n");
    const Highlighted note(text, drawingHost(true, true, &asked));
    // The closure gets everything between the brackets as one string, the part after # and the
    // alias included.
    EXPECT_EQ(asked, QStringList{u("Note#Part|Alias")});
    // The span runs from the start of the line to just before its break, so the two leading spaces
    // and the trailing space and tab belong to it. It is 24 long, and the break stays visible,
    // which leaves an empty line in the visible text.
    const TextRange span(6, text.indexOf(u"\nafter") - 6);
    EXPECT_EQ(note.visible(), u("Intro\n\nafter\n"));
    const auto source = sourceAt(note, span.end() - 1);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->span(), span);
    EXPECT_EQ(source->kind(), BlockImageSource::Kind(BlockImageSource::Embed{u("Note#Part|Alias")}));
    EXPECT_EQ(note.paragraph(span.location).minimumLineHeight, 92);

    // An embed becomes a card only when it has the line to itself and is outside code. Text before
    // it or after it on the same line is enough to keep it as text.
    for (const char *stays : {"```\n![[Note]]\n```\n", "See ![[Note]]\n", "![[Note]] and more\n"}) {
        QStringList none;
        const Highlighted plain(u(stays), drawingHost(true, true, &none));
        EXPECT_TRUE(none.isEmpty()) << stays;
        for (qsizetype i = 0; i < plain.text().size(); ++i)
            EXPECT_FALSE(plain.has(EditorAttribute::tovelBlockImage, i)) << stays;
    }
}

TEST(BlockImages, PassesSkipSourcesBeyondTheStorage)
{
    // The storage holds 2 characters while the text passed in is longer, and its first source
    // starts at 3. Each pass must leave out such sources before it asks for a picture, and the
    // single run shows that no attribute was added.
    TextStorage storage(u("Hi"));
    const QString longer = u("Hi $x$\n```mermaid\ng\n```\n![[N]]\n");
    int calls = 0;
    BlockImages::markMath(storage, longer, [&](const QString &, bool) { ++calls; return fixedPicture({5, 5}); });
    BlockImages::markDiagrams(storage, longer, [&](const QString &) { ++calls; return fixedPicture({5, 5}); });
    BlockImages::markEmbeds(storage, longer, [&](const QString &) { ++calls; return fixedPicture({5, 5}); });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(storage.runs().size(), 1);
}

// Marking a stretch from the sources already known marks what the search through the whole text
// marks, for every stretch of whole lines; a list that is not the text's own falls back to the search.
TEST(BlockImages, KnownSourcesMarkWhatTheSearchMarks)
{
    const QString text = u("Intro $a$ and \\(b\\) here.\n\n$$\nc = d\n$$\n\n  ```mermaid\ngraph TD\nA-->B\n```\n\n"
                           "Cost $5 and \\[e\\] then ```code``` $x$5.\n```mermaid\nbad\n```\n");
    const QList<TextRange> known = BlockImages::pairedSources(text);
    // Six is the count of $a$, \(b\), the $$ block, \[e\] and the two mermaid fences. Without this
    // check an empty list could make the comparison below prove little.
    ASSERT_GE(known.size(), 6);
    // One picture per source text, so that two passes hang the same pictures.
    QHash<QString, PicturePointer> pictures;
    const auto pictureFor = [&](const QString &source) {
        // The marks are compared by picture address, so asking twice for the same source text has
        // to return the same object. A fresh picture for each call would make two equal passes
        // look different.
        if (!pictures.contains(source))
            pictures.insert(source, fixedPicture({40, 20}));
        return pictures.value(source);
    };
    // Per character: hidden, the picture, the source it stands for, its paragraph's style.
    const auto marked = [&](TextRange scope, const QList<TextRange> *sources) {
        // Each call starts from a new storage, so marks from an earlier scope cannot leak into the
        // next comparison.
        TextStorage storage(text);
        BlockImages::markMath(storage, text, [&](const QString &latex, bool) { return pictureFor(latex); }, scope, sources);
        BlockImages::markDiagrams(storage, text, pictureFor, scope, sources);
        QStringList marks;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto record = storage.attribute(EditorAttribute::tovelBlockImageSource, i).object<BlockImageSource>();
            const auto picture = storage.attribute(EditorAttribute::tovelBlockImage, i).object<BlockPicture>();
            const std::optional<ParagraphStyle> style = storage.attribute(TextAttribute::paragraphStyle, i).paragraphStyle();
            marks.append(QStringLiteral("%1 %2 %3+%4 %5 %6")
                             .arg(storage.attribute(EditorAttribute::tovelHiddenMarker, i).isValid())
                             .arg(quintptr(picture.get()))
                             .arg(record ? record->span().location : -1)
                             .arg(record ? record->span().length : -1)
                             .arg(style ? style->minimumLineHeight : -1)
                             .arg(storage.attribute(EditorAttribute::tovelBlockBackground, i).isValid()));
        }
        return marks;
    };
    // Neither range is a source of this text, and the second one ends 7 characters past its end.
    // The pass has to notice this and search instead of indexing with them.
    const QList<TextRange> stale{{0, 3}, {text.size() - 2, 9}};
    // The two loops try each run of whole lines. After the last break indexOf returns -1, so `end`
    // becomes 0 and the inner loop stops. The outer loop relies on the text ending in a line
    // break: otherwise `start` would wrap to 0 and never reach the size.
    for (qsizetype start = 0; start < text.size(); start = text.indexOf(u'\n', start) + 1) {
        for (qsizetype end = text.indexOf(u'\n', start) + 1; end > start; end = text.indexOf(u'\n', end) + 1) {
            const TextRange scope = TextRange::fromBounds(start, end);
            const QStringList searched = marked(scope, nullptr);
            EXPECT_EQ(marked(scope, &known), searched) << scope.location << "+" << scope.length;
            EXPECT_EQ(marked(scope, &stale), searched) << scope.location << "+" << scope.length;
        }
    }
    // The whole text's marks are no stretch's: at least one formula and one diagram were drawn.
    EXPECT_GE(pictures.size(), 4);
}

TEST(BlockImages, EmbedExcerptReadsAsTheNoteLooks)
{
    struct Case {
        const char *body;
        const char *excerpt;
    };
    // Front matter is dropped only when its closing line exists. Heading, quote and emphasis signs
    // go, list markers become a bullet or a box while the indent stays, and a checked task gets
    // the same empty box as an open one. The last case shows the limit of eight lines.
    const Case cases[] = {
        {"---\ntitle: x\n---\n", "Empty note"},
        {"", "Empty note"},
        {"---\nno close\ntext", "---\nno close\ntext"},
        {"---\na: 1\n---\n# Head\n- [ ] task\n  - [x] done\n  + item\n> quote\n**bold** and [link](u)",
         "Head\n\u2610 task\n  \u2610 done\n  \u2022 item\nquote\nbold and link"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", "1\n2\n3\n4\n5\n6\n7\n8"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BlockImages::embedExcerpt(u(c.body)), u(c.excerpt)) << c.body;
}

TEST(BlockImages, EmbedCardSizeAndTruncation)
{
    const Font body = Font::systemFont(15);
    // Draws the card on a device that records text instead of painting it, then joins the recorded
    // pieces with a bar, so the tests can search for what was really drawn.
    const auto draw = [&](const BlockImages::Picture &card) {
        RecordingPaintDevice device(QSize(600, 400));
        QPainter painter(&device);
        card->draw(painter, {0, 0}, false);
        painter.end();
        QStringList texts;
        for (const auto &text : device.texts)
            texts.append(text.text);
        return texts.join(u'|');
    };
    const auto shortCard = BlockImages::embedCard(u("Short"), u("One line."), 300, body, Color(Qt::black), Color(Qt::gray),
                                                  Color(Qt::white));
    EXPECT_EQ(shortCard->size().width(), 300);
    EXPECT_GT(shortCard->size().height(), 24 + body.defaultLineHeight());
    EXPECT_LT(shortCard->size().height(), 100);
    // U+2026 is the ellipsis. A card whose text fits must not show it.
    EXPECT_FALSE(draw(shortCard).contains(QChar(0x2026)));

    QString paragraph;
    // The words run from word0 to word79, far more than the card can hold. If word79 is absent and
    // an ellipsis is drawn, the text was cut at its end.
    for (int i = 0; i < 80; ++i)
        paragraph += u("word%1 ").arg(i);
    const auto longCard = BlockImages::embedCard(u("Long"), paragraph, 300, body, Color(Qt::black), Color(Qt::gray), Color(Qt::white));
    EXPECT_LE(longCard->size().height(), 204);
    EXPECT_GT(longCard->size().height(), 180);
    const QString drawn = draw(longCard);
    EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
    EXPECT_FALSE(drawn.contains(u"word79"));
}

TEST(BlockImages, EmbedCardTakesEachAppearancesColours)
{
    const Color fill(QColor(250, 240, 200), QColor(20, 30, 90));
    const auto card = BlockImages::embedCard(u("T"), u("b"), 200, Font::systemFont(15), Color(Qt::black, Qt::white),
                                             Color(Qt::gray), fill);
    QImage canvas(card->size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // One card is drawn for both appearances, so its colours must be chosen at drawing time from
    // the `dark` flag. The canvas is cleared before each round, which keeps the light fill from
    // showing through in the dark one.
    for (const bool dark : {false, true}) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        card->draw(painter, {0, 0}, dark);
        painter.end();
        // The probe is near the bottom right corner, away from the one-letter title and body, so
        // it reads the fill and not a glyph.
        EXPECT_EQ(canvas.pixelColor(canvas.width() - 20, canvas.height() - 6), dark ? fill.dark() : fill.light());
    }
}

TEST(BlockImages, HitCoversThePictureOverItsWholeLine)
{
    TextStorage storage;
    // The storage, manager, container and view refer to one another by address, so they must all
    // stay alive until the last hit is tested.
    EditorLayoutManager manager;
    EditorMarkerLayoutDelegate delegate(true);
    manager.setDelegate(&delegate);
    TextContainer container(QSizeF(500, TextContainer::unboundedHeight));
    manager.addTextContainer(&container);
    storage.addLayoutManager(&manager);
    TextView view(&container);
    view.setTextContainerInset({20, 10});
    view.resize(500, 300);
    // This runs before any text is inserted, when there is no character for the point to fall on.
    EXPECT_FALSE(BlockImages::hit({30, 20}, view)) << "an empty text";

    storage.replaceCharacters({0, 0}, u("Before\nText $abc$ after\n"));
    drawingHost().restyle(storage);
    // The fragment and glyph positions read below need a finished layout of the restyled text, so
    // the order is insert, restyle, lay out.
    manager.ensureLayoutForTextContainer(&container);
    const qsizetype anchor = storage.string().indexOf(u"$ after");
    const QRectF fragment = manager.lineFragmentRectForGlyph(anchor);
    const qreal left = fragment.left() + manager.locationForGlyph(anchor).x();
    const QPointF origin = view.textContainerOrigin();
    ASSERT_GE(fragment.height(), 32);

    // Fragment coordinates belong to the container, while `hit` takes a point in the view. Adding
    // the origin accounts for the inset of 20 and 10 set above.
    const auto at = [&](qreal x, qreal y) { return BlockImages::hit(QPointF(x, y) + origin, view); };
    const auto source = at(left + 1, fragment.top() + 1);
    ASSERT_TRUE(source);
    // "Before" and its break take 7 characters and "Text " takes 5, so the source starts at 12,
    // and "$abc$" is 5 long.
    EXPECT_EQ(source->span(), TextRange(12, 5));
    // The picture is 30 wide, so 29 is still inside it and 31 is outside. Vertically the first and
    // last point of the line both hit, although the picture is 30 tall in a line of at least 32.
    EXPECT_TRUE(at(left + 29, fragment.bottom() - 1));
    EXPECT_FALSE(at(left + 31, fragment.center().y())) << "right of the picture";
    EXPECT_FALSE(at(left - 1, fragment.center().y()));
    EXPECT_FALSE(at(left + 10, fragment.top() - 1)) << "the line above";
    EXPECT_FALSE(at(left + 10, fragment.bottom() + 1));
}

// Formulas and diagrams carried across an edit without reading the whole text stand exactly where
// a fresh pairing of the edited text finds them; edits that could pair a delimiter differently
// (one typed or removed, a line joined or split, a blank line filled) are not carried.
TEST(BlockImagesPairing, SourcesCarriedAcrossAnEditAreThoseOfTheEditedText)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("Prose with $x^%1$ inline and words.\n\n$$\n\\frac{a}{b}\nmore of it\n$$\n\n"
                               "```mermaid\ngraph TD\n  A --> B\n```\n\nA \\(y\\) and $5 and 6$ here.\nplain line\n\n")
                    .arg(i);
    // Single delimiter characters are mixed with plain letters, a space and a line break. The
    // empty string makes the edit a pure removal, or no change at all when nothing is removed.
    const QStringList typed{QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("$"), QStringLiteral("\\"),
                            QStringLiteral("`"), QStringLiteral("\n"), QStringLiteral("bc"), QString()};
    // A fixed seed repeats the same edits on each run, so a failure can be reproduced.
    QRandomGenerator random(151);
    int carried = 0;
    for (int i = 0; i < 600; ++i) {
        // The starting list is paired afresh in each round, so the test judges one edit at a time
        // even though the edits pile up in `text`.
        const QList<TextRange> before = BlockImages::pairedSources(text);
        const qsizetype at = random.bounded(qint64(text.size()));
        const qsizetype removed = std::min<qsizetype>(qsizetype(random.bounded(3)), text.size() - at);
        const QString inserted = typed.at(random.bounded(typed.size()));
        // The removed characters must be copied before the replacement, as the call below needs
        // them to judge whether a delimiter was lost.
        const QString old = text.mid(at, removed);
        text.replace(at, removed, inserted);
        const std::optional<QList<TextRange>> across =
            BlockImages::pairedSourcesAcross(before, text, {at, inserted.size()}, inserted.size() - removed, old);
        // No result is a valid answer and means the caller has to pair the whole text again. A
        // result, once given, must match that full pairing exactly.
        if (across) {
            ++carried;
            ASSERT_EQ(*across, BlockImages::pairedSources(text)) << "edit at " << at << ": " << qPrintable(text.mid(at - 20, 40));
        }
    }
    // Refusing each edit would satisfy the loop above, so more than 30 of the 600 must have been
    // carried.
    EXPECT_GT(carried, 30) << "plain edits were not carried";
}
