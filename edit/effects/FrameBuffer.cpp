/*
 * Recycles pixel storage: a destroyed buffer hands its bytes to a shared spare list, and an empty
 * buffer being sized takes the one returned last.
 */
#include "edit/effects/FrameBuffer.h"

#include <mutex>

namespace {
std::mutex g_spareLock;
std::vector<std::vector<uint8_t>>& SpareBuffers()
{
    static auto* const spares = new std::vector<std::vector<uint8_t>>;  // never destroyed
    return *spares;
}
const size_t kMostSpareBuffers = 16;
}  // namespace

CFrameBuffer::~CFrameBuffer()
{
    if (m_bits.empty())
        return;
    std::lock_guard<std::mutex> guard(g_spareLock);
    std::vector<std::vector<uint8_t>>& spares = SpareBuffers();
    // With 16 spares already held, the bytes are freed with the object instead.
    if (spares.size() < kMostSpareBuffers)
        spares.push_back(std::move(m_bits));
}

void CFrameBuffer::Resize(int32_t width, int32_t height)
{
    if (m_bits.empty()) {
        std::lock_guard<std::mutex> guard(g_spareLock);
        std::vector<std::vector<uint8_t>>& spares = SpareBuffers();
        if (!spares.empty()) {
            m_bits.swap(spares.back());
            spares.pop_back();
        }
    }
    m_bits.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Set after the resize, which may move the bytes; earlier copies of ref are then stale.
    ref = {m_bits.data(), width, height, width * 4};
}
