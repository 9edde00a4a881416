/*
 * Checks what Return, Tab, Shift-Tab and Backspace do in lists and quotes. Each rule takes the
 * text and a caret and returns an edit, or nothing when it does not apply; the helpers turn both
 * outcomes into a string with a bar at the caret. The last test guards a shortcut: a rule that is
 * given just the blocks around the caret must return the same edit as one that reads the whole
 * note.
 */
#include "TovelCore/Editing/ListEditing.h"
#include "TovelCore/Markdown/IncrementalRestyle.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QString afterEdit(QString text, const std::optional<EditorEdit> &edit)
{
    if (!edit)
        return QStringLiteral("<nil>");
    text.replace(edit->range.location, edit->range.length, edit->replacement);
    // The bar goes in after the replacement because the edit's selection counts in the new text.
    // Only its location shows, so a selection with a length would look like a caret.
    text.insert(edit->selection.location, u'|');
    return text;
}

struct KeyCase {
    const char *name;
    QString before; // "|" marks the caret
    QString after;  // "|" marks the caret, or "<nil>"
};

// The rule is any callable that takes a text and a selection, so functions fit directly and
// lambdas can fix an extra argument.
template<class Rule>
void expectCases(const QList<KeyCase> &cases, Rule rule)
{
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.before;
        const qsizetype caret = text.indexOf(u'|');
        // The bar must be gone before the rule runs, or the text would be one character longer
        // than the caret offset assumes. For "- a\n- b|" the caret is 7, the length of the
        // remaining text.
        text.remove(caret, 1);
        EXPECT_EQ(afterEdit(text, rule(text, TextRange(caret, 0))).toStdString(), c.after.toStdString());
    }
}

} // namespace

