/*
 * Implements the COM plumbing a push source needs to sit in a DirectShow graph: identity,
 * reference counts, pin and type enumerators, and the handshake that joins an output pin to an
 * input pin. The graph lists the pins through EnumPins, then calls Connect, which agrees on the
 * type, picks an allocator and sizes its buffers; a subclass later reads the results through Input
 * and Allocator. The filter's clock, graph and name share one lock. A pin has no count of its own,
 * so a reference to a pin keeps its whole filter alive. Connecting and disconnecting both require
 * the filter to be stopped.
 */
#include "media/FilterBase.h"

#include <dshow.h>

#include <algorithm>
#include <cstring>

HRESULT CopyMediaType(AM_MEDIA_TYPE* to, const AM_MEDIA_TYPE& from)
{
    *to = from;
    // The struct copy above also copied two pointers that belong to `from`. Both are cleared, so
    // that freeing the copy neither releases an object it took no reference on nor frees the other
    // type's format block.
    to->pUnk = nullptr;
    to->pbFormat = nullptr;
    if (from.cbFormat && from.pbFormat) {
        to->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(from.cbFormat));
        if (!to->pbFormat) {
            // The length is cleared with the pointer, so the failed copy doesn't claim a format
            // block it lacks and can still be freed.
            to->cbFormat = 0;
            return E_OUTOFMEMORY;
        }
        std::memcpy(to->pbFormat, from.pbFormat, from.cbFormat);
    }
    return S_OK;
}

namespace {

// An enumerator of a list of Count() items from a position: what differs
// between lists is how an item is handed out and how the list is copied.
template <class I, class Item>
class CListEnum : public I {
public:
    // The count starts at 1, so a new enumerator already carries the reference its receiver must
    // release; EnumPins, EnumMediaTypes and Clone hand it out without another AddRef.
    CListEnum(REFIID iid, ULONG position) : m_iid(iid), m_position(position) {}
    virtual ~CListEnum() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // The enumerator answers to IUnknown and to the one list interface its subclass named in
        // the constructor.
        if (iid != IID_IUnknown && iid != m_iid) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<I*>(this);
        this->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_refs;
        if (!left)
            delete this;
        return left;
    }
    STDMETHODIMP Next(ULONG count, Item* items, ULONG* fetched) override
    {
        if (!items)
            return E_POINTER;
        ULONG done = 0;
        // The position moves only after a successful Fetch, so an item that could not be handed
        // out is tried again by the next call. Asking a one-item list for 2 items gives 1 with
        // S_FALSE; asking again gives 0 with S_FALSE.
        while (done < count && m_position < Count() && Fetch(m_position, &items[done])) {
            ++m_position;
            ++done;
        }
        if (fetched)
            *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override
    {
        // The position may land past the end, where Next hands out nothing until Reset. With one
        // item, Skip(1) from the start lands on the end and is S_OK, while Skip(2) is S_FALSE.
        m_position += count;
        return m_position <= Count() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(I** out) override
    {
        if (!out)
            return E_POINTER;
        *out = Copy(m_position);
        return S_OK;
    }

protected:
    virtual ULONG Count() = 0;
    // Item `index` handed out (with its reference or its memory); false when
    // it cannot be.
    virtual bool Fetch(ULONG index, Item* item) = 0;
    virtual I* Copy(ULONG position) = 0;

private:
    std::atomic<ULONG> m_refs{1};
    IID m_iid;
    ULONG m_position;
};

// The filter's pins; holds the filter while it lives.
class CPinEnum : public CListEnum<IEnumPins, IPin*> {
public:
    CPinEnum(CFilterBase* filter, ULONG position) : CListEnum(IID_IEnumPins, position), m_filter(filter)
    {
        // PinAt adds no reference and the pins live inside the filter, so this reference is what
        // keeps them valid during the enumeration. It is given back in the destructor.
        m_filter->AddRef();
    }
    ~CPinEnum() override { m_filter->Release(); }

protected:
    ULONG Count() override { return m_filter->PinCount(); }
    bool Fetch(ULONG index, IPin** pin) override
    {
        *pin = m_filter->PinAt(index);
        (*pin)->AddRef();
        return true;
    }
    IEnumPins* Copy(ULONG position) override { return new CPinEnum(m_filter, position); }

private:
    CFilterBase* m_filter;
};

// A pin's one media type.
class CTypeEnum : public CListEnum<IEnumMediaTypes, AM_MEDIA_TYPE*> {
public:
    CTypeEnum(const AM_MEDIA_TYPE& type, ULONG position) : CListEnum(IID_IEnumMediaTypes, position)
    {
        // The enumerator works from its own copy of the type and holds no reference on the pin, so
        // it stays usable after the pin is gone.
        CopyMediaType(&m_type, type);
    }
    ~CTypeEnum() override { FreeMediaType(m_type); }

protected:
    ULONG Count() override { return 1; }
    bool Fetch(ULONG, AM_MEDIA_TYPE** type) override
    {
        *type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        // Each item is two allocations, the struct and its format block, and both become the
        // caller's to free. If the block fails, the struct is freed below and the caller gets
        // null.
        if (*type && SUCCEEDED(CopyMediaType(*type, m_type)))
            return true;
        CoTaskMemFree(*type);
        *type = nullptr;
        return false;
    }
    IEnumMediaTypes* Copy(ULONG position) override { return new CTypeEnum(m_type, position); }

private:
    AM_MEDIA_TYPE m_type = {};
};

// Hands out a string as COM expects, in task memory the caller frees with CoTaskMemFree. The size
// includes the terminator: "Out" takes 4 characters, or 8 bytes.
HRESULT CopyText(const std::wstring& text, LPWSTR* out)
{
    if (!out)
        return E_POINTER;
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out)
        return E_OUTOFMEMORY;
    std::memcpy(*out, text.c_str(), bytes);
    return S_OK;
}

}  // namespace

