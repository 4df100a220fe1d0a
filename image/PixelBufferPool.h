// The pixel memory of large pictures, kept for the next picture: a person
// paging through an album decodes photo after photo of the same size, and a
// fresh block of tens of megabytes costs a page fault per 4 KB when the
// decoder first writes it (under Wine even more than natively). A few
// recently freed blocks are kept and handed out again, zeroed. Medium blocks
// (a thumbnail, a scaled check of a downloaded photo) have a shelf of their
// own: under Wine each is mapped and unmapped by the system at every picture,
// and the download's workers make one per photo each; small blocks go
// straight to the C library.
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
    static const size_t kMinPooledBytes = size_t(64) << 10;
    // Blocks from here on are large; at most this many blocks and bytes of
    // them are kept.
    static const size_t kMinLargeBytes = size_t(1) << 20;
    static const size_t kMaxKeptBlocks = 3;
    static const size_t kMaxKeptBytes = size_t(256) << 20;
    // Medium blocks kept: enough for every worker of a download.
    static const size_t kMaxKeptMediumBlocks = 16;
};
