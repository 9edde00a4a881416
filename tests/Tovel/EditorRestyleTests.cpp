#include "EditorHostFixture.h"

#include "TovelEditorKit/BlockImageSource.h"
#include "TovelEditorKit/BlockImages.h"
#include "TovelEditorKit/BlockPicture.h"
#include "TovelEditorKit/TableRowGeometry.h"
#include "TovelText/AttributedString.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

// After every edit the editor restyles only the blocks the edit can change; what it shows must be
// what a fresh open of the same text shows.
namespace {

// The repository's own Markdown pages, as real prose to build notes from. Found from the tests'
// source folder: a path relative to this file's name reads from wherever the binary runs, so a
// run from another folder built its notes from the two stand-ins below.
QStringList realParagraphs()
{
    const QDir root(QStringLiteral(QT_TESTCASE_SOURCEDIR));
    QStringList paragraphs;
    for (const QString &page : {QStringLiteral("../README.md"), QStringLiteral("../docs/architecture.md")}) {
        QFile file(root.filePath(page));
        if (file.open(QIODevice::ReadOnly))
            paragraphs += QString::fromUtf8(file.readAll()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    }
    if (paragraphs.isEmpty())
        paragraphs = {QStringLiteral("Plain prose with *emphasis*, `code` and a [link](https://example.com)."),
                      QStringLiteral("## A heading\n\nAnother paragraph with **strong** words and #tag.")};
    return paragraphs;
}

// Blocks whose meaning reaches past a blank line or across the note.
const QStringList &constructs()
{
    static const QStringList blocks{
        QStringLiteral("<details>\n<summary>More</summary>\n\nHidden *text* with [a link][a].\n\n</details>"),
        QStringLiteral("<!-- a comment\n\nthat runs *on* -->"),
        QStringLiteral("<div>\n*not emphasis* [a]\n</div>"),
        QStringLiteral("<pre>\nkept\n\n*as is*\n</pre>"),
        QStringLiteral("[a]: https://example.com/a"),
        QStringLiteral("[B c]: <https://example.com/b> \"Title\""),
        QStringLiteral("[^1]: A footnote with [a link][a]."),
        QStringLiteral("[^n]: Another note."),
        QStringLiteral("Text with a footnote[^1], a second[^n], and [a], [b c][] and [x][B C]."),
        QStringLiteral("```swift\nlet x = [a]\n\n<div>\n```"),
        QStringLiteral("~~~\ncode [a]\n~~~"),
        QStringLiteral("| a | b |\n|---|---|\n| [a] | <b>x</b> |"),
        QStringLiteral("- item [a]\n- item two\n\n    continued *here*\n- [ ] task"),
        QStringLiteral("1. one\n2. two [^1]"),
        QStringLiteral("> quote [a]\n> more\nlazy"),
        QStringLiteral("> [!note] Callout\n> body *em*"),
        QStringLiteral("# Heading [a]"),
        QStringLiteral("Setext\n==="),
        QStringLiteral("Term\n: definition"),
        QStringLiteral("    indented code [a]"),
        QStringLiteral("A formula $$x^2$$ inline, $y$ and \\(z\\)."),
        QStringLiteral("$$\na = b\n\nc = d\n$$"),
        QStringLiteral("```mermaid\ngraph TD\nA-->B\n```"),
        QStringLiteral("A paragraph to link to ^para-1"),
        QStringLiteral("![[Another note]]"),
        QStringLiteral("An image ![alt](missing.png) in text."),
    };
    return blocks;
}

// A note of real paragraphs with the constructs mixed in.
QString realNote(QRandomGenerator &random, int blocks)
{
    static const QStringList paragraphs = realParagraphs();
    QStringList note;
    for (int i = 0; i < blocks; ++i) {
        const bool construct = random.bounded(3) == 0;
        const QStringList &from = construct ? constructs() : paragraphs;
        note.append(from.at(random.bounded(int(from.size()))));
    }
    return note.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

struct Edit {
    qsizetype at = 0;
    qsizetype removed = 0;
    QString inserted;
};

std::string describe(const Edit &edit, const QString &before)
{
    return QStringLiteral("at %1 replace \"%2\" by \"%3\"")
        .arg(edit.at)
        .arg(before.mid(edit.at, edit.removed).toHtmlEscaped(), edit.inserted.toHtmlEscaped())
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .toStdString();
}

// Characters and lines a writer types, the ones that reach across blocks among them.
Edit randomEdit(QRandomGenerator &random, const QString &text)
{
    static const QStringList typed{
        QStringLiteral("a"),      QStringLiteral(" "),        QStringLiteral("\n"),     QStringLiteral("\n\n"),
        QStringLiteral("<"),      QStringLiteral("<div>\n"),  QStringLiteral("<!--"),   QStringLiteral("-->"),
        QStringLiteral("```"),    QStringLiteral("\n```\n"),  QStringLiteral("~~~\n"),  QStringLiteral("[a]: https://example.com/new\n"),
        QStringLiteral("[x]: /x\n"), QStringLiteral("[^1]:"), QStringLiteral("[^1]"),   QStringLiteral("[a]"),
        QStringLiteral("> "),     QStringLiteral("- "),       QStringLiteral("1. "),    QStringLiteral("|"),
        QStringLiteral("*"),      QStringLiteral("`"),        QStringLiteral("# "),     QStringLiteral("==="),
        QStringLiteral("    "),   QStringLiteral("]"),        QStringLiteral("</details>\n"), QStringLiteral("</pre>"),
        QStringLiteral("$$"),     QStringLiteral("$"),        QStringLiteral("\\["),  QStringLiteral(" ^id"),
        QStringLiteral("```mermaid\n"), QStringLiteral("![[x]]\n"),
    };
    Edit edit;
    edit.at = random.bounded(int(text.size()) + 1);
    switch (random.bounded(4)) {
    case 0: { // a line removed
        const qsizetype start = edit.at == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), edit.at - 1) + 1;
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
        edit.at = start;
        edit.removed = (feed < 0 ? text.size() : feed + 1) - start;
        break;
    }
    case 1: // characters removed
        edit.removed = std::min<qsizetype>(text.size() - edit.at, random.bounded(1, 12));
        break;
    default: edit.inserted = typed.at(random.bounded(int(typed.size()))); break;
    }
    if (edit.at > 0 && edit.at < text.size() && text.at(edit.at).isLowSurrogate())
        --edit.at;
    return edit;
}

// Equal values at `position`; a table row's geometry is made afresh by every pass, so it counts by
// its content, and so does a picture; a picture's source counts by where it is from its anchor.
bool sameValue(const AttributeValue &a, const AttributeValue &b, qsizetype position)
{
    if (a == b)
        return true;
    if (const auto left = a.object<BlockPicture>(), right = b.object<BlockPicture>(); left && right)
        return left->size() == right->size();
    if (const auto left = a.object<BlockImageSource>(), right = b.object<BlockImageSource>(); left && right) {
        const BlockImageSource here = left->anchoredAt(position);
        const BlockImageSource there = right->anchoredAt(position);
        return here.kind() == there.kind() && here.span() == there.span();
    }
    const auto left = a.object<TableRowGeometry>();
    const auto right = b.object<TableRowGeometry>();
    return left && right && left->dividers() == right->dividers() && left->width() == right->width()
        && left->isFirst() == right->isFirst() && left->isLast() == right->isLast() && left->isHeader() == right->isHeader()
        && left->colour() == right->colour();
}

// The keys whose values differ between two attribute sets.
QStringList differingKeys(const TextAttributes &left, const TextAttributes &right, qsizetype position)
{
    QStringList keys;
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        if (!right.contains(it.key()) || !sameValue(right.value(it.key()), it.value(), position))
            keys.append(it.key());
    for (auto it = right.cbegin(); it != right.cend(); ++it)
        if (!left.contains(it.key()))
            keys.append(it.key());
    return keys;
}

// The first position where two styled texts differ, with what differs there.
std::optional<std::string> firstDifference(const AttributedString &a, const AttributedString &b)
{
    if (a.string() != b.string())
        return "the texts differ";
    for (qsizetype i = 0; i < a.length();) {
        TextRange runA;
        TextRange runB;
        const TextAttributes left = a.attributes(i, &runA);
        const TextAttributes right = b.attributes(i, &runB);
        const QStringList keys = left == right ? QStringList() : differingKeys(left, right, i);
        if (!keys.isEmpty()) {
            const QString near = a.string().mid(std::max<qsizetype>(0, i - 30), 60).replace(QLatin1Char('\n'), QLatin1String("\\n"));
            return QStringLiteral("at %1 (%2) near \"%3\"").arg(i).arg(keys.join(QLatin1String(", ")), near).toStdString();
        }
        i = std::max(std::min(runA.end(), runB.end()), i + 1);
    }
    return std::nullopt;
}

class EditorRestyle : public EditorHostTest {
protected:
    // Types `edit` as the text view takes typing: over a selection, the caret after it.
    void type(const Edit &edit)
    {
        view->setSelectedRange({edit.at, edit.removed});
        if (edit.inserted.isEmpty())
            view->insertText(QString(), TextRange(edit.at, edit.removed));
        else
            view->insertText(edit.inserted, TextRange(edit.at, edit.removed));
    }