// --- the filter

CFilterBase::CFilterBase(const CLSID& clsid, const wchar_t* name) : m_clsid(clsid), m_name(name ? name : L"") {}

CFilterBase::~CFilterBase()
{
    if (m_clock)
        m_clock->Release();
}

STDMETHODIMP CFilterBase::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IPersist && iid != IID_IMediaFilter && iid != IID_IBaseFilter) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CFilterBase::Release()
{
    const ULONG left = --m_refs;
    if (!left)
        delete this;
    return left;
}

STDMETHODIMP CFilterBase::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

// The timeout is not used: the stored state is returned at once. The result code is worked out
// from the copy in *state, so the two agree even if another thread changes the state meanwhile.
STDMETHODIMP CFilterBase::GetState(DWORD, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_state;
    // A live source has nothing to show while paused.
    return *state == State_Paused && IsLive() ? VFW_S_CANT_CUE : S_OK;
}

STDMETHODIMP CFilterBase::SetSyncSource(IReferenceClock* clock)
{
    std::lock_guard<std::mutex> hold(m_infoLock);
    // The new clock is referenced before the old one is released, because both may be the same
    // object and its last reference could otherwise go. A null clock just drops the old one.
    if (clock)
        clock->AddRef();
    if (m_clock)
        m_clock->Release();
    m_clock = clock;
    return S_OK;
}

STDMETHODIMP CFilterBase::GetSyncSource(IReferenceClock** clock)
{
    if (!clock)
        return E_POINTER;
    *clock = Clock();
    return S_OK;
}

IReferenceClock* CFilterBase::Clock()
{
    // The reference is taken under the lock, so SetSyncSource on another thread cannot release the
    // clock between reading the pointer and adding to its count.
    std::lock_guard<std::mutex> hold(m_infoLock);
    if (m_clock)
        m_clock->AddRef();
    return m_clock;
}

IFilterGraph* CFilterBase::Graph()
{
    std::lock_guard<std::mutex> hold(m_infoLock);
    return m_graph;
}

STDMETHODIMP CFilterBase::EnumPins(IEnumPins** pins)
{
    if (!pins)
        return E_POINTER;
    *pins = new CPinEnum(this, 0);
    return S_OK;
}

