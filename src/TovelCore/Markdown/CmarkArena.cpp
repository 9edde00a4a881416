#include "TovelCore/Markdown/CmarkArena.h"

#include <cmark-gfm.h>

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

// Every block is preceded by its capacity; a large block also by its index in largeBlocks. Blocks
// are kept 8-byte aligned, enough for anything cmark-gfm stores (pointers, ints, sizes).
constexpr std::size_t alignment = 8;
constexpr std::size_t smallHeader = sizeof(std::size_t);
constexpr std::size_t largeHeader = 2 * sizeof(std::size_t);
// A block of this size or more is large. A small block never grows to it in place, so the
// capacity alone tells the two apart.
constexpr std::size_t largeSize = 32 * 1024;
// Slabs start small, since most notes are, and double up to a size that keeps the calls to
// malloc few on a long note without holding much unused at its end.
constexpr std::size_t firstSlabSize = 16 * 1024;
constexpr std::size_t largestSlabSize = 512 * 1024;

thread_local CmarkArena *currentArena = nullptr;

std::size_t roundedUp(std::size_t size)
{
    return (std::max<std::size_t>(size, 1) + alignment - 1) & ~(alignment - 1);
}

std::size_t &capacityOf(void *block)
{
    return *reinterpret_cast<std::size_t *>(static_cast<char *>(block) - smallHeader);
}

std::size_t &largeIndexOf(void *block)
{
    return *reinterpret_cast<std::size_t *>(static_cast<char *>(block) - largeHeader);
}

[[noreturn]] void outOfMemory()
{
    // What cmark-gfm's own allocator does when the system refuses memory.
    qFatal("Markdown parse: out of memory");
}

CmarkArena &arenaInUse()
{
    if (!currentArena)
        qFatal("Markdown parse: cmark-gfm allocated outside an arena's scope");
    return *currentArena;
}

void *arenaCalloc(std::size_t count, std::size_t size)
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
        outOfMemory();
    return arenaInUse().allocate(bytes, true);
}

void *arenaRealloc(void *block, std::size_t size)
{
    return arenaInUse().reallocate(block, size);
}

void arenaFree(void *block)
{
    if (block)
        arenaInUse().release(block);
}

cmark_mem arenaMemory{arenaCalloc, arenaRealloc, arenaFree};

} // namespace

CmarkArena::~CmarkArena()
{
    for (void *block : largeBlocks)
        std::free(block);
    for (const Slab &slab : slabs)
        std::free(slab.start);
}

CmarkArena::Scope::Scope(CmarkArena &arena) : previous(currentArena)
{
    currentArena = &arena;
}

CmarkArena::Scope::~Scope()
{
    currentArena = previous;
}

cmark_mem *CmarkArena::cmarkMemory()
{
    return &arenaMemory;
}

void *CmarkArena::allocateSmall(std::size_t size)
{
    const std::size_t capacity = roundedUp(size);
    if (capacity <= largestReused) {
        void *&freed = freedBlocks[capacity / alignment];
        if (freed) {
            void *block = freed;
            std::memcpy(&freed, block, sizeof(void *));
            return block;
        }
    }
    if (std::size_t(end - top) < smallHeader + capacity) [[unlikely]]
        startSlab(smallHeader + capacity);
    char *block = top + smallHeader;
    capacityOf(block) = capacity;
    top = block + capacity;
    lastBlock = block;
    return block;
}

void *CmarkArena::allocate(std::size_t size, bool zeroed)
{
    void *block = size < largeSize ? allocateSmall(size) : allocateLarge(size);
    if (zeroed)
        std::memset(block, 0, size);
    return block;
}

void CmarkArena::startSlab(std::size_t atLeast)
{
    std::size_t size = slabs.empty() ? firstSlabSize : std::min(slabs.back().size * 2, largestSlabSize);
    size = std::max(size, atLeast);
    char *start = static_cast<char *>(std::malloc(size));
    if (!start)
        outOfMemory();
    slabs.push_back({start, size});
    held += size;
    top = start;
    end = start + size;
    lastBlock = nullptr;
}