    // The styling a fresh open of the view's text gives, with the caret where it is now.
    std::optional<std::string> differenceFromFreshOpen()
    {
        const QString text = view->string();
        const TextRange caret = view->selectedRange();
        TovelTextViewHost freshHost(queue, defaults);
        QString freshDraft = text;
        TovelTextView parent;
        parent.text = {[&freshDraft] { return freshDraft; }, [&freshDraft](const QString &changed) { freshDraft = changed; }};
        std::unique_ptr<TovelNSTextView> fresh(freshHost.makeNSView(parent));
        fresh->resize(view->size());
        fresh->setSelectedRange(caret);
        freshHost.coordinator()->forgetHighlighted();
        freshHost.coordinator()->applyHighlighting();
        return firstDifference(*fresh->textStorage(), *view->textStorage());
    }

    // The ranges each styling pass set attributes over, while `body` runs.
    QList<TextRange> restyledWhile(const std::function<void()> &body)
    {
        QList<TextRange> ranges;
        TextStorage &text = storage();
        const QMetaObject::Connection connection = QObject::connect(&text, &TextStorage::willProcessEditing, [&] {
            if (text.editedMask() == TextStorage::editedAttributes)
                ranges.append(text.editedRange());
        });
        body();
        QObject::disconnect(connection);
        return ranges;
    }

