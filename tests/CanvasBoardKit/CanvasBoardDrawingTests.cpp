/*
 * Checks how a canvas board draws its cards, by rendering boards to images and reading back pixels
 * or the text and symbols that the last pass recorded. A test therefore has to render before it
 * asks for drawnText() or drawnSymbols(), and again after each change. The helpers parse a board,
 * draw it and map view points to image pixels; ScrolledBoard adds a scroll view where a test needs
 * another zoom. The host's hooks are lambdas that stand in for the application, and several record
 * what the board asks of them. The picture tests also look at the caches and the count of loads.
 */
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasBoardKit/CanvasTextBlock.h"
#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/Preferences.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

CanvasDocument board(const QByteArray &json)
{
    return CanvasDocument(json);
}

// The fixture directory is a macro holding a string literal, joined to the slash at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(TOVEL_TEST_FIXTURES "/") + QLatin1String(name);
}

// Dereferences the lookup without a check, so the id must be on the board.
QRectF frameOf(const CanvasBoardView &view, const QString &id)
{
    return view.viewRect(*view.document().node(id));
}

// The whole board drawn at the view's magnification, and where a view point lands in it.
struct Rendered {
    QImage image;
    QRectF area;
    double m = 1;
    // The image holds m pixels per view unit, counted from the area's corner: with the area at (0,
    // 0) and m = 0.5, view point (101, 51) reads pixel (50, 25). The point must lie inside the
    // area, since QImage has no valid colour for a position outside it.
    QColor at(QPointF viewPoint) const
    {
        const QPointF p = (viewPoint - area.topLeft()) * m;
        return image.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
    }
};

Rendered render(CanvasBoardView &view, const QRectF &area)
{
    // The scale is kept at 0.05 or more. It has to agree with the scale renderImage() draws at, or
    // at() would read the wrong pixels.
    const double m = std::max(view.magnification(), 0.05);
    return {view.renderImage(area), area, m};
}

Rendered renderAll(CanvasBoardView &view)
{
    return render(view, QRectF(QPointF(0, 0), view.frameSize()));
}

// Flattens the last pass's record into single lines, in recorded order, so tests can compare the
// text of the whole board at once.
QStringList allText(const CanvasBoardView &view)
{
    QStringList lines;
    for (const CanvasBoardView::DrawnText &text : view.drawnText())
        lines += text.lines;
    return lines;
}

// A board in a 400 by 300 scroll view, for the tests of zoom: the magnification is set on the
// scroll view and the board reports and draws accordingly. The wide range is set first, so that
// the magnification asked for falls within it.
struct ScrolledBoard {
    CanvasScrollView scroll;
    CanvasBoardView *view;
    explicit ScrolledBoard(const CanvasDocument &document, double m) : view(new CanvasBoardView(document))
    {
        scroll.setMagnificationRange(0.01, 4);
        scroll.setBoard(view);
        scroll.resize(400, 300);
        scroll.setMagnification(m);
    }
};

} // namespace

