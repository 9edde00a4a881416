// A storage's run list keeps its spare slots where it was last changed, and the runs after them
// counted from a base that each edit moves. The runs that come out of styling must be those that
// closing the list up after every single change gives.
#include "TestHighlightHost.h"

#include "RealPages.h"
#include "TovelText/TextStorage.h"

#include <gtest/gtest.h>

namespace {

// A storage that closes its run list up after every change: each change then inserts into and
// removes from one plain list, run by run.
class RunByRunStorage : public TextStorage {
public:
    using TextStorage::TextStorage;

protected:
    void edited(int mask, TextRange newRange, qsizetype changeInLength) override
    {
        TextStorage::edited(mask, newRange, changeInLength);
        closeRunGap();
    }
};

} // namespace

TEST(HeldRunStyling, RealPagesStyleToTheRunsOfChangingRunByRun)
{
    const TestHighlightHost host;
    for (const QString &page : {VaultGenerator::realSizePage(40 * 1024), VaultGenerator::joinedRealPages(120 * 1024)}) {
        TextStorage held(page);
        RunByRunStorage runByRun(page);
        host.restyle(held);
        host.restyle(runByRun);
        ASSERT_GT(held.runs().size(), 1000) << "the page is hardly styled";
        ASSERT_TRUE(held.runs() == runByRun.runs());

        // A restyle of one stretch in the middle, after an edit there.
        const qsizetype middle = page.indexOf(QStringLiteral("\n\n"), page.size() / 2) + 2;
        for (TextStorage *storage : {&held, static_cast<TextStorage *>(&runByRun)})
            storage->replaceCharacters({middle, 0}, QStringLiteral("## A new heading with [[a link]]\n\n"));
        host.restyle(held, TextRange{middle, 40});
        host.restyle(runByRun, TextRange{middle, 40});
        ASSERT_TRUE(held.runs() == runByRun.runs());
        EXPECT_EQ(held.string(), runByRun.string());
    }
}
