// CFilterBase and COutputPinBase: the plumbing our own DirectShow source
// filters share. The filter answers for its identity, its state, the graph's
// clock, the graph it joined and its pins; an output pin offers one media
// type and connects through the downstream pin's allocator (or a memory
// allocator of its own when that pin has none), with buffers of the size
// the pin asks for. What a filter does on Stop, Pause and Run, and what a
// pin delivers, are the subclass's; the pins live inside their filter and
// count their references on it.
#pragma once

#include <windows.h>
#include <strmif.h>

#include "media/GraphPins.h"

#include <atomic>
#include <mutex>
#include <string>

// A copy of a media type whose format block is the copy's own (freed with
// FreeMediaType); E_OUTOFMEMORY when the block cannot be had.
HRESULT CopyMediaType(AM_MEDIA_TYPE* to, const AM_MEDIA_TYPE& from);

class CFilterBase : public IBaseFilter {
public:
    CFilterBase(const CLSID& clsid, const wchar_t* name);
    virtual ~CFilterBase();
    CFilterBase(const CFilterBase&) = delete;
    CFilterBase& operator=(const CFilterBase&) = delete;

    // IUnknown: IBaseFilter and the interfaces it derives from.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    // IPersist
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    // IMediaFilter: the state as the subclass's Stop, Pause and Run left it;
    // a live source says it cannot cue while paused.
    STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter: the pins as PinAt gives them, found by their ids.
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;

    FILTER_STATE State() const { return m_state; }
    // The graph's clock with a reference the caller releases, or null.
    IReferenceClock* Clock();
    // The graph the filter is in (not held: the graph holds the filter).
    IFilterGraph* Graph();

    virtual ULONG PinCount() = 0;
    // Pin `index` (no reference added), or null past the last.
    virtual IPin* PinAt(ULONG index) = 0;

protected:
    virtual bool IsLive() const { return false; }

    std::atomic<FILTER_STATE> m_state{State_Stopped};

private:
    std::atomic<ULONG> m_refs{1};
    CLSID m_clsid;
    std::mutex m_infoLock;  // the clock, the graph and the name
    std::wstring m_name;
    IFilterGraph* m_graph = nullptr;
    IReferenceClock* m_clock = nullptr;
};

class COutputPinBase : public IPin {
public:
    COutputPinBase(CFilterBase& filter, const wchar_t* name);
    virtual ~COutputPinBase();
    COutputPinBase(const COutputPinBase&) = delete;
    COutputPinBase& operator=(const COutputPinBase&) = delete;

    // IUnknown: IPin, and what QueryOther adds; references count on the filter.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IPin
    STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** pin) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
    STDMETHODIMP QueryId(LPWSTR* id) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    const std::wstring& Name() const { return m_name; }
    const AM_MEDIA_TYPE& MediaType() const { return m_type; }
    IPin* Connected() const { return m_connected; }
    IMemInputPin* Input() const { return m_input; }
    IMemAllocator* Allocator() const { return m_allocator; }

protected:
    // Another interface of the pin, or null.
    virtual void* QueryOther(REFIID iid) { return nullptr; }
    // Whether the pin can offer its type at all (a camera without footage
    // cannot).
    virtual bool Ready() const { return true; }
    // Whether a type asked for fits the pin's (a null type fits).
    virtual bool Accepts(const AM_MEDIA_TYPE* type) const;
    // The bytes of one buffer and how many buffers the pin wants.
    virtual long BufferBytes() const = 0;
    virtual long BufferCount() const { return 3; }
    // Called before a disconnection lets the allocator go (a streaming
    // thread ends here).
    virtual void OnDisconnect() {}

    CFilterBase& m_filter;
    AM_MEDIA_TYPE m_type = {};

private:
    std::wstring m_name;
    IPin* m_connected = nullptr;
    IMemInputPin* m_input = nullptr;
    IMemAllocator* m_allocator = nullptr;
};
