/*
 * Creates timeline nodes, wraps them and forwards edits to the editing services' COM interfaces. A
 * CTimeline must be created first; CreateNew then asks it for an empty node and passes that to
 * Attach, which holds the node and calls the class's QueryInterfaces override to fetch the typed
 * interfaces. Until that has worked the edit calls answer false. ReleaseInterfaces goes from the
 * derived class down to the base, both on a new Attach and on destruction.
 */
#include "edit/TimelineObjects.h"

#include <vector>

#include "edit/PropertySetter.h"
#include "edit/engine/EditingEngine.h"

namespace {

// The pointer is taken by reference and nulled, so a second call does nothing. That matters on
// destruction: a CTimelineGroup runs its own release, then the CTimelineComp destructor runs that
// class's release again, then the CTimelineObj destructor releases m_pObj once more.
template <class I>
void ReleaseInto(I*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// Drops the old reference before asking for the new one, so a wrapper can be attached again
// without a leak. With a null object the result is false and p stays null.
template <class I>
bool QueryInto(IUnknown* object, I*& p)
{
    ReleaseInto(p);
    return object && SUCCEEDED(object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&p)));
}

// A wide string for one call, freed after it.
class CCallBstr {
public:
    explicit CCallBstr(const char* text)
    {
        // The length -1 makes the count include the terminating zero: "ab" gives 3. Null text is
        // converted as an empty string, and a failed conversion (n is 0) leaves one zero
        // character, which makes an empty BSTR.
        const int n = ::MultiByteToWideChar(CP_ACP, 0, text ? text : "", -1, nullptr, 0);
        std::vector<wchar_t> wide(n > 0 ? n : 1);
        ::MultiByteToWideChar(CP_ACP, 0, text ? text : "", -1, wide.data(), n);
        m_b = ::SysAllocString(wide.data());
    }
    ~CCallBstr() { ::SysFreeString(m_b); }
    CCallBstr(const CCallBstr&) = delete;
    CCallBstr& operator=(const CCallBstr&) = delete;
    operator BSTR() const { return m_b; }

private:
    BSTR m_b;
};

// Copies the text and leaves the BSTR to the caller, who still has to free it. Null, which COM
// treats as an empty BSTR, gives an empty string.
CString FromBstr(BSTR text)
{
    if (!text)
        return CString();
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> narrow(n > 0 ? n : 1);
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), n, nullptr, nullptr);
    return CString(narrow.data());
}

}  // namespace

// --- holders -----------------------------------------------------------------

bool CTimelineEffectable::EffectInsBefore(CTimelineObj& effect, long priority)
{
    return m_p && effect.GetObj() && SUCCEEDED(m_p->EffectInsBefore(effect.GetObj(), priority));
}

bool CTimelineTransable::TransAdd(CTimelineObj& transition)
{
    return m_p && transition.GetObj() && SUCCEEDED(m_p->TransAdd(transition.GetObj()));
}

bool CTimelineTransable::GetTransAtTime(CTimelineObj& found, double time, long direction)
{
    if (!m_p)
        return false;
    IAMTimelineObj* object = nullptr;
    if (FAILED(m_p->GetTransAtTime2(&object, time, direction)) || !object)
        return false;
    // Attach takes its own reference, so the one from the search is released whether or not it
    // worked. The holder knows no timeline, so found gets back the one it already had.
    const bool ok = found.Attach(object, found.GetTimeline());
    object->Release();
    return ok;
}

// --- timeline objects --------------------------------------------------------

CTimelineObj::~CTimelineObj() { ReleaseInto(m_pObj); }

bool CTimelineObj::Attach(IAMTimelineObj* object, CTimeline* timeline)
{
    ReleaseInterfaces();
    if (!object)
        return false;
    object->AddRef();
    m_pObj = object;
    // The timeline is a plain pointer with no reference, so the CTimeline must outlive its use
    // through GetTimeline. A null argument keeps the pointer set before.
    if (timeline)
        m_pTimeline = timeline;
    if (!QueryInterfaces()) {
        // A query can fail halfway, as when a plain composition is attached to a CTimelineGroup;
        // dropping the rest makes IsEmpty true again.
        ReleaseInterfaces();
        return false;
    }
    return true;
}

// NodeType comes from the derived class and picks the kind of node. The node arrives with a
// reference of its own, released here once Attach has taken another.
bool CTimelineObj::CreateNew(CTimeline& timeline)
{
    IAMTimelineObj* node = nullptr;
    if (!timeline.CreateEmptyNode(NodeType(), &node))
        return false;
    const bool ok = Attach(node, &timeline);
    node->Release();
    return ok;
}

