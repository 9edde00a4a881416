#include "TovelCore/Editing/ListEditing.h"

#include <gtest/gtest.h>

namespace {

QString afterEdit(QString text, const std::optional<EditorEdit> &edit)
{
    if (!edit)
        return QStringLiteral("<nil>");
    text.replace(edit->range.location, edit->range.length, edit->replacement);
    text.insert(edit->selection.location, u'|');
    return text;
}

struct KeyCase {
    const char *name;
    QString before; // "|" marks the caret
    QString after;  // "|" marks the caret, or "<nil>"
};

template<class Rule>
void expectCases(const QList<KeyCase> &cases, Rule rule)
{
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.before;
        const qsizetype caret = text.indexOf(u'|');
        text.remove(caret, 1);
        EXPECT_EQ(afterEdit(text, rule(text, TextRange(caret, 0))).toStdString(), c.after.toStdString());
    }
}

} // namespace

TEST(ListEditingTest, Continuations)
{
    using ListEditing::Continuation;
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
    expectCases(
        {
            {"first item", "- a|\n- b", "<nil>"},
            {"not an item", "- a\ntext|", "<nil>"},
            {"nests under the item above", "- a\n- b|", "- a\n  - b|"},
            {"nested item starts its own run", "1. a\n2. b|\n3. c", "1. a\n   2. b|\n3. c"},
        },
        [](const QString &text, TextRange selection) { return ListEditing::indent(text, selection, true); });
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
