// The pixel memory of large pictures, kept for the next picture: a person
// paging through an album decodes photo after photo of the same size, and a
// fresh block of tens of megabytes costs a page fault per 4 KB when the
// decoder first writes it (under Wine even more than natively). A few
// recently freed blocks are kept and handed out again, zeroed; small
// blocks go straight to the C library.
#pragma once

#include <cstddef>

class CPixelBufferPool {
public:
    // A zeroed block of at least `bytes`, or null when out of memory.
    static void* Acquire(size_t bytes);
    // Gives a block back (one from Acquire, or any malloc block); null is
    // ignored. Kept for the next Acquire unless the pool is full or the
    // system is short of memory.
    static void Release(void* block);
    // Frees every kept block (memory pressure, the end of a slide show).
    static void Trim();
    // The bytes kept now, for the tests.
    static size_t KeptBytes();

    // Blocks below this go straight to the C library.
    static const size_t kMinPooledBytes = 1u << 20;
    // At most this many blocks and bytes are kept.
    static const size_t kMaxKeptBlocks = 3;
    static const size_t kMaxKeptBytes = size_t(256) << 20;
};
