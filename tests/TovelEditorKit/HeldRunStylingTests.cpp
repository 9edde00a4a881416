// Styling a long note in one editing batch lets the storage's run list keep its gap where the last
// change left it. The runs that come out must be those that closing the list after every single
// change gives.
#include "TestHighlightHost.h"

#include "RealPages.h"
#include "TovelText/TextStorage.h"

#include <gtest/gtest.h>

namespace {

// A storage that closes its run list after every change, also inside a batch: each change then
// inserts into and removes from one plain list, run by run.
class RunByRunStorage : public TextStorage {
public:
    using TextStorage::TextStorage;

protected:
    void edited(int mask, TextRange newRange, qsizetype changeInLength) override
    {
        TextStorage::edited(mask, newRange, changeInLength);
        holdRunGap(false);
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