    static qsizetype longest(const QList<TextRange> &ranges)
    {
        qsizetype length = 0;
        for (const TextRange &range : ranges)
            length = std::max(length, range.length);
        return length;
    }

    bool linked(const QString &words) const
    {
        const qsizetype at = view->string().indexOf(words);
        return at >= 0 && view->textStorage()->attribute(TextAttribute::link, at).isValid();
    }
};

} // namespace

// The weight of the proof: random edits of real notes, each compared with a fresh open.
// TOVEL_RESTYLE_SEED repeats one seed; TOVEL_RESTYLE_ROUNDS runs more seeds.
TEST_F(EditorRestyle, EveryEditStylesAsAFreshOpenDoes)
{
    const quint32 fixedSeed = qEnvironmentVariableIntValue("TOVEL_RESTYLE_SEED");
    const int rounds = fixedSeed ? 1 : std::max(12, qEnvironmentVariableIntValue("TOVEL_RESTYLE_ROUNDS"));
    for (int round = 0; round < rounds; ++round) {
        const quint32 seed = fixedSeed ? fixedSeed : 1000 + round;
        QRandomGenerator random(seed);
        make(realNote(random, 24));
        for (int step = 0; step < 80; ++step) {
            const QString before = view->string();
            const Edit edit = randomEdit(random, before);
            type(edit);
            const std::optional<std::string> difference = differenceFromFreshOpen();
            // TOVEL_RESTYLE_DUMP names a folder for the texts around a divergence.
            if (difference && qEnvironmentVariableIsSet("TOVEL_RESTYLE_DUMP")) {
                const QDir dump(qEnvironmentVariable("TOVEL_RESTYLE_DUMP"));
                for (const auto &[name, body] : {std::pair{QStringLiteral("before.md"), before}, std::pair{QStringLiteral("after.md"), view->string()}}) {
                    QFile file(dump.filePath(name));
                    if (file.open(QIODevice::WriteOnly))
                        file.write(body.toUtf8());
                }
            }
            ASSERT_FALSE(difference) << "seed " << seed << ", edit " << step << " (" << describe(edit, before)
                                     << "): styled unlike a fresh open " << *difference;
        }
    }
}