TEST(CanvasTextBlock, ShowsTheLinesThatFitAndShortensTheLast)
{
    const Font font = Font::systemFont(13);
    const AttributedString words(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"),
                                 {{TextAttribute::font, font}});
    // Heights below are given in multiples of the font's own line spacing, so the test does not
    // depend on which system font is installed.
    const double line = QFontMetricsF(font.qfont()).lineSpacing();

    // Wide enough for all twelve words on one line, so nothing is shortened.
    const CanvasTextBlock all(words, QSizeF(1000, 200), false, font);
    EXPECT_EQ(all.lines(), QStringList{words.string()});

    // Room for two lines, with one unit to spare against rounding; only the last visible line
    // carries the ellipsis.
    const CanvasTextBlock two(words, QSizeF(90, 2 * line + 1), false, font);
    ASSERT_EQ(two.lines().size(), 2);
    EXPECT_FALSE(two.lines()[0].endsWith(u'\u2026'));
    EXPECT_TRUE(two.lines()[1].endsWith(u'\u2026'));
    // Half a line of height holds no whole line, so the block shows none rather than a clipped
    // one.
    EXPECT_TRUE(CanvasTextBlock(words, QSizeF(90, line / 2), false, font).lines().isEmpty());

    // Truncating paragraphs keep to one line, shortened at their end or in their middle.
    ParagraphStyle tail;
    tail.lineBreakMode = LineBreakMode::truncatingTail;
    ParagraphStyle middle = tail;
    middle.lineBreakMode = LineBreakMode::truncatingMiddle;
    // The line break carries the first paragraph's style, and the path appended after it brings
    // its own, so each paragraph is shortened in its own way.
    AttributedString two_paragraphs(words.string() + u'\n', {{TextAttribute::font, font}, {TextAttribute::paragraphStyle, tail}});
    two_paragraphs.append(AttributedString(QStringLiteral("/home/someone/a/long/folder/file.pdf"),
                                           {{TextAttribute::font, font}, {TextAttribute::paragraphStyle, middle}}));
    // Ten lines of height are more than enough, so the width of 120 alone forces the shortening.
    // Had the paragraphs wrapped, more than two lines would come back.
    const QStringList shown = CanvasTextBlock(two_paragraphs, QSizeF(120, 10 * line), false, font).lines();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("one")) && shown[0].endsWith(u'\u2026'));
    // Shortening in the middle keeps both the start of the path and the file name.
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("/home")) && shown[1].endsWith(QStringLiteral("file.pdf"))
                && shown[1].contains(u'\u2026'));
}

TEST(CanvasCardDrawing, ContentGoesInTheShapesTextArea)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"r","type":"text","x":0,"y":0,"width":200,"height":100},
        {"id":"p","type":"text","x":0,"y":200,"width":200,"height":100,"styleAttributes":{"shape":"pill"}},
        {"id":"c","type":"text","x":0,"y":400,"width":200,"height":100,"styleAttributes":{"shape":"circle"}},
        {"id":"i","type":"file","file":"a.png","x":0,"y":600,"width":200,"height":100}]})"));
    // The rectangle is checked against fixed numbers, the image card must fill its whole frame,
    // and the pill and the circle must agree with the text area of their shape.
    for (const char *id : {"r", "p", "c", "i"}) {
        const CanvasDocument::Node node = *view.document().node(id);
        const QRectF frame = view.viewRect(node);
        const QRectF content = view.contentRect(node, frame);
        SCOPED_TRACE(id);
        // Taking off the frame's corner leaves the insets alone: 12 at each side and 13 at top and
        // bottom turn 200 by 100 into 176 by 74.
        if (QByteArray(id) == "r")
            EXPECT_EQ(content.translated(-frame.topLeft()), QRectF(12, 13, 176, 74));
        else if (QByteArray(id) == "i")
            EXPECT_EQ(content, frame);
        else
            EXPECT_EQ(content, CanvasShape::of(node).textRect(frame));
    }
}

