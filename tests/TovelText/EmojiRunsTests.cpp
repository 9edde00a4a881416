#include "TovelText/EmojiRuns.h"

#include <gtest/gtest.h>

TEST(EmojiRuns, FindsEachPictureWithWhatJoinsIt)
{
    using Runs = std::vector<EmojiRuns::Run>;
    const std::pair<QString, Runs> cases[] = {
        {QStringLiteral("plain prose, “quoted” — and so on…"), {}},
        {QStringLiteral("a 😀 b"), {{2, 4}}},
        {QStringLiteral("⌚☕"), {{0, 2}}},                             // default-emoji characters of the first plane
        {QStringLiteral("❤ and ❤️"), {{6, 8}}},                       // a heart is text unless asked for as emoji
        {QStringLiteral("☕︎"), {}},                                   // asked for as text
        {QStringLiteral("👍🏽!"), {{0, 4}}},                             // with its skin tone
        {QStringLiteral("👩‍💻 at work"), {{0, 5}}},                      // joined into one picture
        {QStringLiteral("🇫🇷🇩🇪"), {{0, 8}}},                            // two flags, side by side
        {QStringLiteral("1️⃣ 2 #"), {{0, 3}}},                          // a keycap; plain digits are text
        {QStringLiteral("🏴󠁧󠁢󠁳󠁣󠁴󠁿"), {{0, 14}}},  // a flag of tags
        {QStringLiteral("→ ™ ©"), {}},
    };
    for (const auto &[text, runs] : cases)
        EXPECT_EQ(EmojiRuns::find(text), runs) << qPrintable(text);
}
