// A frame of BGRA pixels that the composer or an effect works in for one
// frame. Its bytes come from a pool kept between frames and go back to it:
// allocating (and the system zeroing) a fresh megabyte for every layer and
// every in-place effect of every frame took most of a render's time (under
// Wine each such block is new virtual memory). One pool for all threads,
// under a lock: a thread_local pool is destroyed at thread exit, which
// MinGW's emulated thread-local storage does after freeing that storage on
// threads the C runtime starts (a double free that brought the program down).
#pragma once

#include <cstdint>
#include <vector>

#include "edit/effects/VideoEffects.h"

class CFrameBuffer {
public:
    CFrameBuffer() = default;
    CFrameBuffer(int32_t width, int32_t height) { Resize(width, height); }
    ~CFrameBuffer();
    CFrameBuffer(const CFrameBuffer&) = delete;
    CFrameBuffer& operator=(const CFrameBuffer&) = delete;

    // Makes it width x height, rows packed; the pixels are whatever the bytes
    // held before, for the caller to fill.
    void Resize(int32_t width, int32_t height);

    CVideoFrameRef ref{};

private:
    std::vector<uint8_t> m_bits;
};
