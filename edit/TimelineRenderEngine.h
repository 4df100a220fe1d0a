// Owning wrappers over the editing services' render engine and media
// detector. The render engine builds the graph that plays or writes a
// timeline; the media detector measures a file's streams.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "edit/engine/EditingServices.h"

class CTimeline;

class CTimelineRenderEngine {
public:
    CTimelineRenderEngine() = default;
    ~CTimelineRenderEngine() { Release(); }
    CTimelineRenderEngine(const CTimelineRenderEngine&) = delete;
    CTimelineRenderEngine& operator=(const CTimelineRenderEngine&) = delete;

    // Made to suit the timeline: the system's engine for the system's
    // timeline, our engine's for ours.
    bool Create(CTimeline& timeline);
    void Release();
    bool SetTimelineObject(CTimeline& timeline);
    bool ConnectFrontEnd();
    bool RenderOutputPins();
    // The output pin of the group (one more reference, the caller's).
    bool GetGroupOutputPin(long group, IPin** pin);
    bool ScrapIt();
    // The engine's filter graph (one more reference, the caller's).
    bool GetFilterGraph(IGraphBuilder** graph);
    bool SetRenderRange(double start, double stop);
    // Our engine only: renders the render range straight into an AVI file
    // (where the system's file writer cannot run the graph). True when the
    // file was written whole.
    bool RenderToFileDirectly(const char* path, bool motionJpeg);
    bool Run();
    bool Pause();
    bool Stop();
    // Shows the frame at the current position of a graph that is not
    // playing: pauses it until the renderer holds that frame (at most
    // timeoutMs), then stops it again.
    bool ShowStillFrame(long timeoutMs);
    // Our engine only: the frame the preview shows from `position` seconds
    // of the graph's media time on, composed without running the graph
    // (top-down rows of 0x00RRGGBB). False for the system's engine.
    bool ComposePreviewFrame(double position, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);
    // Waits for the graph's completion; true when it completed.
    bool WaitForCompletion(long timeoutMs, long* eventCode = nullptr);
    bool IsRunning();

    IRenderEngine* Get() const { return m_p; }

private:
    IRenderEngine* m_p = nullptr;
};

class CMediaDet {
public:
    CMediaDet() = default;
    ~CMediaDet() { Release(); }
    CMediaDet(const CMediaDet&) = delete;
    CMediaDet& operator=(const CMediaDet&) = delete;

    bool Create();
    void Release();
    bool SetFilename(const char* path);
    // The current stream's length in seconds.
    bool GetStreamLength(double& seconds);
    bool GetOutputStreams(long& count);

private:
    IMediaDet* m_p = nullptr;
};
