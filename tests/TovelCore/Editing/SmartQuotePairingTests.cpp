#include "TovelCore/Editing/SmartQuotePairing.h"

#include "EditingTestText.h"

#include <gtest/gtest.h>

TEST(SmartQuotePairing, TypingPairsCurlyWhereQuotesAreCurled)
{
    const struct {
        const char *before;
        const char *typed;
        bool curly;
        const char *after;
    } cases[] = {
        {"‸", "\"", true, "“‸”"},
        {"(‸", "\"", true, "(“‸”"},
        {"say ‸", "\"", true, "say “‸”"},
        {"«ab»", "\"", true, "“«ab»”"},
        // The closing quote that pairing wrote is stepped over, as a straight one is.
        {"“word‸”", "\"", true, "“word”‸"},
        {"\"‸\"", "\"", true, "\"\"‸"},
        // Where pairing declines, the text view's own substitution curls the single quote.
        {"a‸", "\"", true, "nil"},
        {"‸a", "\"", true, "nil"},
        // Where quotes stay straight (the switch off, code, a link), so does the pair.
        {"‸", "\"", false, "\"‸\""},
        {"“word‸”", "\"", false, "nil"},
        // Other delimiters are not touched.
        {"‸", "(", true, "(‸)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.typed + (c.curly ? " curly" : " straight"));
        const MarkedText before = MarkedText::parse(QString::fromUtf8(c.before));
        const auto outcome = SmartQuotePairing::typed(QString::fromUtf8(c.typed), before.text, before.selection, c.curly);
        QString after = QStringLiteral("nil");
        if (outcome && outcome->kind == DelimiterPairing::Outcome::Kind::moveCaret)
            after = MarkedText::mark(before.text, {outcome->caret, 0});
        else if (outcome)
            after = MarkedText::applied(before.text, outcome->edit);
        EXPECT_EQ(after, QString::fromUtf8(c.after));
    }
}

TEST(SmartQuotePairing, BackspaceTakesAnEmptyCurlyPair)
{
    const struct {
        const char *before;
        const char *after;
    } cases[] = {
        {"“‸”", "‸"},
        {"\"‸\"", "‸"},
        {"“‸x”", "nil"},
        {"”‸“", "nil"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        const MarkedText before = MarkedText::parse(QString::fromUtf8(c.before));
        EXPECT_EQ(MarkedText::applied(before.text, SmartQuotePairing::backspace(before.text, before.selection)), QString::fromUtf8(c.after));
    }
}
