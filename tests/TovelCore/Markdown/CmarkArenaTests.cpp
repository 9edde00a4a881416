#include "TovelCore/Markdown/CmarkArena.h"

#include <cmark-gfm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// Fills `size` bytes with a pattern that tells every byte's offset apart (mod 251).
void fill(void *block, std::size_t from, std::size_t size)
{
    auto *bytes = static_cast<unsigned char *>(block);
    for (std::size_t i = from; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i % 251);
}

bool holdsPattern(const void *block, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(block);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<unsigned char>(i % 251))
            return false;
    }
    return true;
}

bool allZero(const void *block, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(block);
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

} // namespace

// A buffer grows in place while it is the block cut last, moves once something was cut after it,
// crosses from the slabs to a block of its own, and grows further there: its bytes survive every step.
TEST(CmarkArena, GrowingBlocksKeepTheirContents)
{
    struct Step {
        std::size_t size;
        bool cutSomethingFirst; // another block is cut before the growth, so it cannot be in place
    } steps[] = {{24, false}, {100, false}, {4000, true}, {4100, false}, {20000, true},
                 {40000, false}, {300000, true}, {2000000, false}};
    CmarkArena arena;
    std::size_t size = 10;
    void *block = arena.allocate(size, false);
    fill(block, 0, size);
    for (const Step &step : steps) {
        if (step.cutSomethingFirst)
            fill(arena.allocate(step.size / 2, false), 0, step.size / 2);
        block = arena.reallocate(block, step.size);
        ASSERT_TRUE(holdsPattern(block, size)) << "growing to " << step.size;
        fill(block, size, step.size);
        size = step.size;
    }
    // Shrinking keeps the block where it is.
    EXPECT_EQ(arena.reallocate(block, 16), block);
    EXPECT_TRUE(holdsPattern(block, 16));
}

// What is handed out cleared is cleared even where a freed block's bytes lay before, and a block
// given back and cut again does not overlap the blocks around it.
TEST(CmarkArena, ClearedBlocksAreClearAndBlocksNeverOverlap)
{
    CmarkArena arena;
    for (std::size_t size : {std::size_t(48), std::size_t(5000), std::size_t(100000)}) {
        void *dirty = arena.allocate(size, false);
        std::memset(dirty, 0xAB, size);
        arena.release(dirty);
        EXPECT_TRUE(allZero(arena.allocate(size, true), size)) << size;
    }
    // Also the bytes a block took as it grew where it stood.
    void *grown = arena.reallocate(arena.allocate(16, false), 2000);
    std::memset(grown, 0xCD, 2000);
    arena.release(grown);
    EXPECT_TRUE(allZero(arena.allocate(2000, true), 2000));

    std::vector<std::tuple<unsigned char *, std::size_t, unsigned char>> blocks;
    for (std::size_t i = 0; i < 400; ++i) {
        const std::size_t size = 1 + (i * 37) % 3000;
        auto *block = static_cast<unsigned char *>(arena.allocate(size, false));
        std::memset(block, int(i % 256), size);
        blocks.emplace_back(block, size, static_cast<unsigned char>(i % 256));
        if (i % 3 == 0) { // the block cut last, given back: its room goes to the next one
            arena.release(block);
            blocks.pop_back();
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, size, value] = blocks[i];
        const unsigned char written = value;
        EXPECT_TRUE(std::all_of(block, block + size, [written](unsigned char b) { return b == written; }))
            << "block " << i << " was written over";
    }
}

// A freed small block that is not the last one cut waits for the next block of its size, cleared
// when asked; a block of another size does not take it.
TEST(CmarkArena, FreedSmallBlocksAreHandedOutAgainForTheirSize)
{
    CmarkArena arena;
    void *first = arena.allocate(40, false);
    void *second = arena.allocate(40, false);
    std::memset(first, 0xEE, 40);
    arena.release(first);
    void *other = arena.allocate(100, false);
    EXPECT_NE(other, first);
    void *again = arena.allocate(36, true); // rounds up to the same capacity
    EXPECT_EQ(again, first);
    EXPECT_TRUE(allZero(again, 36));
    EXPECT_NE(arena.allocate(40, false), first);
    arena.release(second);
    arena.release(other);
}

// Large blocks are given back to the system as soon as they are freed, so that a huge note's
// buffers that grew and were dropped do not all stay held until the parse ends.
TEST(CmarkArena, FreedLargeBlocksAreGivenBack)
{
    CmarkArena arena;
    void *small = arena.allocate(100, false);
    const std::size_t withSmall = arena.heldBytes();
    void *large = arena.allocate(8 << 20, true);
    large = arena.reallocate(large, 16 << 20);
    EXPECT_GE(arena.heldBytes(), withSmall + (16 << 20));
    arena.release(large);
    EXPECT_EQ(arena.heldBytes(), withSmall);
    arena.release(small);
}

// cmark-gfm's callbacks reach the arena of the innermost scope on the calling thread.
TEST(CmarkArena, CmarkAllocatesFromTheInnermostScope)
{
    CmarkArena outer, inner;
    cmark_mem *mem = CmarkArena::cmarkMemory();
    const CmarkArena::Scope outerScope(outer);
    mem->calloc(1, 64 * 1024);
    const std::size_t outerHeld = outer.heldBytes();
    EXPECT_GE(outerHeld, std::size_t(64 * 1024));
    {
        const CmarkArena::Scope innerScope(inner);
        void *block = mem->realloc(nullptr, 64 * 1024);
        EXPECT_GE(inner.heldBytes(), std::size_t(64 * 1024));
        mem->free(block);
        EXPECT_EQ(inner.heldBytes(), std::size_t(0));
    }
    EXPECT_EQ(outer.heldBytes(), outerHeld);
    mem->calloc(1, 64 * 1024);
    EXPECT_GT(outer.heldBytes(), outerHeld);
}

// Lists appended to in turn, started anew at a freed list's place, and lists outside any arena:
// every list keeps its items in the order they were appended.
TEST(CmarkArena, ListsKeepTheirOrderWhicheverListWasAppendedToLast)
{
    CmarkArena arena;
    const CmarkArena::Scope scope(arena);
    int items[8] = {};
    const auto contents = [&](cmark_llist *list) {
        std::vector<int> seen;
        for (; list; list = list->next)
            seen.push_back(int(static_cast<int *>(list->data) - items));
        return seen;
    };
    for (cmark_mem *mem : {CmarkArena::cmarkMemory(), cmark_get_default_mem_allocator()}) {
        cmark_llist *first = cmark_llist_append(mem, nullptr, &items[0]);
        first = cmark_llist_append(mem, first, &items[1]);
        cmark_llist *second = cmark_llist_append(mem, nullptr, &items[2]);
        first = cmark_llist_append(mem, first, &items[3]);
        second = cmark_llist_append(mem, second, &items[4]);
        second = cmark_llist_append(mem, second, &items[5]);
        first = cmark_llist_append(mem, first, &items[6]);
        EXPECT_EQ(contents(first), (std::vector<int>{0, 1, 3, 6}));
        EXPECT_EQ(contents(second), (std::vector<int>{2, 4, 5}));

        cmark_llist_free(mem, second);
        cmark_llist *third = cmark_llist_append(mem, nullptr, &items[7]);
        third = cmark_llist_append(mem, third, &items[1]);
        first = cmark_llist_append(mem, first, &items[2]);
        EXPECT_EQ(contents(third), (std::vector<int>{7, 1}));
        EXPECT_EQ(contents(first), (std::vector<int>{0, 1, 3, 6, 2}));
        cmark_llist_free(mem, first);
        cmark_llist_free(mem, third);
    }
}