TEST(CanvasCardDrawing, HoveredCardsLiftAndHostPaintersReplaceTheBody)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"a","type":"text","x":0,"y":0,"width":200,"height":100},
        {"id":"b","type":"text","x":300,"y":0,"width":200,"height":100}]})"));
    view.setHover(QStringLiteral("a"), std::nullopt);
    QHash<QString, bool> lifted;
    // Returning false leaves the drawing to the board, so this hook only records which cards are
    // lifted.
    view.nodePainter = [&](const CanvasNodePaint &paint) {
        lifted.insert(paint.node.id(), paint.isLifted);
        return false;
    };
    Rendered r = renderAll(view);
    EXPECT_EQ(lifted, (QHash<QString, bool>{{"a", true}, {"b", false}}));
    // 5 units under each card: the lifted card's shadow is well darker.
    const QRectF a = frameOf(view, "a");
    const QRectF b = frameOf(view, "b");
    // Outside the cards the image is transparent, so the alpha below a card's edge measures its
    // shadow.
    const int under = r.at({a.center().x(), a.bottom() + 5}).alpha();
    const int underOther = r.at({b.center().x(), b.bottom() + 5}).alpha();
    // Asks for a clear difference, more than 5 of 255 levels, so that rounding alone cannot pass
    // the test.
    EXPECT_GT(under, underOther + 5);

    // A host painting the card itself: no body, but the selection still rings it.
    view.setSelection({"b"});
    // Returning true claims the card as painted. The hook draws nothing for "b", so whatever shows
    // there comes from the board itself.
    view.nodePainter = [](const CanvasNodePaint &paint) { return paint.node.id() == u"b"; };
    r = renderAll(view);
    EXPECT_EQ(r.at(b.center()).alpha(), 0);
    // Sampled on the middle of the top edge, where the selection outline runs; more blue than red
    // tells it from a grey border.
    const QColor ring = r.at({b.center().x(), b.top()});
    EXPECT_GT(ring.alpha(), 100);
    EXPECT_GT(ring.blue(), ring.red());
}

TEST(CanvasCardDrawing, TextInPlaceAndAtOverviewZoom)
{
    // In a raw literal \n stays a backslash and a letter; the JSON parser turns it into the line
    // break.
    const QByteArray json = R"({"nodes":[{"id":"t","type":"text","text":"## Plan\n\n- first **step**\n- second step","x":0,"y":0,"width":240,"height":160}]})";
    CanvasBoardView flat(board(json));
    renderAll(flat);
    EXPECT_TRUE(allText(flat).contains(QStringLiteral("Plan")));
    EXPECT_TRUE(allText(flat).join(u'\n').contains(QStringLiteral("second step")));
    EXPECT_FALSE(flat.isOverviewZoom());

    // Being edited in place: body and outline, no text.
    flat.setEditing(CanvasBoardView::EditTarget{CanvasBoardView::EditTarget::Kind::cardText, QStringLiteral("t")});
    const Rendered r = renderAll(flat);
    EXPECT_TRUE(allText(flat).isEmpty());
    // Only the text gives way to the editor: the centre must still be nearly opaque, which shows
    // that the body was painted.
    EXPECT_GT(r.at(frameOf(flat, "t").center()).alpha(), 200);

    // The summary is the heading without its marks, then the first line after it that is not
    // blank, as plain text. The second step is left out.
    EXPECT_EQ(CanvasBoardView::overviewSummary(QStringLiteral("## Plan\n\n- first **step**\n- second step")),
              (std::pair<QString, QString>{QStringLiteral("Plan"), CanvasCardMarkdown::plain(QStringLiteral("- first **step**"))}));
    // The switch to the overview lies between the two zooms tried here: 0.5 shows the summary, 0.6
    // the full text.
    ScrolledBoard far(board(json), 0.5);
    EXPECT_TRUE(far.view->isOverviewZoom());
    render(*far.view, QRectF(QPointF(0, 0), far.view->frameSize()));
    EXPECT_EQ(allText(*far.view),
              (QStringList{QStringLiteral("Plan"), CanvasCardMarkdown::plain(QStringLiteral("- first **step**"))}));
    far.scroll.setMagnification(0.6);
    EXPECT_FALSE(far.view->isOverviewZoom());
    // The record still describes the pass at 0.5, so the board is drawn again before its text is
    // read.
    render(*far.view, QRectF(QPointF(0, 0), far.view->frameSize()));
    EXPECT_TRUE(allText(*far.view).join(u'\n').contains(QStringLiteral("second step")));
}

