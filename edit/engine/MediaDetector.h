// Our media detector: the streams, lengths and frame rate of a clip, a picture or a sound file, and the
// pictures of a video stream as DIBs, for where the system's detector is missing or returns no bitmaps.
#pragma once

#include "edit/engine/EngineObjects.h"
#include "edit/engine/MediaReader.h"

class CMediaDetector : public CEngineObject, public IMediaDet {
public:
    CMediaDetector() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE get_Filter(IUnknown** filter) override;
    HRESULT STDMETHODCALLTYPE put_Filter(IUnknown* filter) override;
    HRESULT STDMETHODCALLTYPE get_OutputStreams(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_CurrentStream(LONG* stream) override;
    HRESULT STDMETHODCALLTYPE put_CurrentStream(LONG stream) override;
    HRESULT STDMETHODCALLTYPE get_StreamType(GUID* type) override;
    HRESULT STDMETHODCALLTYPE get_StreamTypeB(BSTR* type) override;
    HRESULT STDMETHODCALLTYPE get_StreamLength(double* length) override;
    HRESULT STDMETHODCALLTYPE get_Filename(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE put_Filename(BSTR name) override;
    HRESULT STDMETHODCALLTYPE GetBitmapBits(double time, LONG* size, char* buffer, LONG width, LONG height) override;
    HRESULT STDMETHODCALLTYPE WriteBitmapBits(double time, LONG width, LONG height, BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE get_StreamMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE GetSampleGrabber(ISampleGrabber** grabber) override;
    HRESULT STDMETHODCALLTYPE get_FrameRate(double* fps) override;
    HRESULT STDMETHODCALLTYPE EnterBitmapGrabMode(double seekTime) override;

private:
    bool CurrentIsVideo() const { return m_reader.HasVideo() && m_stream == 0; }
    LONG StreamCount() const { return (m_reader.HasVideo() ? 1 : 0) + (m_reader.HasAudio() ? 1 : 0); }
    // The 24-bit bottom-up DIB of the picture at `time` scaled to width x height, header first.
    bool Dib(double time, LONG width, LONG height, std::vector<char>& dib);

    std::atomic<ULONG> m_refs{1};
    CMediaReader m_reader;
    std::wstring m_name;
    bool m_open = false;
    LONG m_stream = 0;
};