bool CTimelineObj::QueryInterfaces() { return m_pObj != nullptr; }

void CTimelineObj::ReleaseInterfaces() { ReleaseInto(m_pObj); }

bool CTimelineObj::SetSubObjectGUID(const GUID& clsid) { return m_pObj && SUCCEEDED(m_pObj->SetSubObjectGUID(clsid)); }

bool CTimelineObj::SetPropertySetter(CPropertySetter& setter)
{
    return m_pObj && setter.Get() && SUCCEEDED(m_pObj->SetPropertySetter(setter.Get()));
}

bool CTimelineObj::GetPropertySetter(CPropertySetter& setter)
{
    if (!m_pObj)
        return false;
    IPropertySetter* p = nullptr;
    if (FAILED(m_pObj->GetPropertySetter(&p)) || !p)
        return false;
    setter.Attach(p);
    p->Release();
    return true;
}

// The interface methods ending in 2 take seconds as doubles; their plain forms count
// 100-nanosecond units, where 1.5 seconds would be 15000000.
bool CTimelineObj::SetStartStop(double start, double stop)
{
    return m_pObj && SUCCEEDED(m_pObj->SetStartStop2(start, stop));
}

bool CTimelineObj::GetStartStop(double& start, double& stop)
{
    REFTIME s = 0, e = 0;
    if (!m_pObj || FAILED(m_pObj->GetStartStop2(&s, &e)))
        return false;
    start = s;
    stop = e;
    return true;
}

bool CTimelineObj::RemoveAll() { return m_pObj && SUCCEEDED(m_pObj->RemoveAll()); }

bool CTimelineComp::QueryInterfaces()
{
    // The composition interface is required. The results of the three holders are ignored: one
    // that stays empty just answers false when it is used.
    if (!QueryInto(m_pObj, m_pComp))
        return false;
    m_effectable.Query(m_pObj);
    m_transable.Query(m_pObj);
    m_virtualTrack.Query(m_pObj);
    return true;
}

void CTimelineComp::ReleaseInterfaces()
{
    m_effectable.Release();
    m_transable.Release();
    m_virtualTrack.Release();
    ReleaseInto(m_pComp);
    CTimelineObj::ReleaseInterfaces();
}

bool CTimelineComp::VTrackInsBefore(CTimelineObj& track, long priority)
{
    return m_pComp && track.GetObj() && SUCCEEDED(m_pComp->VTrackInsBefore(track.GetObj(), priority));
}

bool CTimelineGroup::QueryInterfaces()
{
    // A group is a composition too, so that part is queried first. If the group interface is then
    // missing, Attach releases what the first part obtained.
    return CTimelineComp::QueryInterfaces() && QueryInto(m_pObj, m_pGroup);
}

void CTimelineGroup::ReleaseInterfaces()
{
    ReleaseInto(m_pGroup);
    CTimelineComp::ReleaseInterfaces();
}

bool CTimelineGroup::SetMediaType(bool video)
{
    if (!m_pGroup)
        return false;
    AM_MEDIA_TYPE type = {};
    type.majortype = video ? MEDIATYPE_Video : MEDIATYPE_Audio;
    return SUCCEEDED(m_pGroup->SetMediaType(&type));
}

double CTimelineGroup::GetOutputFPS()
{
    double fps = 0.0;
    // Written as !(fps > 0.0) so that a NaN counts as unknown too, as zero and negative rates do.
    if (!m_pGroup || FAILED(m_pGroup->GetOutputFPS(&fps)) || !(fps > 0.0))
        return 0.0;
    return fps;
}

bool CTimelineTrack::QueryInterfaces()
{
    if (!QueryInto(m_pObj, m_pTrack))
        return false;
    m_effectable.Query(m_pObj);
    m_transable.Query(m_pObj);
    m_virtualTrack.Query(m_pObj);
    m_splittable.Query(m_pObj);
    return true;
}

void CTimelineTrack::ReleaseInterfaces()
{
    m_effectable.Release();
    m_transable.Release();
    m_virtualTrack.Release();
    m_splittable.Release();
    ReleaseInto(m_pTrack);
    CTimelineObj::ReleaseInterfaces();
}

bool CTimelineSrc::QueryInterfaces()
{
    if (!QueryInto(m_pObj, m_pSrc))
        return false;
    m_splittable.Query(m_pObj);
    return true;
}

void CTimelineSrc::ReleaseInterfaces()
{
    m_splittable.Release();
    ReleaseInto(m_pSrc);
    CTimelineObj::ReleaseInterfaces();
}