void *CmarkArena::allocateLarge(std::size_t size)
{
    char *start = static_cast<char *>(std::malloc(largeHeader + size));
    if (!start)
        outOfMemory();
    void *block = start + largeHeader;
    largeIndexOf(block) = largeBlocks.size();
    capacityOf(block) = size;
    largeBlocks.push_back(start);
    held += size;
    return block;
}

void *CmarkArena::reallocate(void *block, std::size_t size)
{
    if (!block)
        return allocate(size, false);
    const std::size_t capacity = capacityOf(block);
    if (capacity >= largeSize)
        return reallocateLarge(block, size);
    if (size <= capacity)
        return block;
    // A growing buffer cut last grows where it stands, as long as it stays small and the slab
    // has room.
    if (block == lastBlock && size < largeSize) {
        const std::size_t grown = roundedUp(size);
        if (std::size_t(end - static_cast<char *>(block)) >= grown) {
            capacityOf(block) = grown;
            top = static_cast<char *>(block) + grown;
            return block;
        }
    }
    void *moved = allocate(size, false);
    std::memcpy(moved, block, capacity);
    return moved;
}

void *CmarkArena::reallocateLarge(void *block, std::size_t size)
{
    const std::size_t capacity = capacityOf(block);
    if (size <= capacity)
        return block;
    const std::size_t index = largeIndexOf(block);
    char *start = static_cast<char *>(std::realloc(largeBlocks[index], largeHeader + size));
    if (!start)
        outOfMemory();
    largeBlocks[index] = start;
    void *moved = start + largeHeader;
    capacityOf(moved) = size;
    held += size - capacity;
    return moved;
}

void CmarkArena::release(void *block)
{
    const std::size_t capacity = capacityOf(block);
    if (capacity >= largeSize) {
        const std::size_t index = largeIndexOf(block);
        std::free(largeBlocks[index]);
        largeBlocks[index] = nullptr;
        held -= capacity;
        return;
    }
    // The block cut last is given back to the slab: the next one takes its place. A smaller one
    // waits for the next block of its size, so that the inline parser's short-lived delimiters,
    // brackets and buffers keep reusing the same few cache lines.
    if (block == lastBlock) {
        top = static_cast<char *>(block) - smallHeader;
        lastBlock = nullptr;
    } else if (capacity <= largestReused) {
        void *&freed = freedBlocks[capacity / alignment];
        std::memcpy(block, &freed, sizeof(void *));
        freed = block;
    }
}

cmark_llist *CmarkArena::appendToList(cmark_llist *head, void *data)
{
    auto *node = static_cast<cmark_llist *>(allocate(sizeof(cmark_llist), true));
    node->data = data;
    if (!head) {
        listHead = listTail = node;
        return node;
    }
    // Nodes are only ever added at the end, so the last node known is still in the list, and the
    // walk from it stays short even if a node was added some other way.
    cmark_llist *tail = head == listHead ? listTail : head;
    while (tail->next)
        tail = tail->next;
    tail->next = node;
    listHead = head;
    listTail = node;
    return head;
}

// cmark-gfm's table extension adds each cell of a row with `cmark_llist_append`, which walks the
// row's list from its first cell: a row of n cells costs n²/2 steps, minutes for a table some tens
// of thousands of columns wide. The libraries call the function through the symbol table, so this
// definition takes the place of the library's own: lists of our parses' arenas append in constant
// time, and any other list goes to the library's function.
extern "C" cmark_llist *cmark_llist_append(cmark_mem *mem, cmark_llist *head, void *data)
{
    if (mem == &arenaMemory)
        return arenaInUse().appendToList(head, data);
    using Append = cmark_llist *(*)(cmark_mem *, cmark_llist *, void *);
    static const auto libraryAppend = reinterpret_cast<Append>(dlsym(RTLD_NEXT, "cmark_llist_append"));
    if (!libraryAppend) // only cmark-gfm calls this, so its library is loaded
        qFatal("Markdown parse: cmark-gfm's cmark_llist_append not found");
    return libraryAppend(mem, head, data);
}
