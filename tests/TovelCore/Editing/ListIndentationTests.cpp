/*
 * Checks list editing on plain lines of text: recognising a marker, deciding what Backspace does,
 * and moving an item one level in or out. The indent and outdent tables split a text into lines,
 * pass them on with a line index, and compare just that line of the result. An empty optional
 * means there is nothing to change.
 */
#include "TovelCore/Editing/ListIndentation.h"

#include <gtest/gtest.h>

namespace {

std::optional<QString> changed(std::optional<QStringList> lines, qsizetype line)
{
    if (!lines)
        return std::nullopt;
    return lines->at(line);
}

} // namespace

TEST(ListIndentationTest, Markers)
{
    EXPECT_EQ(ListIndentation::marker("12.  x"), (ListIndentation::Marker{"", "12.  "}));
    EXPECT_EQ(ListIndentation::marker("\t* x"), (ListIndentation::Marker{"\t", "* "}));
    EXPECT_EQ(ListIndentation::marker("- [ ] task"), (ListIndentation::Marker{"", "- "}));
    EXPECT_FALSE(ListIndentation::marker("-x"));
    EXPECT_FALSE(ListIndentation::marker("1.x"));
    EXPECT_FALSE(ListIndentation::marker("-"));
    EXPECT_EQ(ListIndentation::markerRemoved("  - item"), QString("item"));
    EXPECT_FALSE(ListIndentation::markerRemoved("item"));
}

TEST(ListIndentationTest, Backspace)
{
    using ListIndentation::BackspaceOutcome;
    // Column 4 is right after the marker. An indented item moves out a level there; one at the top
    // level loses its marker instead.
    EXPECT_EQ(ListIndentation::backspace({"  - item"}, 0, 4), BackspaceOutcome::outdent);
    EXPECT_EQ(ListIndentation::backspace({"- item"}, 0, 2), BackspaceOutcome::removeMarker);
    EXPECT_FALSE(ListIndentation::backspace({"- item"}, 0, 3));
    EXPECT_FALSE(ListIndentation::backspace({"- item"}, 0, 0));
    EXPECT_FALSE(ListIndentation::backspace({"- item"}, 1, 2));
}

TEST(ListIndentationTest, Indented)
{
    struct Case {
        const char *name;
        QString text;
        qsizetype line;
        std::optional<QString> expected;
    };
    // The added indent is as wide as the marker of the item above: 2 for "- ", 3 for "1. ", 4 for
    // "10. ". With no earlier sibling at its level, an item has no parent to move under.
    const QList<Case> cases = {
        {"bullet under bullet", "- a\n- b", 1, "  - b"},
        {"ordered under ordered", "1. a\n2. b", 1, "   2. b"},
        {"under a two-digit number", "10. a\n11. b", 1, "    11. b"},
        {"first item of a list", "- a\n- b", 0, std::nullopt},
        {"already nested", "- a\n  - b", 1, std::nullopt},
        {"first item of a nested list", "- a\n  - b\n  - c", 1, std::nullopt},
        {"second item of a nested list", "- a\n  - b\n  - c", 2, "    - c"},
        {"not an item", "- a\ntext", 1, std::nullopt},
        {"outside the lines", "- a\n- b", 5, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changed(ListIndentation::indented(c.text.split(u'\n'), c.line), c.line), c.expected);
    }
}

TEST(ListIndentationTest, Outdented)
{
    struct Case {
        const char *name;
        QString text;
        qsizetype line;
        std::optional<QString> expected;
    };
    // Where the kinds differ, the item takes the parent's kind of marker, so a bullet under "1. a"
    // becomes "2. b". A parent number with no 64-bit successor leaves the bullet as it was.
    const QList<Case> cases = {
        {"bullet out of bullet", "- a\n  - b", 1, "- b"},
        {"bullet under an ordered item", "1. a\n   - b", 1, "2. b"},
        {"ordered under a bullet", "* a\n  1. b", 1, "* b"},
        {"own bullet stays", "* a\n  - b", 1, "- b"},
        {"below a paragraph", "text\n  - b", 1, "- b"},
        {"top level", "- a", 0, std::nullopt},
        {"blank lines skipped", "- a\n\n  - b", 2, "- b"},
        {"parent numbered beyond 64 bits", "99999999999999999999. a\n   - b", 1, "- b"},
        {"parent at the largest 64-bit number", "9223372036854775807. a\n   - b", 1, "- b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changed(ListIndentation::outdented(c.text.split(u'\n'), c.line), c.line), c.expected);
    }
}