bool CTimelineSrc::SetMediaName(const char* path)
{
    if (!m_pSrc)
        return false;
    CCallBstr name(path);
    return SUCCEEDED(m_pSrc->SetMediaName(name));
}

bool CTimelineSrc::GetMediaName(CString& path)
{
    BSTR name = nullptr;
    if (!m_pSrc || FAILED(m_pSrc->GetMediaName(&name)))
        return false;
    path = FromBstr(name);
    ::SysFreeString(name);
    return true;
}

// Media times choose the part of the file to play; SetStartStop places it on the timeline. Media
// times 10 to 15 with start 2 and stop 7 play those five seconds from second 2 on.
bool CTimelineSrc::SetMediaTimes(double start, double stop)
{
    return m_pSrc && SUCCEEDED(m_pSrc->SetMediaTimes2(start, stop));
}

bool CTimelineSrc::GetMediaTimes(double& start, double& stop)
{
    REFTIME s = 0, e = 0;
    if (!m_pSrc || FAILED(m_pSrc->GetMediaTimes2(&s, &e)))
        return false;
    start = s;
    stop = e;
    return true;
}

bool CTimelineSrc::SetMediaLength(double length) { return m_pSrc && SUCCEEDED(m_pSrc->SetMediaLength2(length)); }

bool CTimelineSrc::SetDefaultFPS(double fps) { return m_pSrc && SUCCEEDED(m_pSrc->SetDefaultFPS(fps)); }

bool CTimelineSrc::AddTo(CTimelineTrack& track)
{
    IAMTimelineTrack* t = nullptr;
    if (!m_pObj || !track.GetObj() || !QueryInto(track.GetObj(), t))
        return false;
    const bool ok = SUCCEEDED(t->SrcAdd(m_pObj));
    t->Release();
    return ok;
}

bool CTimelineEffect::QueryInterfaces()
{
    if (!QueryInto(m_pObj, m_pEffect))
        return false;
    m_splittable.Query(m_pObj);
    return true;
}

void CTimelineEffect::ReleaseInterfaces()
{
    m_splittable.Release();
    ReleaseInto(m_pEffect);
    CTimelineObj::ReleaseInterfaces();
}

bool CTimelineTrans::QueryInterfaces()
{
    if (!QueryInto(m_pObj, m_pTrans))
        return false;
    m_splittable.Query(m_pObj);
    return true;
}

void CTimelineTrans::ReleaseInterfaces()
{
    m_splittable.Release();
    ReleaseInto(m_pTrans);
    CTimelineObj::ReleaseInterfaces();
}

bool CTimelineTrans::SetSwapInputs(bool swap) { return m_pTrans && SUCCEEDED(m_pTrans->SetSwapInputs(swap ? TRUE : FALSE)); }

// --- the timeline ------------------------------------------------------------

// Source name validation: check that every file is there.
static constexpr LONG kValidateCheck = 0x1;

bool CTimeline::Create()
{
    if (m_p)
        return true;
    // The system's timeline only where its nodes do their work (some
    // systems make the object but refuse every node call); then the render
    // engine is the system's too, as it renders only its own side's timeline.
    if (SystemEditingServicesWork() &&
        SUCCEEDED(::CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IID_IAMTimeline,
                                     reinterpret_cast<void**>(&m_p))) &&
        m_p) {
        // CTimelineRenderEngine::Create reads this flag to choose a render engine from the same
        // side.
        m_bOurs = false;
        return true;
    }
    m_p = nullptr;
    if (SUCCEEDED(CreateEditingObject(CLSID_AMTimeline, IID_IAMTimeline, reinterpret_cast<void**>(&m_p))) && m_p) {
        m_bOurs = true;
        return true;
    }
    m_p = nullptr;
    return false;
}

void CTimeline::Release() { ReleaseInto(m_p); }

bool CTimeline::AddGroup(CTimelineGroup& group) { return m_p && group.GetObj() && SUCCEEDED(m_p->AddGroup(group.GetObj())); }

bool CTimeline::GetGroupCount(long& count)
{
    long n = 0;
    if (!m_p || FAILED(m_p->GetGroupCount(&n)))
        return false;
    count = n;
    return true;
}

bool CTimeline::ValidateSourceNames()
{
    return m_p && SUCCEEDED(m_p->ValidateSourceNames(kValidateCheck, nullptr, 0));
}

// On success the caller owns the node's reference. The out pointer is cleared first and tested
// last, so a success code without a node still counts as failure.
bool CTimeline::CreateEmptyNode(TIMELINE_MAJOR_TYPE type, IAMTimelineObj** node)
{
    *node = nullptr;
    return m_p && SUCCEEDED(m_p->CreateEmptyNode(node, type)) && *node;
}
