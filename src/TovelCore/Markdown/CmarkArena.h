#pragma once

#include <cstddef>
#include <vector>

struct cmark_mem;
struct _cmark_llist;

// The memory of one cmark-gfm parse. cmark-gfm allocates every node, string buffer and inline
// separately and frees its document node by node; a parse whose result is copied into our own
// tree and then thrown away needs neither. Small blocks are cut from slabs one after another; a
// freed one of up to 256 bytes is handed out again for the next block of its size, and the block
// cut last goes back to its slab (or grows where it stands, as a buffer being filled with nothing
// cut after it grows). Large blocks get their own allocation, freed when cmark-gfm frees them, so
// that a huge note's growing line buffers do not pile up. Everything goes when the arena does.
//
// cmark-gfm's allocator callbacks carry no context, so they reach the arena in use on the calling
// thread: an arena serves cmark-gfm only between the making and the end of a `Scope` on the
// thread that parses. Arenas share nothing, so parses on other threads go on undisturbed.
class CmarkArena
{
public:
    CmarkArena() = default;
    ~CmarkArena();
    CmarkArena(const CmarkArena &) = delete;
    CmarkArena &operator=(const CmarkArena &) = delete;

    // Makes `arena` the one cmark_memory() allocates from on this thread while the scope lasts.
    class Scope
    {
    public:
        explicit Scope(CmarkArena &arena);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        CmarkArena *previous;
    };

    // The allocator to give cmark-gfm (cmark_parser_new_with_mem): it allocates from the arena of
    // the innermost Scope on the calling thread. Nothing may be allocated, grown or freed through
    // it outside a Scope, nor anything the arena gave out used after the arena is gone.
    static cmark_mem *cmarkMemory();

    void *allocate(std::size_t size, bool zeroed);
    void *reallocate(void *block, std::size_t size);
    void release(void *block);

    // cmark-gfm's `cmark_llist_append` for lists allocated from this arena, without walking the
    // list from its head when the list is the one appended to last.
    _cmark_llist *appendToList(_cmark_llist *head, void *data);

    // Bytes held from the system right now: slabs and large blocks.
    std::size_t heldBytes() const { return held; }

private:
    struct Slab {
        char *start;
        std::size_t size;
    };

    inline void *allocateSmall(std::size_t size);
    void *allocateLarge(std::size_t size);
    void *reallocateLarge(void *block, std::size_t size);
    void startSlab(std::size_t atLeast);

    std::vector<Slab> slabs;
    std::vector<void *> largeBlocks; // a freed one leaves a null behind, so that indexes stay put
    char *top = nullptr;             // where the next small block's header goes
    char *end = nullptr;             // the end of the current slab
    char *lastBlock = nullptr;       // the small block cut last, while nothing was cut after it
    std::size_t held = 0;
    // Freed small blocks by capacity (in steps of 8 bytes), each holding the next one's address.
    static constexpr std::size_t largestReused = 256;
    void *freedBlocks[largestReused / 8 + 1] = {};
    // The list appended to last and its last node. Every list starts with an append to no list,
    // which takes this over, so a list found here is never one that was freed before.
    _cmark_llist *listHead = nullptr;
    _cmark_llist *listTail = nullptr;
};
