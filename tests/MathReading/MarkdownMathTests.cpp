/*
 * Replaces formulas in attributed text and in HTML with pictures, and checks that whatever cannot
 * or must not be set stays as written. Most tests pass in a fake typesetter whose shared record
 * shows which sources reached it, in what order and in what style. The real fonts are needed even
 * then: the last test shows that without the bundle a handed-in typesetter is not asked either.
 * Two later tests run the real typesetter, and two depend on the environment variable that
 * redirects the bundle search.
 */
#include "Shared/MarkdownReading/ReadingAttribute.h"
#include "Shared/MathReading/MarkdownMath.h"
#include "Shared/MathReading/MathBundle.h"
#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Stands in for the typesetter: a 10 by 8 point block with a descent of 2, and a record of what
// it was asked. Sources containing "bad" are refused.
struct FakeTypesetter {
    struct Call {
        QString latex;
        qreal fontSize;
        QColor colour;
        MathStyle style;
    };
    // Shared, so that every closure made by function() writes to the list the test reads, however
    // often the closure is copied.
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();

    MarkdownMath::Typesetter function() const
    {
        // Captures the pointer rather than `this`, so the closure stays valid without the fake
        // itself.
        auto record = calls;
        return [record](const QString &latex, qreal fontSize, const QColor &colour, MathStyle style) -> MathTypesetResult {
            // Recorded before the refusal below, so a refused source still counts as a call.
            record->append({latex, fontSize, colour, style});
            if (latex.contains(QStringLiteral("bad")))
                return MathError{QStringLiteral("refused")};
            MathImage image;
            image.size = QSizeF(10, 8);
            image.descent = 2;
            // The colour is captured by value because painting happens later, when the reference
            // passed in may be gone.
            image.paint = [colour](QPainter &painter) { painter.fillRect(QRectF(0, 0, 10, 8), colour); };
            return image;
        };
    }
    QStringList sources() const
    {
        QStringList list;
        for (const Call &call : *calls)
            list.append(call.latex);
        return list;
    }
};

// Lets expected strings be written with "@" for the invisible attachment character, so a test text
// must not contain a real "@".
QString withAttachments(QString text)
{
    return text.replace(u'@', QChar(attachmentCharacter));
}

// A missing attachment gives a null image, whose 0 by 0 size fails the caller's check instead of
// crashing.
QImage attachmentAt(const AttributedString &text, qsizetype index)
{
    return text.attribute(TextAttribute::attachment, index).image().value_or(QImage());
}

} // namespace