TEST(ListEditingTest, Continuations)
{
    using ListEditing::Continuation;
    // There are three outcomes: a marker to start the next line with, an end for an item or quote
    // line without text, and nullopt for a line that continues nothing. An empty item in a quote
    // gives the quote prefix alone. Numbers count up with their delimiter kept, 9) to 10), while
    // one too large for 64 bits counts as 1 and continues with 2.
    const QList<std::pair<QString, std::optional<Continuation>>> cases = {
        {"- a", Continuation::marker("- ")},
        {"- [x] done", Continuation::marker("- [ ] ")},
        {"- [X] done", Continuation::marker("- [ ] ")},
        {"* [ ] x", Continuation::marker("* ")},
        {"- [ ]", Continuation::marker("- ")},
        {"  * item", Continuation::marker("  * ")},
        {"\t- item", std::nullopt},
        {"9) nine", Continuation::marker("10) ")},
        {"1.   spaced", Continuation::marker("2. ")},
        {"123456789012345678901. big", Continuation::marker("2. ")},
        {"> quote", Continuation::marker("> ")},
        {"> - item", Continuation::marker("> - ")},
        {"> 3) x", Continuation::marker("> 4) ")},
        {">> deep", Continuation::marker(">> ")},
        {"> - ", Continuation::marker("> ")},
        {">x", std::nullopt},
        {"> ", Continuation::end()},
        {"- ", Continuation::end()},
        {"3. \t", Continuation::end()},
        {"plain", std::nullopt},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(ListEditing::continuation(line), expected) << line.toStdString();
}

TEST(ListEditingTest, ReturnKey)
{
    // An edit can reach past the caret's line: a new item 2 turns the following 2 and 3 into 3 and
    // 4. An empty item ends its level instead of adding another, by moving out when nested and by
    // losing its marker at the top. The largest 64-bit number repeats itself, since one more would
    // overflow.
    expectCases(
        {
            {"first item", "1. first|", "1. first\n2. |"},
            {"renumbers the rest", "1. a|\n2. b\n3. c", "1. a\n2. |\n3. b\n4. c"},
            {"task continues unchecked", "- [x] done|", "- [x] done\n- [ ] |"},
            {"quoted ordered item", "> 3) x|", "> 3) x\n> 4) |"},
            {"caret among trailing blanks", "- item | ", "- item \n- | "},
            {"caret inside the text", "- it|em", "<nil>"},
            {"empty top-level item is cleared", "- a\n- |", "- a\n|"},
            {"empty nested item moves out", "- a\n  - |", "- a\n- |"},
            {"empty item in a quote keeps the quote", "> - |", "> - \n> |"},
            {"empty quote line", "> a\n> |", "> a\n\n|"},
            {"inside fenced code", "```\n- a|\n```", "<nil>"},
            {"CRLF lines", "- a|\r\n- b", "- a\r\n- |\r\n- b"},
            {"CRLF on the last line", "- a\r\n- b|", "- a\r\n- b\r\n- |"},
            {"largest 64-bit number still continues", "9223372036854775807. a|",
             "9223372036854775807. a\n9223372036854775807. |"},
        },
        ListEditing::newline);
}

TEST(ListEditingTest, TabAndShiftTab)
{
    // The first item has nothing above it to nest under. The indentation matches the width of the
    // marker above, two blanks for "- " and three for "1. ", so that the item falls inside its new
    // parent.
    expectCases(
        {
            {"first item", "- a|\n- b", "<nil>"},
            {"not an item", "- a\ntext|", "<nil>"},
            {"nests under the item above", "- a\n- b|", "- a\n  - b|"},
            {"nested item starts its own run", "1. a\n2. b|\n3. c", "1. a\n   2. b|\n3. c"},
        },
        [](const QString &text, TextRange selection) { return ListEditing::indent(text, selection, true); });
    // An item that moves out takes the kind of the list it joins, so a bullet under "1. a" becomes
    // "2.". A caret inside the removed blanks stops at the start of its line instead of sliding
    // onto the line before.
    expectCases(
        {
            {"top level", "- a|", "<nil>"},
            {"moves out and adopts the number", "1. a\n   - b|", "1. a\n2. b|"},
            {"caret in the indentation stays on the line", "- a\n | - b", "- a\n|- b"},
        },
        [](const QString &text, TextRange selection) { return ListEditing::indent(text, selection, false); });
}

TEST(ListEditingTest, Backspace)
{
    // Removing a quote prefix directly below text also adds a blank line, because otherwise "b"
    // would join the paragraph of "a". Below a blank line or at the start of the text the prefix
    // is simply dropped. Later ordered items keep their numbers when a marker is removed.
    expectCases(
        {
            {"quote prefix below text", "a\n> |b", "a\n\n|b"},
            {"quote prefix below a blank line", "a\n\n> |b", "a\n\n|b"},
            {"quote prefix on the first line", "> |b", "|b"},
            {"top-level marker removed", "- |item", "|item"},
            {"nested marker outdents", "- a\n  - |b", "- a\n- |b"},
            {"after a task box", "- [ ] |x", "<nil>"},
            {"ordered marker removed without renumbering", "1. a\n2. |b\n3. c", "1. a\n|b\n3. c"},
            {"inside fenced code", "```\n- |a\n```", "<nil>"},
        },
        ListEditing::backspace);
}

// The editor hands the rules the whole blocks around the caret (its styling's parts, from one
// restart point to another) instead of the note: at every place of a note with ordered lists
// loose and tight, nested and quoted, lists one after another, list-like lines in fenced and
// indented code, empty items and CRLF lines, each key's edit is the one the whole note gives,
// from the caret's own part alone as from the stretch the editor hands over.
TEST(ListEditingTest, RulesReadingTheCaretsBlocksAnswerAsTheWholeNote)
{
    const QString text = QStringLiteral(
        "Intro.\n\n1. one\n2. two\n3. three\n\nBetween.\n\n4. four\n5. five\n\n- a\n  - nested\n    1. deep\n- \n\n"
        "1. loose\n\n2. loose too\n\n   more of it\n\n3. last\n\n> quoted\n> - in quote\n> 1. numbered\n\n"
        "```\n- not a list\n1. nor this\n\n2. still code\n```\n\n    - indented code\n    1. too\n\n"
        "* star\r\n* crlf\r\n\r\n+ plus\n+ \n\n10) paren\n11) next\n\nEnd.\n");
    IncrementalRestyle restyle;
    // The restart points read next come from this parse, so the text has to be learned first.
    restyle.learn(text, TovelMarkdown::parse(text));
    const QList<qsizetype> points = restyle.restartPoints();
    // With few points the parts would be nearly the whole note and the comparison below would show
    // little.
    ASSERT_GT(points.size(), 10);
    // The last part has no following point and ends with the text.
    const auto pointOr = [&](qsizetype index) { return index < points.size() ? points.at(index) : text.size(); };
    const ListEditing::Key keys[] = {ListEditing::Key::newline, ListEditing::Key::indent, ListEditing::Key::outdent,
                                     ListEditing::Key::backspace};
    // The end of the text is a caret position as well, hence the inclusive bound.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        const TextRange caret(at, 0);
        // Counts the points at or before the caret, so own - 1 is the index of the part that holds
        // it. With points 0, 8 and 20, a caret at 8 gives 2 and the part from 8 to 20. The first
        // point has to be 0, or a caret at the start would ask for index -1.
        const qsizetype own = std::upper_bound(points.cbegin(), points.cend(), at) - points.cbegin();
        const TextRange ownPart = TextRange::fromBounds(points.at(own - 1), pointOr(own));
        // One part more on each side, cut off at the ends of the note. With points 0, 8, 20 and
        // 31, a caret at 8 gets the stretch from 0 to 31.
        const TextRange handed = TextRange::fromBounds(points.at(std::max<qsizetype>(0, own - 2)), pointOr(own + 1));
        for (const ListEditing::Key key : keys) {
            const std::string where = QStringLiteral("key %1 at %2").arg(int(key)).arg(at).toStdString();
            // Without a range the rule reads the whole note, which makes this the reference. Both
            // limited calls must agree with it on giving no edit too, and their offsets must still
            // count from the start of the note.
            const std::optional<EditorEdit> whole = ListEditing::edit(key, text, caret);
            EXPECT_EQ(ListEditing::edit(key, text, caret, handed), whole) << where;
            EXPECT_EQ(ListEditing::edit(key, text, caret, ownPart), whole) << where;
        }
    }
}