TEST(CanvasCardDrawing, FileCardsOfNotesAndFiles)
{
    QTemporaryDir folder;
    const QString pdf = fixture("Report.pdf");
    const QString broken = folder.filePath(QStringLiteral("Broken.pdf"));
    // A file that exists but holds no PDF tests the failure to open, which is a different case
    // from a missing file.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a pdf");
    // Closing writes the buffered bytes out, so the board finds them on disk when it draws.
    file.close();
    // Both paths are passed to one arg() call, which replaces the markers in a single pass; a
    // percent sign in the first path is not taken for the second marker.
    const QByteArray json = QStringLiteral(R"({"nodes":[
        {"id":"n","type":"file","file":"notes/Missing.md","x":0,"y":0,"width":300,"height":200},
        {"id":"p","type":"file","file":"%1","x":400,"y":0,"width":300,"height":300},
        {"id":"b","type":"file","file":"%2","x":800,"y":0,"width":300,"height":200},
        {"id":"s","type":"file","file":"sheet.xlsx","x":0,"y":400,"width":300,"height":90}]})")
                                .arg(pdf, broken)
                                .toUtf8();
    CanvasBoardView view(board(json));
    const Rendered r = renderAll(view);
    // The record covers the whole board, so a card's lines are picked out by position: those whose
    // rectangle lies wholly inside its frame. The symbols below are sorted the same way.
    const auto textIn = [&](const QString &id) {
        QStringList lines;
        for (const CanvasBoardView::DrawnText &text : view.drawnText())
            if (frameOf(view, id).contains(text.rect))
                lines += text.lines;
        return lines;
    };
    const auto symbolsIn = [&](const QString &id) {
        QList<std::pair<QString, QColor>> symbols;
        for (const CanvasBoardView::DrawnSymbol &symbol : view.drawnSymbols())
            if (frameOf(view, id).contains(symbol.square))
                symbols.append({symbol.name, symbol.colour});
        return symbols;
    };
    const QColor secondary = SystemColors::secondaryLabel().resolved(false);

    EXPECT_EQ(textIn("n"), (QStringList{"Missing", "This note is not in the vault.", "notes/Missing.md"}));
    // The kind's symbol is recorded first and the arrow second. value() gives an empty entry when
    // one is missing, so the comparison fails instead of the test crashing.
    EXPECT_EQ(symbolsIn("n").value(0), (std::pair<QString, QColor>{"doc.text", secondary}));
    EXPECT_EQ(symbolsIn("n").value(1).first, QStringLiteral("arrow.up.right"));

    // The first page in place of the body: the fixture's blue box shows in the body.
    EXPECT_EQ(textIn("p").value(0), QStringLiteral("Report.pdf"));
    EXPECT_EQ(textIn("p").size(), 2); // title and footer only
    EXPECT_EQ(symbolsIn("p").value(0),
              (std::pair<QString, QColor>{CanvasFileKind(CanvasFileKind::pdf).symbol(), *CanvasColor::resolved(QStringLiteral("1"), false)}));
    EXPECT_TRUE(view.pdfPageCache().contains(pdf));
    const QRectF p = frameOf(view, "p");
    // The box lies in the lower half of the page, which fills the body's height.
    const QColor page = r.at({p.center().x(), p.top() + 13 + 36 + 8 + 165});
    EXPECT_GT(page.blue(), 150);
    EXPECT_LT(page.red(), 60);

    // A PDF that does not open shows the kind's body text.
    EXPECT_EQ(textIn("b").value(1), CanvasFileKind::cardBody(broken, true, false).section(u'\n', 0, 0));
    // A failed page leaves no entry in the cache, not even an empty one.
    EXPECT_FALSE(view.pdfPageCache().contains(broken));

    // Too little room for a body: header and footer only.
    EXPECT_EQ(textIn("s"), (QStringList{"sheet.xlsx", "sheet.xlsx"}));
    EXPECT_EQ(symbolsIn("s").value(0).second, *CanvasColor::resolved(QStringLiteral("3"), false));
}