// A paste that repeats the paragraphs beside it reads, to a comparison of the old and the new
// text, as made elsewhere than the view made it; the pasted characters are styled all the same.
TEST_F(EditorRestyle, APasteThatRepeatsTheTextBesideItStylesAsAFreshOpenDoes)
{
    const QString note = QStringLiteral("Intro words.\n\n# Heading *one*\n\nBody with **strong** words.\n\n"
                                        "> quoted `code`\n\nTail paragraph.\n");
    const QString blocks = QStringLiteral("# Heading *one*\n\nBody with **strong** words.\n\n");
    const qsizetype heading = note.indexOf(QStringLiteral("# Heading"));
    const qsizetype quote = note.indexOf(QStringLiteral("> quoted"));
    const struct {
        const char *name;
        Edit paste;
    } cases[] = {
        {"before the paragraphs it repeats", {heading, 0, blocks}},
        {"before the paragraphs it repeats, and the one after", {heading, 0, blocks + QStringLiteral("> quoted `code`\n\n")}},
        {"after the paragraphs it repeats", {quote, 0, blocks}},
        {"over the paragraphs it starts with", {heading, blocks.size(), blocks + QStringLiteral("New *words*.\n\n")}},
        {"over the paragraphs it ends with", {heading, blocks.size(), QStringLiteral("New *words*.\n\n") + blocks}},
        {"inside a line, repeating across the paragraphs after", {heading + 2, 0, QStringLiteral("Heading *one*\n\nBody with **strong** words.\n\n# ")}},
    };
    for (const auto &[name, paste] : cases) {
        make(note);
        type(paste);
        const std::optional<std::string> difference = differenceFromFreshOpen();
        EXPECT_FALSE(difference) << "a paste " << name << " (" << describe(paste, note) << "): styled unlike a fresh open "
                                 << *difference;
    }
}

// Edits the randomised test found styled unlike a fresh open, each reduced to its smallest note.
TEST_F(EditorRestyle, EditsWhoseReachPassesTheirBlocksStyleAsAFreshOpenDoes)
{
    const struct {
        const char *name;
        QString note;
        Edit edit;
    } cases[] = {
        // The formula's last part lies past the restyled blocks, and kept its picture.
        {"a fence opened above a formula across a blank line and closed inside it",
         QStringLiteral("$$\n<div\n```\n\n$$\n"), {0, 0, QStringLiteral("\n```\n")}},
        {"text typed into a formula across a blank line", QStringLiteral("Intro.\n\n$$\na = b\n\nc = d\n$$\n\nTail.\n"),
         {11, 0, QStringLiteral("x")}},
        // Parsed from the list, the paragraph before the table came out unplaced and cut the list to nothing.
        {"words typed below a list, before a paragraph that ends in a table's header",
         QStringLiteral("Intro.\n\n- item\n\nWords\na|b\n-|-\n"), {16, 0, QStringLiteral("More ")}},
    };
    for (const auto &[name, note, edit] : cases) {
        make(note);
        type(edit);
        const std::optional<std::string> difference = differenceFromFreshOpen();
        EXPECT_FALSE(difference) << name << " (" << describe(edit, note) << "): styled unlike a fresh open " << *difference;
    }
}

