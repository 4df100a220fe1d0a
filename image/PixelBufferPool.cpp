#include "image/PixelBufferPool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Blocks kept for reuse, the most recent last.
struct Shelf {
    std::vector<std::pair<void*, size_t>> kept;
    size_t bytes = 0;
};

struct Pool {
    std::mutex lock;
    // Blocks handed out by Acquire, with their sizes.
    std::unordered_map<void*, size_t> lent;
    Shelf medium;
    Shelf large;

    Shelf& ShelfFor(size_t bytes) { return bytes < CPixelBufferPool::kMinLargeBytes ? medium : large; }
};

Pool& ThePool()
{
    // Never destroyed: pictures freed by static objects at exit still find it.
    static Pool* pool = new Pool;
    return *pool;
}

// True when the system is short of memory: kept blocks would push others
// to the page file.
bool MemoryIsShort()
{
#ifdef _WIN32
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) && status.dwMemoryLoad >= 85;
#else
    return false;
#endif
}

}  // namespace

void* CPixelBufferPool::Acquire(size_t bytes)
{
    if (bytes < kMinPooledBytes)
        return calloc(1, bytes);
    Pool& pool = ThePool();
    void* block = nullptr;
    size_t size = 0;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        Shelf& shelf = pool.ShelfFor(bytes);
        // The most recent block that fits without wasting more than half.
        for (size_t i = shelf.kept.size(); i-- > 0;) {
            if (shelf.kept[i].second >= bytes && shelf.kept[i].second / 2 <= bytes) {
                block = shelf.kept[i].first;
                size = shelf.kept[i].second;
                shelf.bytes -= size;
                shelf.kept.erase(shelf.kept.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    if (block) {
        // Zeroed as a fresh block is: row padding and the rows a truncated
        // file leaves undecoded must not show the previous picture.
        memset(block, 0, bytes);
    } else {
        size = bytes;
        block = calloc(1, bytes);
        if (!block) {
            // The kept blocks may be what is missing.
            Trim();
            block = calloc(1, bytes);
        }
        if (!block)
            return nullptr;
    }
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.lent[block] = size;
    return block;
}

void CPixelBufferPool::Release(void* block)
{
    if (!block)
        return;
    Pool& pool = ThePool();
    std::vector<void*> freed;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        auto lent = pool.lent.find(block);
        if (lent == pool.lent.end()) {
            freed.push_back(block);
        } else {
            const size_t size = lent->second;
            pool.lent.erase(lent);
            if (size > kMaxKeptBytes || MemoryIsShort()) {
                freed.push_back(block);
            } else {
                Shelf& shelf = pool.ShelfFor(size);
                const size_t maxBlocks = &shelf == &pool.large ? kMaxKeptBlocks : kMaxKeptMediumBlocks;
                shelf.kept.emplace_back(block, size);
                shelf.bytes += size;
                // The oldest go first.
                while (shelf.kept.size() > maxBlocks || shelf.bytes > kMaxKeptBytes) {
                    freed.push_back(shelf.kept.front().first);
                    shelf.bytes -= shelf.kept.front().second;
                    shelf.kept.erase(shelf.kept.begin());
                }
            }
        }
    }
    for (void* p : freed)
        free(p);
}

void CPixelBufferPool::Trim()
{
    Pool& pool = ThePool();
    std::vector<std::pair<void*, size_t>> kept;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        for (Shelf* shelf : {&pool.medium, &pool.large}) {
            kept.insert(kept.end(), shelf->kept.begin(), shelf->kept.end());
            shelf->kept.clear();
            shelf->bytes = 0;
        }
    }
    for (auto& block : kept)
        free(block.first);
}

size_t CPixelBufferPool::KeptBytes()
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.medium.bytes + pool.large.bytes;
}