TEST(MarkdownMath, BracesCountOnlyWhenNotEscaped)
{
    // Each backslash is doubled for C++. The number of backslashes before a brace decides: after
    // two, as in \\{x, the brace opens a group; after three, as in \\\{x, the third escapes it and
    // nothing is left open.
    const struct {
        const char *latex;
        bool balanced;
    } rows[] = {
        {"x^{2}", true},
        {"x^{2", false},
        {"a}", false},
        {"\\left\\{ x \\right.", true}, // the escaped brace is a delimiter, not a group
        {"\\{ a \\}", true},
        {"\\\\{x}", true},   // a line break, then a group
        {"\\\\{x", false},
        {"\\\\\\{x", true},  // a line break, then a literal brace
        {"\\frac{1}{2}", true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MarkdownMath::bracesBalanced(QString::fromUtf8(row.latex)), row.balanced) << row.latex;
}

TEST(MarkdownMath, RenderedPassesStyleAndKeepsDescentAndRefusesWhatCannotBeSet)
{
    FakeTypesetter fake;
    // 17.25 has an exact binary form, so the size can be compared for equality below.
    const auto display = MarkdownMath::rendered(QStringLiteral("x"), 17.25, Qt::red, true, fake.function());
    ASSERT_TRUE(display);
    EXPECT_EQ(display->descent, 2);
    const auto inlineFormula = MarkdownMath::rendered(QStringLiteral("y"), 15, Qt::blue, false, fake.function());
    ASSERT_TRUE(inlineFormula);
    ASSERT_EQ(fake.calls->size(), 2);
    EXPECT_EQ(fake.calls->at(0).style, MathStyle::display);
    EXPECT_EQ(fake.calls->at(0).fontSize, 17.25);
    EXPECT_EQ(fake.calls->at(0).colour, QColor(Qt::red));
    EXPECT_EQ(fake.calls->at(1).style, MathStyle::text);

    EXPECT_FALSE(MarkdownMath::rendered(QStringLiteral("bad"), 15, Qt::black, false, fake.function()));
    // Unbalanced braces never reach the typesetter.
    EXPECT_FALSE(MarkdownMath::rendered(QStringLiteral("x^{2"), 15, Qt::black, false, fake.function()));
    // Three calls: x, y and the refused "bad". The unbalanced source added none.
    EXPECT_EQ(fake.calls->size(), 3);

    // The bitmap holds two pixels per point, so the 10 by 8 point block becomes 20 by 16 pixels.
    const QImage bitmap = MarkdownMath::image(QStringLiteral("x"), 15, Qt::black, false, fake.function());
    EXPECT_EQ(bitmap.size(), QSize(20, 16));
    EXPECT_EQ(bitmap.devicePixelRatio(), 2);
    EXPECT_TRUE(MarkdownMath::image(QStringLiteral("bad"), 15, Qt::black, false, fake.function()).isNull());
}

TEST(MarkdownMath, TextWithoutFormulasComesBackUncopied)
{
    FakeTypesetter fake;
    // In the third text the candidate "$ or 6$" follows a digit directly and is refused; in the
    // last one no closing dollar exists.
    for (const char *plain : {"", "no math here", "costs 5$ or 6$ today", "a $ lone dollar"}) {
        const AttributedString text(QString::fromUtf8(plain), {{TextAttribute::kern, 1.0}});
        const AttributedString result = MarkdownMath::substituting(text, 15, Qt::black, fake.function());
        EXPECT_EQ(result, text) << plain;
        // Equal addresses show that both strings still share one buffer. constData() is used
        // because it does not detach, which would make the addresses differ.
        EXPECT_EQ(result.string().constData(), text.string().constData()) << plain;
    }
    EXPECT_TRUE(fake.calls->isEmpty());
}

TEST(MarkdownMath, SubstitutingReplacesEachFormulaThatRenders)
{
    const struct {
        const char *text;
        const char *expected; // "@" marks an attachment
        // The sources in the order they were asked for, last formula first. A replacement near the
        // end does not shift the locations of the formulas before it.
        QStringList typeset;
    } rows[] = {
        {"a $x$ b $$y$$ c", "a @ b @ c", {"y", "x"}},
        // One more "{" than "}": that formula stays, its neighbours do not.
        {"$p$ then $x^{2$ and $q$", "@ then $x^{2$ and @", {"q", "p"}},
        {"$p$ and $bad$", "@ and $bad$", {"bad", "p"}},
        {"\\(u\\) and \\[v\\]", "@ and @", {"v", "u"}},
    };
    for (const auto &row : rows) {
        FakeTypesetter fake;
        const AttributedString text(QString::fromUtf8(row.text));
        const AttributedString result = MarkdownMath::substituting(text, 15, Qt::black, fake.function());
        EXPECT_EQ(result.string(), withAttachments(QString::fromUtf8(row.expected))) << row.text;
        // The record tells the two kinds of failure apart: "bad" was asked for and refused, while
        // "x^{2" is absent because its braces were checked first.
        EXPECT_EQ(fake.sources(), row.typeset) << row.text;
        for (qsizetype i = 0; i < result.length(); ++i) {
            if (result.string().at(i) == QChar(attachmentCharacter)) {
                EXPECT_EQ(attachmentAt(result, i).devicePixelRatio(), 2) << row.text;
                EXPECT_EQ(attachmentAt(result, i).size(), QSize(20, 16)) << row.text;
            }
        }
    }
}

TEST(MarkdownMath, ReplacementTakesOnlyTheParagraphStyleOfItsFirstCharacter)
{
    FakeTypesetter fake;
    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    AttributedString text(QStringLiteral("see $x$ and $y$"), {{TextAttribute::kern, 1.0}});
    // Location 4 is the opening dollar of $x$, so only the first character of that formula is
    // centred.
    text.addAttribute(TextAttribute::paragraphStyle, centred, TextRange(4, 1));
    const AttributedString result = MarkdownMath::substituting(text, 15, Qt::black, fake.function());
    ASSERT_EQ(result.string(), withAttachments(QStringLiteral("see @ and @")));

    // In "see @ and @" the attachments sit at 4 and 10. The kern that covered the whole text is
    // gone from both, and the second has no paragraph style to take over.
    const TextAttributes first = result.attributes(4);
    EXPECT_EQ(first.keys(), (QList<QString>{TextAttribute::attachment, TextAttribute::paragraphStyle}));
    EXPECT_EQ(first.value(TextAttribute::paragraphStyle).paragraphStyle(), centred);
    EXPECT_EQ(result.attributes(10).keys(), QList<QString>{TextAttribute::attachment});
    // The text between keeps its own attributes.
    EXPECT_EQ(result.attributes(6).value(TextAttribute::kern).number(), 1.0);
}

TEST(MarkdownMath, FormulaTouchingInlineCodeStaysAsWritten)
{
    FakeTypesetter fake;
    // The dollars of the first formula are at 4 and 9, so the range set below covers only "HOM"
    // and neither delimiter.
    AttributedString text(QStringLiteral("run $HOME$ or $x$"));
    // Code covering only part of the span still keeps it.
    text.addAttribute(ReadingAttribute::inlineIntent, 4, TextRange(5, 3));
    text.addAttribute(ReadingAttribute::inlineIntent, 1, TextRange(14, 3)); // emphasis does not
    const AttributedString result = MarkdownMath::substituting(text, 15, Qt::black, fake.function());
    EXPECT_EQ(result.string(), withAttachments(QStringLiteral("run $HOME$ or @")));
    EXPECT_EQ(fake.sources(), QStringList{QStringLiteral("x")});
}

namespace {

struct Element {
    QString png;
    QString alt;
    // The whole attribute as written, with its leading space and name.
    QString style;
};

// The <img> elements of `html`, in order; each must have exactly the shape the export relies on.
QList<Element> elements(const QString &html)
{
    // An element of another shape is passed over silently, for instance one with a raw quote
    // inside alt, so callers must check the number found.
    static const QRegularExpression shape(QStringLiteral(
        "<img src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\" alt=\"([^\"]*)\"( style=\"[^\"]*\")>"));
    QList<Element> found;
    for (auto it = shape.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        found.append({match.captured(1), match.captured(2), match.captured(3)});
    }
    return found;
}

// Data that cannot be decoded gives a null image, which then fails the size comparison.
QImage decodedPng(const QString &base64)
{
    return QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
}

} // namespace

TEST(MarkdownMath, HtmlEmbedsPngsWithEscapedAltAndStyleByKind)
{
    FakeTypesetter fake;
    const QString html = QStringLiteral("<p>Inline $a&lt;b$ here.</p>\n<p>$$\n\"q\" &amp; r\n$$</p>\n");
    // HTML formulas are asked for from front to back, unlike in substituting(). The line breaks
    // inside the display delimiters are trimmed off.
    const QString result = MarkdownMath::html(html, 16, Qt::black, fake.function());
    // The typesetter sees the source as written, not as the renderer escaped it.
    EXPECT_EQ(fake.sources(), (QStringList{QStringLiteral("a<b"), QStringLiteral("\"q\" & r")}));
    const QList<Element> found = elements(result);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].alt, QStringLiteral("a&lt;b"));
    EXPECT_EQ(found[0].style, QStringLiteral(" style=\"vertical-align:middle\""));
    // The quotes were plain in the paragraph but must be escaped here, since they would otherwise
    // end the alt attribute.
    EXPECT_EQ(found[1].alt, QStringLiteral("&quot;q&quot; &amp; r"));
    EXPECT_EQ(found[1].style, QStringLiteral(" style=\"display:block;margin:1rem auto\""));
    // One pixel per point: the element has no size of its own.
    EXPECT_EQ(decodedPng(found[0].png).size(), QSize(10, 8));
    // Everything around the formulas stays.
    QString rest = result;
    // Works because a ">" in a source is escaped in alt, so the first ">" closes the element.
    static const QRegularExpression image(QStringLiteral("<img [^>]*>"));
    rest.replace(image, QStringLiteral("IMG"));
    EXPECT_EQ(rest, QStringLiteral("<p>Inline IMG here.</p>\n<p>IMG</p>\n"));
}

