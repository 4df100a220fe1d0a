// The media of a render, each file opened once and kept open for the render's length.
#pragma once

#include "edit/engine/FrameComposer.h"
#include "edit/engine/MediaReader.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class CMediaCache : public IMediaProvider {
public:
    bool VideoFrame(const std::wstring& media, double mediaTime, const CVideoFrameRef& target) override;
    bool AudioSamples(const std::wstring& media, double mediaTime, int rate, int channels, size_t count,
                      int16_t* out) override;
    // The reader of a file, or null when it does not open.
    CMediaReader* Reader(const std::wstring& media);

private:
    CMediaReader* Find(const std::wstring& media);

    std::mutex m_lock;  // the preview's video and sound threads share one cache
    std::map<std::wstring, std::unique_ptr<CMediaReader>> m_readers;
};