STDMETHODIMP CFilterBase::FindPin(LPCWSTR id, IPin** pin)
{
    if (!id || !pin)
        return E_POINTER;
    *pin = nullptr;
    for (ULONG i = 0; i < PinCount(); ++i) {
        IPin* candidate = PinAt(i);
        LPWSTR candidateId = nullptr;
        // The comparison is case-sensitive. A pin whose QueryId fails counts as no match, and its
        // id stays null, which CoTaskMemFree accepts.
        const bool same = SUCCEEDED(candidate->QueryId(&candidateId)) && !lstrcmpW(candidateId, id);
        CoTaskMemFree(candidateId);
        if (same) {
            *pin = candidate;
            candidate->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CFilterBase::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    std::lock_guard<std::mutex> hold(m_infoLock);
    // Cuts the name to the fixed array and always terminates it, so at most MAX_FILTER_NAME - 1
    // characters arrive.
    lstrcpynW(info->achName, m_name.c_str(), MAX_FILTER_NAME);
    info->pGraph = m_graph;
    // The caller receives a counted graph pointer and must release it, although the filter itself
    // holds none.
    if (m_graph)
        m_graph->AddRef();
    return S_OK;
}

STDMETHODIMP CFilterBase::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    std::lock_guard<std::mutex> hold(m_infoLock);
    m_graph = graph;  // the graph holds us, not the other way round
    // The graph passes null for itself when the filter leaves; a null name keeps the one the
    // filter had.
    if (name)
        m_name = name;
    return S_OK;
}

STDMETHODIMP CFilterBase::QueryVendorInfo(LPWSTR*)
{
    return E_NOTIMPL;
}

// --- the output pin

COutputPinBase::COutputPinBase(CFilterBase& filter, const wchar_t* name) : m_filter(filter), m_name(name) {}

COutputPinBase::~COutputPinBase()
{
    if (m_allocator)
        m_allocator->Release();
    if (m_input)
        m_input->Release();
    if (m_connected)
        m_connected->Release();
    FreeMediaType(m_type);
}

STDMETHODIMP COutputPinBase::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = iid == IID_IUnknown || iid == IID_IPin ? static_cast<IPin*>(this) : QueryOther(iid);
    if (!*object)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COutputPinBase::AddRef()
{
    // Pins are parts of their filter and cannot be freed alone, so their references are counted on
    // it.
    return m_filter.AddRef();
}

STDMETHODIMP_(ULONG) COutputPinBase::Release()
{
    return m_filter.Release();
}

bool COutputPinBase::Accepts(const AM_MEDIA_TYPE* type) const
{
    if (!type)
        return true;
    // GUID_NULL in a field matches anything, so a type with only the major type filled in fits on
    // that alone. The contents of the format block are not compared.
    return (type->majortype == GUID_NULL || type->majortype == m_type.majortype) &&
           (type->subtype == GUID_NULL || type->subtype == m_type.subtype) &&
           (type->formattype == GUID_NULL || type->formattype == m_type.formattype);
}

STDMETHODIMP COutputPinBase::Connect(IPin* receiver, const AM_MEDIA_TYPE* type)
{
    if (!receiver)
        return E_POINTER;
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    if (m_filter.State() != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (!Ready() || !Accepts(type))
        return VFW_E_NO_ACCEPTABLE_TYPES;
    // The receiver is always offered the pin's own full type; the caller's `type` only served as a
    // filter above. Whatever error the receiver gives is reported as a type mismatch.
    HRESULT hr = receiver->ReceiveConnection(this, &m_type);
    if (FAILED(hr))
        return VFW_E_NO_ACCEPTABLE_TYPES;
    IMemInputPin* input = nullptr;
    hr = receiver->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
    IMemAllocator* allocator = nullptr;
    // The input pin's allocator is preferred; the system's memory allocator steps in when it
    // offers none.
    if (SUCCEEDED(hr) && FAILED(input->GetAllocator(&allocator)))
        hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                              reinterpret_cast<void**>(&allocator));
    if (SUCCEEDED(hr)) {
        ALLOCATOR_PROPERTIES wanted = {}, actual = {};
        input->GetAllocatorRequirements(&wanted);
        // Takes the larger of both sides' wishes. If the input pin asks for 1 buffer of 4096 bytes
        // and this pin wants 3 of 1000, the request is 3 of 4096. The alignment is raised to at
        // least 1.
        wanted.cBuffers = std::max(wanted.cBuffers, BufferCount());
        wanted.cbBuffer = std::max(wanted.cbBuffer, BufferBytes());
        wanted.cbAlign = std::max(wanted.cbAlign, 1L);
        hr = allocator->SetProperties(&wanted, &actual);
        // An allocator may grant less than was asked. Less than the input pin's wish is tolerated,
        // but a buffer too small for this pin's data ends the connection.
        if (SUCCEEDED(hr) && actual.cbBuffer < BufferBytes())
            hr = VFW_E_SIZENOTSET;
        if (SUCCEEDED(hr))
            hr = input->NotifyAllocator(allocator, FALSE);
    }
    if (FAILED(hr)) {
        if (allocator)
            allocator->Release();
        if (input)
            input->Release();
        // The receiver already regards itself as connected since ReceiveConnection, so it has to
        // be undone there. This pin has stored nothing yet and needs no undoing.
        receiver->Disconnect();
        return hr;
    }
    m_connected = receiver;
    m_connected->AddRef();
    // The references on the input interface and the allocator pass to the members; only the
    // receiver, which the caller owns, needed an AddRef.
    m_input = input;
    m_allocator = allocator;
    return S_OK;
}

STDMETHODIMP COutputPinBase::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*)
{
    return E_UNEXPECTED;  // an output pin connects, it is not connected to
}