TEST(MarkdownMath, HtmlLeavesDollarsOutsideSearchableTextAlone)
{
    // Most rows put the dollars in code, svg, an attribute, a comment, style or script. In the
    // <em> row a tag separates the two dollars, and no formula spans a tag. The last two are
    // ordinary text refused by the formula rules: a digit before the dollar, and an unclosed
    // brace.
    const char *untouched[] = {
        "<pre><code>echo $HOME $PATH</code></pre>",
        "<p>Run <code>$x$</code> now</p>",
        "<figure><svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"1\">$5 and $6</text><g><text>$y$</text></g></svg></figure>",
        "<p><a href=\"#\" title=\"$a$ or $b$\">link</a></p>",
        "<p>$a <em>b</em> c$</p>",
        "<!-- $x$ --><p>plain</p>",
        "<style>p::after { content: \"$x$\" }</style><script>if (a<b) s = '$y$';</script>",
        "<p>costs 5$ or 6$</p>",
        "<p>$x^{2$</p>",
    };
    for (const char *html : untouched) {
        FakeTypesetter fake;
        const QString text = QString::fromUtf8(html);
        EXPECT_EQ(MarkdownMath::html(text, 16, Qt::black, fake.function()), text) << html;
        // Unchanged output alone would not prove much, because a formula that was tried and
        // refused also stays as written.
        EXPECT_TRUE(fake.calls->isEmpty()) << html;
    }

    // Searching resumes after a skipped element, a ">" inside a quoted attribute ends no tag, and
    // a self-closing svg hides nothing.
    FakeTypesetter fake;
    // $b$ follows the inner </code> but is still within <pre>, so skipping lasts until the outer
    // element closes.
    const QString mixed = QStringLiteral("<pre><code>$a$</code> $b$</pre><p title='>$c$'>$d$</p><svg/>$e$");
    const QString result = MarkdownMath::html(mixed, 16, Qt::black, fake.function());
    EXPECT_EQ(fake.sources(), (QStringList{QStringLiteral("d"), QStringLiteral("e")}));
    EXPECT_TRUE(result.startsWith(QStringLiteral("<pre><code>$a$</code> $b$</pre><p title='>$c$'><img ")));
}