// Footnotes are numbered through the whole note, while a key restyles a few blocks: each edit of a
// reference or definition, above or below the others, and each edit beside them that moves them,
// numbers as a fresh open does, and so does its undo.
TEST_F(EditorRestyle, FootnoteNumbersFollowEveryEditAndItsUndo)
{
    const QString note = QStringLiteral(
        "# Notes\n\nFirst claim[^b] and a [link][a].\n\nPlain words between.\n\nSecond claim[^a], third[^en1].\n\n"
        "Closing words.\n\n[a]: https://example.com/a\n\n[^a]: The a note.\n\n[^b]: The b note.\n\n[^en1]: An endnote.\n");
    const qsizetype between = note.indexOf(QStringLiteral("Plain words"));
    const qsizetype second = note.indexOf(QStringLiteral("[^a],"));
    const qsizetype closing = note.indexOf(QStringLiteral("Closing"));
    const qsizetype noteA = note.indexOf(QStringLiteral("[^a]: The"));
    const qsizetype noteB = note.indexOf(QStringLiteral("[^b]: The"));
    const struct {
        const char *name;
        Edit edit;
    } cases[] = {
        {"a reference above the others", {note.indexOf(QStringLiteral(" and a [link]")), 0, QStringLiteral("[^c]")}},
        {"a reference below the others", {closing, 0, QStringLiteral("Late[^new] ")}},
        {"a reference deleted", {second, 4, QString()}},
        {"a definition added below", {note.size(), 0, QStringLiteral("\n[^c]: A new note.\n")}},
        {"a definition added above the others", {closing, 0, QStringLiteral("[^z]: Early note.\n\n")}},
        {"a definition deleted", {noteA, noteB - noteA, QString()}},
        {"a reference's label changed", {second + 2, 1, QStringLiteral("b")}},
        {"a line typed between references", {between, 0, QStringLiteral("More words, ")}},
        {"a paragraph added above the definitions", {closing, 0, QStringLiteral("New paragraph.\n\n")}},
        {"text deleted above the definitions", {between, 6, QString()}},
    };
    for (const auto &[name, edit] : cases) {
        make(note);
        type(edit);
        const std::optional<std::string> typed = differenceFromFreshOpen();
        EXPECT_FALSE(typed) << name << " (" << describe(edit, note) << "): styled unlike a fresh open " << *typed;
        view->undo();
        ASSERT_EQ(view->string(), note) << name;
        const std::optional<std::string> undone = differenceFromFreshOpen();
        EXPECT_FALSE(undone) << name << ", undone: styled unlike a fresh open " << *undone;
    }
}

// Between keys the styling keeps no copy of the note: when the storage alone holds its text, a key
// changes it in place rather than copying the whole note. The draft here is a copy of its own, as
// the drafts of the window are not the styling's. The keys are restyled by their blocks, or (a
// footnote mark) restyle the whole note, in a note with footnotes, a definition, HTML and
// frontmatter, and in one whose formulas and diagrams are searched again when a key meets their
// delimiters.
TEST_F(EditorRestyle, TheStylingKeepsNoCopyOfTheNoteBetweenKeys)
{
    QString linked = QStringLiteral("---\ntitle: Held\n---\n\n<div>HTML</div>\n\n[a]: https://example.com/a\n\n");
    QString pictured = QStringLiteral("# Pictures\n\n");
    for (int i = 0; i < 60; ++i) {
        linked += i % 20 == 5 ? QStringLiteral("Paragraph %1 with a note[^%2].\n\n").arg(i).arg(i / 20)
                              : QStringLiteral("Paragraph %1 with *emphasis* and [a link][a].\n\n").arg(i);
        pictured += i % 10 == 3   ? QStringLiteral("Formula %1: $x^%1$ and \\(y_%1\\) inline.\n\n").arg(i)
                    : i % 10 == 6 ? QStringLiteral("$$\na_%1 = b\n$$\n\n").arg(i)
                    : i % 10 == 8 ? QStringLiteral("```mermaid\ngraph TD\nA%1-->B\n```\n\n").arg(i)
                                  : QStringLiteral("Paragraph %1 with *emphasis*.\n\n").arg(i);
    }
    linked += QStringLiteral("[^0]: Zero.\n\n[^1]: One.\n\n[^2]: Two.\n");
    const qsizetype middle = linked.indexOf(QStringLiteral("Paragraph 30 with"));
    const qsizetype formula = pictured.indexOf(QStringLiteral("$x^33$")) + 2;
    const qsizetype display = pictured.indexOf(QStringLiteral("a_36 = b"));
    const qsizetype diagram = pictured.indexOf(QStringLiteral("A38-->B"));
    const struct {
        const char *name;
        QString text;
        QList<Edit> keys;
    } notes[] = {
        {"footnotes, a definition, HTML and frontmatter",
         linked,
         {
             {middle, 0, QStringLiteral("x")},
             {middle + 1, 0, QStringLiteral("y")},
             {middle + 2, 0, QStringLiteral("\n")},
             {middle + 2, 1, QString()},
             {linked.indexOf(QStringLiteral("example.com/a")), 0, QStringLiteral("www.")},
             {middle, 0, QStringLiteral("[^1]")},
             {linked.indexOf(QStringLiteral("Paragraph 59")), 0, QStringLiteral("z")},
         }},
        {"formulas and diagrams",
         pictured,
         {
             {formula, 0, QStringLiteral("2")},
             {formula + 1, 0, QStringLiteral("$")},
             {formula + 1, 1, QString()},
             {display, 0, QStringLiteral("c + ")},
             {diagram, 0, QStringLiteral("C-->")},
             {pictured.indexOf(QStringLiteral("Paragraph 50")), 0, QStringLiteral("z")},
         }},
    };
    for (const auto &[name, text, keys] : notes) {
        make(text, [this](TovelTextView &p) {
            p.text.set = [this](const QString &changed) { draft = QString(changed.constData(), changed.size()); };
        });
        for (const Edit &key : keys) {
            const QString before = view->string();
            type(key);
            EXPECT_TRUE(storage().string().isDetached()) << name << ": after " << describe(key, before) << " another holds the storage's text";
            const std::optional<std::string> difference = differenceFromFreshOpen();
            EXPECT_FALSE(difference) << name << ": " << describe(key, before) << ": styled unlike a fresh open " << *difference;
        }
    }
}