STDMETHODIMP COutputPinBase::Disconnect()
{
    if (!m_connected)
        return S_FALSE;
    if (m_filter.State() != State_Stopped)
        return VFW_E_NOT_STOPPED;
    // Must come before the releases: a subclass's streaming thread may still be using the
    // allocator and the input pin, and this is where it is ended.
    OnDisconnect();
    if (m_allocator)
        m_allocator->Release();
    if (m_input)
        m_input->Release();
    m_connected->Release();
    m_allocator = nullptr;
    m_input = nullptr;
    m_connected = nullptr;
    return S_OK;
}

STDMETHODIMP COutputPinBase::ConnectedTo(IPin** pin)
{
    if (!pin)
        return E_POINTER;
    *pin = m_connected;
    if (!m_connected)
        return VFW_E_NOT_CONNECTED;
    m_connected->AddRef();
    return S_OK;
}

STDMETHODIMP COutputPinBase::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    if (!m_connected) {
        // The struct is zeroed even on failure, so a caller that frees it regardless finds no
        // stray pointers.
        std::memset(type, 0, sizeof(*type));
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(type, m_type);
}

STDMETHODIMP COutputPinBase::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    info->pFilter = &m_filter;
    m_filter.AddRef();
    info->dir = PINDIR_OUTPUT;
    lstrcpynW(info->achName, m_name.c_str(), MAX_PIN_NAME);
    return S_OK;
}

STDMETHODIMP COutputPinBase::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = PINDIR_OUTPUT;
    return S_OK;
}

STDMETHODIMP COutputPinBase::QueryId(LPWSTR* id)
{
    // The pin's name doubles as its id, so names must differ within a filter for FindPin to reach
    // each pin.
    return CopyText(m_name, id);
}

STDMETHODIMP COutputPinBase::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    return Accepts(type) ? S_OK : S_FALSE;
}

STDMETHODIMP COutputPinBase::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (!types)
        return E_POINTER;
    *types = nullptr;
    if (!Ready())
        return VFW_E_NOT_CONNECTED;
    *types = new CTypeEnum(m_type, 0);
    return S_OK;
}

STDMETHODIMP COutputPinBase::QueryInternalConnections(IPin**, ULONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP COutputPinBase::EndOfStream()
{
    return E_UNEXPECTED;
}

STDMETHODIMP COutputPinBase::BeginFlush()
{
    return E_UNEXPECTED;
}

STDMETHODIMP COutputPinBase::EndFlush()
{
    return E_UNEXPECTED;
}

STDMETHODIMP COutputPinBase::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double)
{
    return E_UNEXPECTED;
}