TEST(MarkdownMath, HtmlDecodesCharacterReferencesBeforeTypesetting)
{
    FakeTypesetter fake;
    // References are decoded once: &amp;lt; becomes &lt; and not "<". An unknown name, zero and a
    // lone surrogate stand for no usable character and stay as written.
    const QString html = QStringLiteral("<p>$a &#60; b &#x3E; c &foo; &#0; &#xD800; &amp;lt;$</p>");
    const QString result = MarkdownMath::html(html, 16, Qt::black, fake.function());
    EXPECT_EQ(fake.sources(), QStringList{QStringLiteral("a < b > c &foo; &#0; &#xD800; &lt;")});
    ASSERT_EQ(elements(result).size(), 1);
    // Every "&" left in the decoded source is escaped again, so a browser reads alt back as
    // exactly what was typeset.
    EXPECT_EQ(elements(result)[0].alt, QStringLiteral("a &lt; b &gt; c &amp;foo; &amp;#0; &amp;#xD800; &amp;lt;"));
}

TEST(MarkdownMath, RealTypesetterEndToEnd)
{
    ASSERT_TRUE(MarkdownMath::fontsAvailable());
    const AttributedString text(QStringLiteral("Set $\\left\\{ x \\right.$ beside $$\\frac{1}{2}$$."));
    const AttributedString result = MarkdownMath::substituting(text, 15, Qt::black);
    ASSERT_EQ(result.string(), withAttachments(QStringLiteral("Set @ beside @.")));
    const QImage brace = attachmentAt(result, 4);
    EXPECT_EQ(brace.devicePixelRatio(), 2);
    EXPECT_GT(brace.width(), 10);

    // Rendered separately with the same size and style to learn the size in points, which may be
    // fractional and is rounded up to whole pixels below.
    const auto formula = MarkdownMath::rendered(QStringLiteral("\\frac{1}{2}"), 16, Qt::black, true);
    ASSERT_TRUE(formula);
    const QString html = MarkdownMath::html(QStringLiteral("<p>$$\\frac{1}{2}$$</p>"), 16, Qt::black);
    const QList<Element> found = elements(html);
    ASSERT_EQ(found.size(), 1);
    const QImage png = decodedPng(found[0].png);
    EXPECT_EQ(png.size(), QSize(qCeil(formula->size.width()), qCeil(formula->size.height())));
    EXPECT_EQ(found[0].alt, QStringLiteral("\\frac{1}{2}"));
}