TEST_F(EditorRestyle, TypingBesideHtmlAndDefinitionsRestylesOnlyItsBlock)
{
    QString text = QStringLiteral("<div>A block of HTML.</div>\n\n[a]: https://example.com/a\n\n");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Paragraph %1 with *emphasis* and [a link][a].\n\n").arg(i);
    make(text);
    view->show();
    view->activateWindow();
    view->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    view->setSelectedRange({text.indexOf(QStringLiteral("Paragraph 100 with")), 0});

    const QList<TextRange> restyled = restyledWhile([] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x")); });

    ASSERT_TRUE(view->string().contains(QStringLiteral("xParagraph 100")));
    ASSERT_FALSE(restyled.isEmpty());
    EXPECT_LT(longest(restyled), 200) << "one keystroke restyled " << longest(restyled) << " of " << text.size() << " characters";
    EXPECT_TRUE(linked(QStringLiteral("a link][a].\n\nParagraph 101")));
    EXPECT_FALSE(differenceFromFreshOpen());
}

TEST_F(EditorRestyle, ADefinitionFarBelowResolvesAndUnresolvesTheLinksThatUseIt)
{
    QString text = QStringLiteral("See [the guide][g] first.\n\n");
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("Filler paragraph %1 with *emphasis*.\n\n").arg(i);
    text += QStringLiteral("And [the guide][g] again.\n\nEnd.\n");
    make(text);
    ASSERT_FALSE(linked(QStringLiteral("the guide")));

    const Edit added{view->string().size(), 0, QStringLiteral("\n[G]: https://example.com/guide\n")};
    const QList<TextRange> restyled = restyledWhile([&] { type(added); });
    EXPECT_TRUE(linked(QStringLiteral("the guide][g] first")));
    EXPECT_TRUE(linked(QStringLiteral("the guide][g] again")));
    EXPECT_FALSE(differenceFromFreshOpen());
    qsizetype total = 0;
    for (const TextRange &range : restyled)
        total += range.length;
    EXPECT_LT(total, 300) << "the definition restyled more than the blocks that use it";

    const qsizetype definition = view->string().indexOf(QStringLiteral("[G]:"));
    type({definition + 1, 1, QStringLiteral("H")}); // the label changes: nothing uses it
    EXPECT_FALSE(linked(QStringLiteral("the guide][g] first")));
    EXPECT_FALSE(differenceFromFreshOpen());
    type({definition + 1, 1, QStringLiteral("g")});
    EXPECT_TRUE(linked(QStringLiteral("the guide][g] first")));
    type({definition, view->string().size() - definition, QString()}); // removed
    EXPECT_FALSE(linked(QStringLiteral("the guide][g] first")));
    EXPECT_FALSE(differenceFromFreshOpen());
}

TEST_F(EditorRestyle, AnHtmlBlockOpenedByAnEditRestylesUpToItsEnd)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Before %1 with *emphasis*.\n\n").arg(i);
    const qsizetype opening = text.size();
    text += QStringLiteral("Inside *one*.\n\nInside *two*.\n\nclosing -->\n\n");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("After %1 with *emphasis*.\n\n").arg(i);
    make(text);
    const auto italic = [this](const QString &words) {
        const qsizetype at = view->string().indexOf(words);
        const std::optional<Font> font = view->textStorage()->attribute(TextAttribute::font, at).font();
        return font && font->isItalic();
    };
    ASSERT_TRUE(italic(QStringLiteral("two*")));

    const QList<TextRange> restyled = restyledWhile([&] { type({opening, 0, QStringLiteral("<!--\n")}); });
    EXPECT_FALSE(italic(QStringLiteral("one*")));
    EXPECT_FALSE(italic(QStringLiteral("two*")));
    EXPECT_TRUE(italic(QStringLiteral("emphasis*.\n\nAfter 1 ")));
    EXPECT_FALSE(differenceFromFreshOpen());
    ASSERT_EQ(restyled.size(), 1);
    EXPECT_LE(restyled.first().location, opening);
    EXPECT_GE(restyled.first().end(), view->string().indexOf(QStringLiteral("closing -->")));
    EXPECT_LT(restyled.first().end(), view->string().indexOf(QStringLiteral("After 2 ")));

    type({opening, 5, QString()}); // closed again by taking the opening away
    EXPECT_TRUE(italic(QStringLiteral("two*")));
    EXPECT_FALSE(differenceFromFreshOpen());
}

