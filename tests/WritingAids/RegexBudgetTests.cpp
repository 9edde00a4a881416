/*
 * Checks that a slow user expression cannot hold up a run: expressions get a limited time per run,
 * and the built-in checks still deliver their marks. The last test runs one const engine on
 * several threads and expects identical results.
 */
#include "EngineFixture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

using WritingAids::Engine;
using enum WritingAidCategory;

namespace {

Engine engineWith(const QStringList &sources)
{
    WritingAidsCustomPatterns patterns;
    patterns.regexSources = sources;
    return Engine(WritingAidsOptions({filler, passive, longSentence}, patterns, {}), smallLists());
}

// A sentence on which "(a+)+$" backtracks for far longer than any budget.
QString catastrophic()
{
    // The 40 letters can be split into groups in 2 to the power of 39 ways, and the exclamation
    // mark keeps the dollar sign from matching after any of them. The sentence also has 21 words,
    // a passive and a filler, so each built-in check has something to mark.
    return "It was finished very late by the twenty one people who stood there in a long row and waited all "
           + QString(40, 'a') + '!';
}

} // namespace

TEST(WritingAidsRegexBudgetTests, ARunawayExpressionStopsAtTheBudget)
{
    const Engine engine = engineWith({"(a+)+$"});
    const QString text = catastrophic();
    QElapsedTimer timer;
    timer.start();
    const WritingAids::Analysis analysis = engine.run(text, {});
    EXPECT_LT(timer.elapsed(), 250);
    QList<WritingAidCategory> categories;
    for (const WritingAidMark &mark : analysis.marks)
        categories.append(mark.category);
    EXPECT_EQ(categories, (QList<WritingAidCategory>{longSentence, passive, filler}));
}

TEST(WritingAidsRegexBudgetTests, ASpentBudgetEndsTheRunsExpressionsButNotTheNextRun)
{
    const Engine engine = engineWith({"(a+)+$", "\\bcat\\b"});
    const QString later = "The cat sat.";
    const QString text = catastrophic() + "\n\n" + later;
    // The slow expression uses up the time on the first paragraph, so cat gets no mark even in the
    // second, where it would match.
    for (const WritingAidMark &mark : engine.run(text, {}).marks)
        EXPECT_NE(mark.category, custom);
    EXPECT_EQ(seen(later, engine.run(later, {})), (QList<MarkSeen>{{"cat", custom}}));
}

TEST(WritingAidsRegexBudgetTests, ThreadsSharingOneEngineAgree)
{
    const auto tagger = std::make_shared<FakeAdverbTagger>(QSet<QString>{"quickly"});
    WritingAidsCustomPatterns patterns("zorp\n/\\bcats?\\b/\n-really");
    const Engine engine(WritingAidsOptions(WritingAidsOptions::all().categories, patterns, {}), smallLists(), tagger);
    QString text;
    for (int i = 0; i < 40; ++i)
        text += "The cat was quickly finished, very really. A zorp, I think, is a free gift the the cats utilize.\n\n";
    const WritingAids::Analysis alone = engine.run(text, {});
    ASSERT_GT(alone.marks.size(), 200);

    // The list gets its full size before any thread starts, so each thread writes to an element of
    // its own that does not move.
    QList<WritingAids::Analysis> results(4);
    std::vector<std::thread> threads;
    for (WritingAids::Analysis &result : results)
        threads.emplace_back([&] { result = engine.run(text, {}); });
    // All threads must finish before their results are read.
    for (std::thread &thread : threads)
        thread.join();
    for (const WritingAids::Analysis &result : results)
        EXPECT_EQ(result, alone);
}