TEST(MarkdownMath, RealBitmapsAreReusedOnlyForTheSameSourceSizeColourAndStyle)
{
    const QString latex = QStringLiteral("\\sqrt{y_1}");
    const QImage first = MarkdownMath::image(latex, 15, Qt::black, false);
    ASSERT_FALSE(first.isNull());
    // The same pixel address means the stored bitmap was shared, not drawn again.
    EXPECT_EQ(MarkdownMath::image(latex, 15, Qt::black, false).constBits(), first.constBits());
    // Each call differs from the first in one respect: size, colour, style, then source. `first`
    // stays alive throughout, so its address cannot be taken by a new bitmap.
    for (const QImage &other : {MarkdownMath::image(latex, 16, Qt::black, false),
                                MarkdownMath::image(latex, 15, Qt::red, false),
                                MarkdownMath::image(latex, 15, Qt::black, true),
                                MarkdownMath::image(latex + QStringLiteral("^2"), 15, Qt::black, false)}) {
        ASSERT_FALSE(other.isNull());
        EXPECT_NE(other.constBits(), first.constBits());
    }
    // A typesetter handed in is asked every time.
    FakeTypesetter fake;
    MarkdownMath::image(latex, 15, Qt::black, false, fake.function());
    MarkdownMath::image(latex, 15, Qt::black, false, fake.function());
    EXPECT_EQ(fake.calls->size(), 2);
}

TEST(MathBundle, LooksBesideTheExecutableThenInTheDataFolders)
{
    const QStringList candidates = MathBundle::candidates();
    ASSERT_GE(candidates.size(), 2);
    EXPECT_EQ(candidates.first(), QCoreApplication::applicationDirPath() + QStringLiteral("/TovelMath.rcc"));
    EXPECT_EQ(candidates.at(1), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                    + QStringLiteral("/TovelMath.rcc"));
    // Requires the bundle to lie beside the test executable and the folder variable to be unset.
    EXPECT_EQ(MathBundle::path(), candidates.first());

    // A folder named by the environment is the only place searched.
    const QString folder = TestEnvironment::root() + QStringLiteral("/math-bundle");
    QDir().mkpath(folder);
    qputenv(MathBundle::folderVariable, folder.toLocal8Bit());
    EXPECT_EQ(MathBundle::candidates(), QStringList{folder + QStringLiteral("/TovelMath.rcc")});
    // candidates() names the file whether or not it exists; path() returns it only once it is
    // there, as the copy below shows.
    EXPECT_TRUE(MathBundle::path().isEmpty());
    QFile::copy(candidates.first(), folder + QStringLiteral("/TovelMath.rcc"));
    EXPECT_EQ(MathBundle::path(), folder + QStringLiteral("/TovelMath.rcc"));
    // Later tests in this process must search the usual places again.
    qunsetenv(MathBundle::folderVariable);
}

namespace {

// A Qt message handler is a plain function and cannot capture, so the target list is reached
// through this pointer. It is null when no test is collecting.
QStringList *capturedLog = nullptr;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedLog)
        capturedLog->append(message);
}

} // namespace

// Runs for real only in its own process, with the bundle's search pointed at an empty folder (see
// tests/CMakeLists.txt): the font check is made once per process.
TEST(MarkdownMathMissingBundle, EveryFormulaStaysSourceAndTheLogSaysSoOnce)
{
    if (!qEnvironmentVariableIsSet(MathBundle::folderVariable))
        GTEST_SKIP() << "needs " << MathBundle::folderVariable << " pointing at a folder without the bundle";
    QStringList log;
    capturedLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);

    // Passing a typesetter that would succeed shows that the font check comes before any
    // typesetter is asked.
    FakeTypesetter fake;
    const AttributedString text(QStringLiteral("a $x$ b $$y$$"));
    EXPECT_EQ(MarkdownMath::substituting(text, 15, Qt::black, fake.function()), text);
    EXPECT_EQ(MarkdownMath::substituting(text, 15, Qt::black), text);
    const QString html = QStringLiteral("<p>$x$</p>");
    EXPECT_EQ(MarkdownMath::html(html, 16, Qt::black, fake.function()), html);
    EXPECT_FALSE(MarkdownMath::rendered(QStringLiteral("x"), 15, Qt::black, false, fake.function()));
    EXPECT_FALSE(MarkdownMath::fontsAvailable());
    EXPECT_FALSE(MathTypesetter::fontsAvailable());
    EXPECT_TRUE(fake.calls->isEmpty());

    // The handler goes first, then the pointer to the local list. The checks above must not return
    // early, or both would outlive the test.
    qInstallMessageHandler(previous);
    capturedLog = nullptr;
    // Six calls ran into the missing bundle, yet the whole log is one message.
    EXPECT_EQ(log, QStringList{QString::fromLatin1(MarkdownMath::missingBundleMessage)});
}