TEST_F(EditorRestyle, AFormulaBelowAnEditStillNamesItsOwnSource)
{
    QString text = QStringLiteral("Intro.\n\n");
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("Filler paragraph %1 with *emphasis*.\n\n").arg(i);
    text += QStringLiteral("Text $abc$ after.\n");
    make(text);

    const QList<TextRange> restyled = restyledWhile([&] { type({0, 0, QStringLiteral("Longer words. ")}); });
    ASSERT_LT(longest(restyled), 200) << "the edit restyled the formula's block too";
    EXPECT_FALSE(differenceFromFreshOpen());

    LayoutManager &manager = *view->layoutManager();
    manager.ensureLayoutForTextContainer(view->textContainer());
    const qsizetype anchor = view->string().indexOf(QStringLiteral("$ after"));
    const QRectF fragment = manager.lineFragmentRectForGlyph(manager.glyphIndexForCharacter(anchor));
    const QPointF point(fragment.left() + manager.locationForGlyph(manager.glyphIndexForCharacter(anchor)).x() + 1, fragment.top() + 1);
    const std::shared_ptr<const BlockImageSource> source = BlockImages::hit(point + view->textContainerOrigin(), *view);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->span().of(view->string()), QStringLiteral("$abc$"));
    const auto *math = std::get_if<BlockImageSource::Math>(&source->kind());
    ASSERT_TRUE(math);
    EXPECT_EQ(math->latex.of(view->string()), QStringLiteral("abc"));
}