TEST(CanvasCardDrawing, KindTints)
{
    const auto preset = [](const char *value, bool dark) { return *CanvasColor::resolved(QString::fromLatin1(value), dark); };
    // Both appearances are tried, because the presets and the label colour are resolved separately
    // for light and dark.
    for (bool dark : {false, true}) {
        EXPECT_EQ(CanvasBoardView::kindTint(CanvasFileKind::richText, dark), preset("4", dark));
        EXPECT_EQ(CanvasBoardView::kindTint(CanvasFileKind::spreadsheet, dark), preset("3", dark));
        EXPECT_EQ(CanvasBoardView::kindTint(CanvasFileKind::presentation, dark), preset("2", dark));
        EXPECT_EQ(CanvasBoardView::kindTint(CanvasFileKind::pdf, dark), preset("1", dark));
        // These kinds have no preset of their own and share the secondary label's colour.
        for (CanvasFileKind kind : {CanvasFileKind::markdown, CanvasFileKind::image, CanvasFileKind::other})
            EXPECT_EQ(CanvasBoardView::kindTint(kind, dark), SystemColors::secondaryLabel().resolved(dark));
    }
}

TEST(CanvasCardDrawing, ImageCardsAndTheirCache)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"i","type":"file","file":"pics/red.png","x":0,"y":0,"width":200,"height":100},
        {"id":"m","type":"file","file":"pics/gone.png","caption":"Holiday","x":300,"y":0,"width":200,"height":150}]})"));
    QStringList asked;
    // Records each request. The second reference resolves to a path where no file exists, so it
    // fails on reading and not on resolving.
    view.resolveImage = [&](const QString &ref) -> std::optional<QString> {
        asked.append(ref);
        return ref == u"pics/red.png" ? fixture("red.png") : QStringLiteral("/nonexistent/gone.png");
    };
    Rendered r = renderAll(view);
    const QColor centre = r.at(frameOf(view, "i").center());
    EXPECT_GT(centre.red(), 180);
    EXPECT_LT(centre.green(), 60);
    EXPECT_EQ(view.drawnSymbols().value(0).name, QStringLiteral("photo"));
    // Only the card whose picture failed shows text, its file name and caption; the red picture's
    // card has none.
    EXPECT_EQ(allText(view), (QStringList{"gone.png", "Holiday"}));
    // The picture is kept; the failed one is asked for again on every pass.
    renderAll(view);
    // The first pass asks for both pictures and the second only for the one that failed, which
    // makes three requests.
    EXPECT_EQ(asked, (QStringList{"pics/red.png", "pics/gone.png", "pics/gone.png"}));
    EXPECT_EQ(view.imageCache().keys(), QStringList{"pics/red.png"});

    CanvasDocument edited = view.document();
    edited.removeNode("i");
    // Applying a document drops the pictures that no card refers to any more. "m" remains, but its
    // picture was never cached, so the cache ends up empty.
    view.apply(edited);
    EXPECT_TRUE(view.imageCache().isEmpty());
}

