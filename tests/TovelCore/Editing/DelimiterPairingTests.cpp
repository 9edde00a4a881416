#include "TovelCore/Editing/DelimiterPairing.h"

#include "EditingTestText.h"

#include <gtest/gtest.h>

namespace {

// What typing or Backspace leaves: the marked text after the change, or "nil".
QString afterTyping(const QString &marked, const QString &typed)
{
    const MarkedText before = MarkedText::parse(marked);
    const auto outcome = DelimiterPairing::typed(typed, before.text, before.selection);
    if (!outcome)
        return QStringLiteral("nil");
    if (outcome->kind == DelimiterPairing::Outcome::Kind::moveCaret)
        return MarkedText::mark(before.text, {outcome->caret, 0});
    return MarkedText::applied(before.text, outcome->edit);
}

QString afterBackspace(const QString &marked)
{
    const MarkedText before = MarkedText::parse(marked);
    return MarkedText::applied(before.text, DelimiterPairing::backspace(before.text, before.selection));
}

} // namespace

TEST(DelimiterPairing, Typing)
{
    const struct {
        const char *before;
        const char *typed;
        const char *after;
    } cases[] = {
        // A selection is wrapped and stays selected; a closer replaces it as usual.
        {"«ab»", "(", "(«ab»)"},
        {"«ab»", "=", "=«ab»="},
        {"«ab»", ")", "nil"},
        // No pair directly before a word.
        {"‸a", "(", "nil"},
        {"‸1", "(", "nil"},
        {"‸ x", "(", "(‸) x"},
        {"x‸", "(", "x(‸)"},
        {"‸)", "(", "(‸))"},
        // Stepping over a closer, but not over an opener.
        {"(‸)", ")", "()‸"},
        {"‸(", "(", "(‸)("},
        {"‸x", ")", "nil"},
        // A star at the start of a line is a bullet.
        {"‸", "*", "nil"},
        {"a\n‸", "*", "nil"},
        {"a\r\n \t‸", "*", "nil"},
        {"word ‸", "*", "word *‸*"},
        {"word *‸*", "*", "word **‸**"},
        // After a letter the run of stars closes: step over instead of doubling.
        {"a*‸*", "*", "a**‸"},
        {"[‸]", "[", "[[‸]]"},
        {"a‸", "_", "nil"},
        {"1‸", "_", "nil"},
        {" ‸", "_", " _‸_"},
        {"a‸", "\"", "nil"},
        {" ‸", "\"", " \"‸\""},
        {"‸", "\"", "\"‸\""},
        {"(‸", "\"", "(\"‸\""},
        {"\"‸\"", "\"", "\"\"‸"},
        // Not a delimiter, or more than one unit.
        {"‸", "ab", "nil"},
        {"‸", "x", "nil"},
        {"‸", " ", "nil"},
        {"‸", "😀", "nil"},
        // Never between the halves of a surrogate pair.
        {"😀‸", "(", "😀(‸)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
        EXPECT_EQ(afterTyping(QString::fromUtf8(c.before), QString::fromUtf8(c.typed)), QString::fromUtf8(c.after));
    }
    const QString emoji = QStringLiteral("😀");
    EXPECT_FALSE(DelimiterPairing::typed("(", emoji, {1, 0}));
    EXPECT_FALSE(DelimiterPairing::typed("(", "ab", {1, 5}));
    EXPECT_FALSE(DelimiterPairing::typed("(", "ab", {-1, 0}));
}

TEST(DelimiterPairing, BackspaceDeletesAnEmptyPair)
{
    const struct {
        const char *before;
        const char *after;
    } cases[] = {
        {"(‸)", "‸"},
        {"a*‸*b", "a‸b"},
        {"\"‸\"", "‸"},
        {"(‸]", "nil"},
        {"‸()", "nil"},
        {"()‸", "nil"},
        {"«()»", "nil"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(afterBackspace(QString::fromUtf8(c.before)), QString::fromUtf8(c.after));
    }
}
