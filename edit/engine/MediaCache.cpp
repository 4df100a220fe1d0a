/*
 * Serves pictures and sound to the composer from readers kept by path. Each entry point takes the
 * lock and then goes through one shared lookup, which opens a file on its first use.
 */
#include "edit/engine/MediaCache.h"

CMediaReader* CMediaCache::Reader(const std::wstring& media)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return Find(media);
}

// The caller must hold m_lock; the mutex is not recursive, so this must not take it again.
CMediaReader* CMediaCache::Find(const std::wstring& media)
{
    auto found = m_readers.find(media);
    if (found != m_readers.end())
        return found->second.get();
    std::unique_ptr<CMediaReader> reader(new CMediaReader);
    if (!reader->Open(media))
        reader.reset();  // remembered as missing: not tried again for every frame
    // Entries are never removed, so the pointer lives as long as the cache.
    return (m_readers[media] = std::move(reader)).get();
}

bool CMediaCache::VideoFrame(const std::wstring& media, double mediaTime, const CVideoFrameRef& target)
{
    std::lock_guard<std::mutex> hold(m_lock);
    CMediaReader* reader = Find(media);
    return reader && reader->HasVideo() && reader->Frame(mediaTime, target);
}

bool CMediaCache::AudioSamples(const std::wstring& media, double mediaTime, int rate, int channels, size_t count,
                               int16_t* out)
{
    std::lock_guard<std::mutex> hold(m_lock);
    CMediaReader* reader = Find(media);
    return reader && reader->HasAudio() && reader->Audio(mediaTime, rate, channels, count, out);
}