// The window's paint never waits on the disk: it draws the placeholder and reads the picture on a
// worker, then draws again with it. An image made outside the window waits for its pictures.
TEST(CanvasCardDrawing, PicturesInTheWindowArriveFromAWorker)
{
    const CanvasDocument document = board(R"({"nodes":[
        {"id":"i","type":"file","file":"pics/red.png","x":0,"y":0,"width":200,"height":100}]})");
    CanvasBoardView view(document);
    view.resolveImage = [](const QString &) -> std::optional<QString> { return fixture("red.png"); };
    view.resize(400, 300);
    // The fixture is pure red; the placeholder is grey.
    const auto showsPicture = [&](const QImage &image) {
        // The grabbed image is measured in device pixels and the frame in view units, so the point
        // is scaled by the pixel ratio before it is read.
        const QColor c = image.pixelColor((frameOf(view, "i").center() * image.devicePixelRatio()).toPoint());
        return c.red() > 180 && c.green() < 60;
    };
    EXPECT_FALSE(showsPicture(view.grab().toImage())) << "the first paint waited for the picture";
    EXPECT_EQ(view.drawnSymbols().value(0).name, QStringLiteral("photo"));
    // qWaitFor keeps the event loop running while it waits, so a result handed back through events
    // can arrive; it gives up after five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.imageCache().contains("pics/red.png"); }, 5000)) << "the picture never arrived";
    EXPECT_TRUE(showsPicture(view.grab().toImage()));
    // The second grab draws from the cache, so the count of reads stays at one.
    EXPECT_EQ(view.pictureLoads(), 1);

    // A second view starts with an empty cache, so the red found below must have been read during
    // this one call to renderImage().
    CanvasBoardView exported(document);
    exported.resolveImage = view.resolveImage;
    EXPECT_GT(renderAll(exported).at(frameOf(exported, "i").center()).red(), 180);
}

TEST(CanvasCardDrawing, PicturesStayWithinTheirBudget)
{
    CanvasBoardView view(CanvasDocument{});
    // Three pictures of 100 MB each: the least recently drawn goes.
    const QImage big(QSize(5120, 5120), QImage::Format_ARGB32);
    view.cacheImage("one", big);
    view.cachePdfPage("two", big);
    // Looking a picture up counts as using it, which leaves "two" as the oldest. Without this line
    // "one" would be the picture to go.
    EXPECT_TRUE(view.cachedImage("one"));
    view.cacheImage("three", big);
    // Images and PDF pages share one budget, so adding an image can push out a page; two of these
    // pictures fit and three do not.
    EXPECT_EQ(view.imageCache().size() + view.pdfPageCache().size(), 2);
    EXPECT_TRUE(view.imageCache().contains("one") && view.imageCache().contains("three"));

    // A picture that arrives while the board shows more than the budget holds (as one read on a
    // worker does) pushes out none of those on screen, or they would be read again and again.
    CanvasBoardView crowded(board(R"({"nodes":[
        {"id":"a","type":"file","file":"one.png","x":0,"y":0,"width":200,"height":100},
        {"id":"b","type":"file","file":"two.png","x":0,"y":120,"width":200,"height":100},
        {"id":"c","type":"file","file":"three.png","x":0,"y":240,"width":200,"height":100}]})"));
    // A picture that has been pushed out would be read again from this small file, and that read
    // would raise the count.
    crowded.resolveImage = [](const QString &) -> std::optional<QString> { return fixture("red.png"); };
    crowded.cacheImage("one.png", big);
    crowded.cacheImage("two.png", big);
    renderAll(crowded);
    // Taken after the first pass, which reads "three.png" itself, as only the other two were put
    // in the cache beforehand.
    const int loads = crowded.pictureLoads();
    crowded.cacheImage("three.png", big);
    renderAll(crowded);
    EXPECT_EQ(crowded.pictureLoads(), loads) << "a picture on screen was pushed out and read again";
}

TEST(CanvasCardDrawing, LinkCards)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"w","type":"link","url":"https://www.example.org/page","x":0,"y":0,"width":300,"height":140},
        {"id":"x","type":"link","url":"not a url","x":400,"y":0,"width":300,"height":140}]})"));
    renderAll(view);
    EXPECT_EQ(allText(view), (QStringList{"example.org", "https://www.example.org/page", "not a url", "not a url"}));

    ScrolledBoard far(view.document(), 0.5);
    render(*far.view, QRectF(QPointF(0, 0), far.view->frameSize()));
    // At the overview zoom each link card keeps only its title.
    EXPECT_EQ(allText(*far.view), (QStringList{"example.org", "not a url"}));

    CanvasBoardLook look;
    look.cardHeaderHeight = 30;
    view.setLook(look);
    renderAll(view);
    const CanvasBoardView::DrawnSymbol globe = view.drawnSymbols().value(0);
    EXPECT_EQ(globe.name, QStringLiteral("globe"));
    EXPECT_EQ(globe.square.size(), QSizeF(10, 10)); // a 16 tile inset by 3

    // File cards have a symbol at each end of the header, and with the lower header both must come
    // out at 12 by 12.
    CanvasBoardView files(board(R"({"nodes":[{"id":"f","type":"file","file":"a.docx","x":0,"y":0,"width":300,"height":200}]})"));
    files.setLook(look);
    renderAll(files);
    EXPECT_EQ(files.drawnSymbols().value(0).square.size(), QSizeF(12, 12));
    EXPECT_EQ(files.drawnSymbols().value(1).square.size(), QSizeF(12, 12));
}

