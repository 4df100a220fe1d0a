// Our render engine: renders the groups of one of our timelines over the render range, into a DirectShow
// graph of one source filter per group (its output pin delivers the composed RGB32 frames or the mixed PCM
// sound) for preview and for the system's file writing, or straight into an AVI file where the system's file
// writer cannot run.
#pragma once

#include "edit/engine/EngineObjects.h"
#include "edit/engine/MediaCache.h"
#include "edit/engine/TimelineRender.h"

#include <memory>
#include <vector>

class CEngineSourceFilter;

// What a group's source filter renders: the group, its output size and rate, the range.
struct CGroupRender {
    const CTimelineNode* group = nullptr;
    bool video = true;
    int32_t width = 320, height = 240;
    double fps = 15.0;
    int sampleRate = 44100;
    int channels = 2;
    double start = 0.0, stop = 0.0;
    std::shared_ptr<CMediaCache> media;
    IUnknown* keepAlive = nullptr;  // the timeline, held while a filter renders from its nodes
};

class CRenderEngine : public CEngineObject, public IRenderEngine {
public:
    CRenderEngine() = default;
    ~CRenderEngine() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE SetTimelineObject(IAMTimeline* timeline) override;
    HRESULT STDMETHODCALLTYPE GetTimelineObject(IAMTimeline** timeline) override;
    HRESULT STDMETHODCALLTYPE GetFilterGraph(IGraphBuilder** graph) override;
    HRESULT STDMETHODCALLTYPE SetFilterGraph(IGraphBuilder* graph) override;
    HRESULT STDMETHODCALLTYPE SetInterestRange(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE SetInterestRange2(REFTIME start, REFTIME stop) override;
    HRESULT STDMETHODCALLTYPE SetRenderRange(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE SetRenderRange2(REFTIME start, REFTIME stop) override;
    HRESULT STDMETHODCALLTYPE GetGroupOutputPin(long group, IPin** pin) override;
    HRESULT STDMETHODCALLTYPE ScrapIt() override;
    HRESULT STDMETHODCALLTYPE RenderOutputPins() override;
    HRESULT STDMETHODCALLTYPE GetVendorString(BSTR* vendor) override;
    HRESULT STDMETHODCALLTYPE ConnectFrontEnd() override;
    HRESULT STDMETHODCALLTYPE SetSourceConnectCallback(IUnknown* callback, LONG_PTR applicationData) override;
    HRESULT STDMETHODCALLTYPE SetDynamicReconnectLevel(long level) override;
    HRESULT STDMETHODCALLTYPE DoSmartRecompression() override;
    HRESULT STDMETHODCALLTYPE UseInSmartRecompressionGraph() override;
    HRESULT STDMETHODCALLTYPE SetSourceNameValidation(BSTR filterString, IMediaLocator* locator, LONG flags) override;
    HRESULT STDMETHODCALLTYPE Commit() override;
    HRESULT STDMETHODCALLTYPE Decommit() override;
    HRESULT STDMETHODCALLTYPE GetCaps(long index, long* value) override;

    // The still frame of the preview's first video group at `position` seconds from the render range's start
    // (see CEngineSourceFilter::ComposeStill). E_UNEXPECTED before the front end is connected.
    HRESULT ComposeStill(double position, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);
    // Renders the timeline's render range into an AVI file (see RenderTimelineToAvi).
    HRESULT RenderToFile(const std::wstring& path, bool motionJpeg, std::string& error);

private:
    // The render of each group of the timeline as it stands now.
    std::vector<CGroupRender> Plan();

    std::atomic<ULONG> m_refs{1};
    CEngineTimeline* m_timeline = nullptr;
    IGraphBuilder* m_graph = nullptr;
    std::vector<CEngineSourceFilter*> m_filters;  // one reference each, in group order
    double m_start = 0.0, m_stop = -1.0;           // stop < start: the whole timeline
};