// A long note shows the blocks around its caret styled at once and styles the rest in slices on
// the main queue; edits land between slices, and once the last slice is done the note is styled
// as a fresh open styles it. The sizes are shrunk so that these notes take many slices.
TEST_F(EditorRestyle, ASlicedOpenWithEditsBetweenItsSlicesEndsStyledAsAFreshOpen)
{
    const quint32 fixedSeed = qEnvironmentVariableIntValue("TOVEL_RESTYLE_SEED");
    const int rounds = fixedSeed ? 1 : std::max(10, qEnvironmentVariableIntValue("TOVEL_RESTYLE_ROUNDS"));
    for (int round = 0; round < rounds; ++round) {
        const quint32 seed = fixedSeed ? fixedSeed : 2000 + round;
        QRandomGenerator random(seed);
        make(realNote(random, 60));
        TovelTextViewCoordinator &styling = *host->coordinator();
        styling.visibleFirstFrom = 0;
        styling.slices = {200, 400, 300, 250, 0, 1, 20};
        // The whole parse in the background lands at a random turn: before, between or after edits.
        ManualExecutor background;
        styling.backgroundWork = &background;
        view->setSelectedRange({random.bounded(int(view->string().size())), 0});
        styling.forgetHighlighted();
        styling.applyHighlighting();
        ASSERT_TRUE(styling.isStylingInSlices()) << "seed " << seed;

        int slices = 0;
        std::string edits;
        for (; styling.isStylingInSlices() && slices < 5000; ++slices) {
            if (random.bounded(4) == 0) {
                const QString before = view->string();
                Edit edit = randomEdit(random, before);
                // A few paragraphs pasted at a line start; they may repeat the text beside them.
                if (random.bounded(4) == 0)
                    edit = {before.lastIndexOf(QLatin1Char('\n'), std::max<qsizetype>(0, edit.at - 1)) + 1, 0,
                            realNote(random, 3) + QLatin1Char('\n')};
                edits += describe(edit, before) + "; ";
                type(edit);
            }
            if (random.bounded(6) == 0) {
                background.runBackground();
                edits += "(parsed whole); ";
            }
            queue.advance(1);
        }
        ASSERT_FALSE(styling.isStylingInSlices()) << "seed " << seed << ": still slicing after " << slices << " slices";
        EXPECT_GE(slices, 3) << "seed " << seed;
        const std::optional<std::string> difference = differenceFromFreshOpen();
        ASSERT_FALSE(difference) << "seed " << seed << " after " << edits << ": styled unlike a fresh open " << *difference;
    }
}

// A definition far below the first screen is found by the slices: the link on the first screen,
// shown before the definition was parsed, resolves once it is, whether the slices cut the note
// themselves or take the whole parse made in the background.
TEST_F(EditorRestyle, ALinkOnTheFirstScreenResolvesOnceTheSlicesReachItsDefinition)
{
    QString text = QStringLiteral("See [the guide][g] first.\n\n");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Filler paragraph %1 with *emphasis*.\n\n").arg(i);
    text += QStringLiteral("[G]: https://example.com/guide\n");
    for (const bool parsedWhole : {false, true}) {
        SCOPED_TRACE(parsedWhole ? "parsed whole in the background" : "cut by the slices");
        make(text);
        TovelTextViewCoordinator &styling = *host->coordinator();
        ManualExecutor background;
        styling.backgroundWork = &background;
        styling.visibleFirstFrom = 0;
        // The slices wait for the whole parse one turn of the queue at most.
        styling.slices = {0, 1000, 1000, 1000, 0, 1, 1};
        view->setSelectedRange({0, 0});
        const QList<TextRange> first = restyledWhile([&] {
            styling.forgetHighlighted();
            styling.applyHighlighting();
        });
        ASSERT_TRUE(styling.isStylingInSlices());
        EXPECT_LT(longest(first), text.size() / 4) << "the whole note was styled at once";
        EXPECT_FALSE(linked(QStringLiteral("the guide][g] first"))) << "the definition is not parsed yet";
        ASSERT_EQ(background.pendingBackground(), 1) << "the whole note is parsed in the background";
        if (parsedWhole)
            background.runBackground();

        int slices = 0;
        for (; styling.isStylingInSlices() && slices < 1000; ++slices)
            queue.advance(1);
        ASSERT_FALSE(styling.isStylingInSlices());
        EXPECT_TRUE(linked(QStringLiteral("the guide][g] first")));
        EXPECT_FALSE(differenceFromFreshOpen());
        if (parsedWhole)
            EXPECT_LT(slices, 60) << "the slices style from the whole parse, without cutting the note first";
    }
}