TEST(CanvasCardDrawing, FollowingLinks)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"t","type":"text","text":"Links\n[site](https://example.org) and more","x":0,"y":0,"width":400,"height":100},
        {"id":"f","type":"file","file":"a.md","x":0,"y":200,"width":400,"height":100}]})"));
    const CanvasDocument::Node text = *view.document().node("t");
    const QRectF content = view.contentRect(text, view.viewRect(text));
    // Below the title line, on the word "site".
    const QPointF onSite = content.topLeft() + QPointF(8, 30);
    // The position is in view coordinates, the same ones contentRect() returned, not relative to
    // the card.
    const std::optional<CanvasCardMarkdown::Link> link = view.textCardLink(text, onSite);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->url(), QUrl("https://example.org"));
    EXPECT_FALSE(view.textCardLink(*view.document().node("f"), view.viewRect(*view.document().node("f")).center()));
    view.setEditing(CanvasBoardView::EditTarget{CanvasBoardView::EditTarget::Kind::cardText, QStringLiteral("t")});
    // While the card is being edited its own text is not drawn, so the same point must find no
    // link.
    EXPECT_FALSE(view.textCardLink(text, onSite));
    view.setEditing(std::nullopt);
    ScrolledBoard far(view.document(), 0.5);
    // At the overview zoom the card shows its summary in place of the full text, so the point has
    // no link under it there either.
    EXPECT_FALSE(far.view->textCardLink(text, onSite));

    QList<QUrl> opened;
    QStringList files;
    QStringList notices;
    view.onOpenLink = [&](const QUrl &url) { opened.append(url); };
    view.onOpenFile = [&](const QString &path) { files.append(path); };
    view.onNotice = [&](const QString &notice) { notices.append(notice); };
    // Only "Plans" resolves, so one lambda serves both the note that is found and the one that is
    // not.
    view.resolveNote = [](const QString &title) -> std::optional<QString> {
        return title == u"Plans" ? std::optional<QString>("notes/Plans.md") : std::nullopt;
    };
    view.open(CanvasCardMarkdown::Link::web(QUrl("https://example.org")));
    // A note link is looked up by title and the resulting path goes to onOpenFile; when the lookup
    // finds nothing, as for "Gone" below, a notice is given instead.
    view.open(CanvasCardMarkdown::Link::note("Plans"));
    view.open(CanvasCardMarkdown::Link::note("Gone"));
    // Only web addresses reach onOpenLink; a file address ends in a notice.
    view.openLink(QStringLiteral("file:///etc/passwd"));
    // The spaces around the address are removed before it is opened.
    view.openLink(QStringLiteral(" https://example.org/x "));
    // The lists keep the order of the calls, so this also shows that nothing was opened twice.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.org"), QUrl("https://example.org/x")}));
    EXPECT_EQ(files, QStringList{"notes/Plans.md"});
    EXPECT_EQ(notices, (QStringList{QStringLiteral("There is no note called \u201CGone\u201D in this vault."),
                                    QStringLiteral("That card's address is not a web link, so Tovel did not open it.")}));
}
