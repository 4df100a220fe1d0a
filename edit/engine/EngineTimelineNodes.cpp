// The group, track, source and transition interfaces of the engine's timeline nodes.
#include "edit/engine/EngineObjects.h"

#include <cmath>

namespace {
// The cast is unchecked: it relies on every node's owner being a CEngineTimelineObj. A null node
// gives a null owner.
CEngineTimelineObj* NodeOwner(CTimelineNode* node)
{
    return node ? static_cast<CEngineTimelineObj*>(node->owner) : nullptr;
}

// Common exit for methods that hand a node to the caller, who receives a reference to release. A
// missing node gives S_FALSE with a null output, which is how the enumerations report their end,
// so callers must not rely on SUCCEEDED alone.
HRESULT HandNode(CTimelineNode* node, IAMTimelineObj** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!node)
        return S_FALSE;
    *out = static_cast<IAMTimelineObj*>(NodeOwner(node));
    (*out)->AddRef();
    return S_OK;
}
}  // namespace

// --- IAMTimelineGroup

HRESULT CEngineTimelineObj::SetTimeline(IAMTimeline* timeline)
{
    CEngineTimeline* ours = EngineObjectFrom<CEngineTimeline>(timeline);
    if (!ours)
        return E_INVALIDARG;
    // The lookup returned a counted pointer; that count is given back as soon as the timeline is
    // stored.
    m_timeline = ours;
    ours->Release();
    return S_OK;
}

HRESULT CEngineTimelineObj::GetTimeline(IAMTimeline** timeline)
{
    return GetInterfaceProperty(timeline, m_timeline, E_NOINTERFACE);
}

// A group's priority is its place in the timeline's list, starting at 0. A group that has not been
// added, or has no timeline, reports -1 and still S_OK.
HRESULT CEngineTimelineObj::GetPriority(LONG* priority)
{
    if (!priority)
        return E_POINTER;
    *priority = -1;
    if (m_timeline) {
        // Groups also synchronises the properties of all groups, so this query does more than
        // read.
        std::vector<CEngineTimelineObj*> groups = m_timeline->Groups();
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i] == this)
                *priority = static_cast<LONG>(i);
    }
    return S_OK;
}

HRESULT CEngineTimelineObj::GetMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    *type = m_mediaType;
    // The structure copy above brought our own pointers along. They are cleared at once, so that a
    // failed allocation cannot leave the caller with a block it might free while the group still
    // uses it.
    type->pUnk = nullptr;
    type->pbFormat = nullptr;
    // SetMediaType leaves cbFormat at zero unless a format block is really held, so the size alone
    // decides whether there is something to copy. The caller frees the new block with
    // CoTaskMemFree.
    if (m_mediaType.cbFormat) {
        type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(m_mediaType.cbFormat));
        if (!type->pbFormat)
            return E_OUTOFMEMORY;
        memcpy(type->pbFormat, m_mediaType.pbFormat, m_mediaType.cbFormat);
    }
    return S_OK;
}

// Stores a deep copy, so the caller keeps ownership of its own format block. Other major types
// than video and sound are refused before anything changes.
HRESULT CEngineTimelineObj::SetMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    if (type->majortype != MEDIATYPE_Video && type->majortype != MEDIATYPE_Audio)
        return E_INVALIDARG;
    if (m_mediaType.pbFormat)
        CoTaskMemFree(m_mediaType.pbFormat);
    m_mediaType = *type;
    // The pointers just copied belong to the caller. The size stays zero until our own block is
    // filled, so a failed allocation leaves a type without a format and not a size without data.
    m_mediaType.pUnk = nullptr;
    m_mediaType.pbFormat = nullptr;
    m_mediaType.cbFormat = 0;
    if (type->cbFormat && type->pbFormat) {
        m_mediaType.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(type->cbFormat));
        if (!m_mediaType.pbFormat)
            return E_OUTOFMEMORY;
        memcpy(m_mediaType.pbFormat, type->pbFormat, type->cbFormat);
        m_mediaType.cbFormat = type->cbFormat;
    }
    m_node.video = type->majortype == MEDIATYPE_Video;
    // The previous size must not outlive a new type that brings none, so it is cleared before the
    // format is examined.
    m_node.width = m_node.height = 0;
    // A picture size given with the type is the size the group renders at; an empty type leaves it to the
    // content.
    if (m_node.video && type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER) &&
        type->pbFormat) {
        const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
        m_node.width = info->bmiHeader.biWidth;
        // A negative height marks top-down rows in a bitmap header; only the size matters here, so
        // -480 becomes 480.
        m_node.height = std::abs(info->bmiHeader.biHeight);
        // 400000 units per frame give 25 fps. A frame time of zero says nothing about the rate,
        // and the one set earlier stays.
        if (info->AvgTimePerFrame > 0)
            m_node.outputFps = 1e7 / static_cast<double>(info->AvgTimePerFrame);
    }
    return S_OK;
}

HRESULT CEngineTimelineObj::SetOutputFPS(double fps)
{
    return SetProperty(m_node.outputFps, fps, fps > 0);
}

// A group whose rate was never set reports 15 fps. The value is only reported and not stored, so
// the node still shows that no rate was chosen.
HRESULT CEngineTimelineObj::GetOutputFPS(double* fps)
{
    return GetProperty(fps, m_node.outputFps > 0 ? m_node.outputFps : 15.0);
}

HRESULT CEngineTimelineObj::SetGroupName(BSTR name)
{
    return SetStringProperty(m_node.groupName, name);
}

HRESULT CEngineTimelineObj::GetGroupName(BSTR* name)
{
    return GetStringProperty(name, m_node.groupName);
}

HRESULT CEngineTimelineObj::SetPreviewMode(WINBOOL)
{
    return S_OK;  // preview and file output compose every frame alike
}

HRESULT CEngineTimelineObj::GetPreviewMode(WINBOOL* preview)
{
    return GetProperty(preview, FALSE);
}

HRESULT CEngineTimelineObj::SetMediaTypeForVB(LONG)
{
    return E_NOTIMPL;
}

HRESULT CEngineTimelineObj::GetOutputBuffering(int* buffer)
{
    return GetProperty(buffer, 30);
}

HRESULT CEngineTimelineObj::SetOutputBuffering(int buffer)
{
    return buffer >= 2 ? S_OK : E_INVALIDARG;
}

HRESULT CEngineTimelineObj::SetSmartRecompressFormat(LONG*)
{
    return E_NOTIMPL;
}

HRESULT CEngineTimelineObj::GetSmartRecompressFormat(LONG**)
{
    return E_NOTIMPL;
}

HRESULT CEngineTimelineObj::IsSmartRecompressFormatSet(WINBOOL* set)
{
    return GetProperty(set, FALSE);
}

HRESULT CEngineTimelineObj::IsRecompressFormatDirty(WINBOOL* dirty)
{
    return GetProperty(dirty, FALSE);
}

HRESULT CEngineTimelineObj::ClearRecompressFormatDirty()
{
    return S_OK;
}

HRESULT CEngineTimelineObj::SetRecompFormatFromSource(IAMTimelineSrc*)
{
    return E_NOTIMPL;
}

// --- IAMTimelineTrack

HRESULT CEngineTimelineObj::SrcAdd(IAMTimelineObj* source)
{
    CEngineTimelineObj* object = EngineObjectFrom<CEngineTimelineObj>(source);
    if (!object)
        return E_INVALIDARG;
    // On success the reference from the lookup is not released: it stays with the node that is now
    // part of the track. Only a refused source gives it back.
    if (!TimelineAddSource(m_node, object->Node())) {
        object->Release();
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT CEngineTimelineObj::GetNextSrc(IAMTimelineObj** source, REFERENCE_TIME* inOut)
{
    if (!inOut)
        return E_POINTER;
    // The time is both input and output. It passes through seconds and back, also when nothing was
    // found.
    double time = SecondsFromUnits(*inOut);
    HRESULT hr = GetNextSrc2(source, &time);
    *inOut = UnitsFromSeconds(time);
    return hr;
}

HRESULT CEngineTimelineObj::GetNextSrc2(IAMTimelineObj** source, REFTIME* inOut)
{
    if (!inOut)
        return E_POINTER;
    CTimelineNode* next = TimelineSourceAt(m_node, *inOut, kSearchForwards);
    HRESULT hr = HandNode(next, source);
    // Moves the caller's time to the end of the clip found, so that passing it in again continues
    // the search after that clip. At the end of the track the time stays put and the result is
    // S_FALSE.
    if (next)
        *inOut = next->stop;
    return hr;
}

HRESULT CEngineTimelineObj::MoveEverythingBy(REFERENCE_TIME start, REFERENCE_TIME moveBy)
{
    return MoveEverythingBy2(SecondsFromUnits(start), SecondsFromUnits(moveBy));
}

// Shifts sources, transitions and effects that begin at or after the given time; one that merely
// reaches across it stays where it is. With start 5 and a move of 2, a clip at 4 to 7 is left
// alone and one at 5 to 8 goes to 7 to 10. A first pass checks every child, so a move that would
// put one before zero, such as 5 by -6, is refused before anything has shifted.
HRESULT CEngineTimelineObj::MoveEverythingBy2(REFTIME start, REFTIME moveBy)
{
    for (std::vector<CTimelineNode*>* list : {&m_node.sources, &m_node.transitions, &m_node.effects})
        for (CTimelineNode* child : *list)
            if (child->start >= start && child->start + moveBy < 0)
                return E_INVALIDARG;
    for (std::vector<CTimelineNode*>* list : {&m_node.sources, &m_node.transitions, &m_node.effects})
        for (CTimelineNode* child : *list)
            if (child->start >= start) {
                child->start += moveBy;
                child->stop += moveBy;
            }
    return S_OK;
}

HRESULT CEngineTimelineObj::GetSourcesCount(long* count)
{
    return GetProperty(count, static_cast<long>(m_node.sources.size()));
}

HRESULT CEngineTimelineObj::AreYouBlank(long* blank)
{
    return GetProperty(blank, m_node.sources.empty() && m_node.effects.empty() && m_node.transitions.empty());
}

HRESULT CEngineTimelineObj::GetSrcAtTime(IAMTimelineObj** source, REFERENCE_TIME time, long direction)
{
    return GetSrcAtTime2(source, SecondsFromUnits(time), direction);
}

HRESULT CEngineTimelineObj::GetSrcAtTime2(IAMTimelineObj** source, REFTIME time, long direction)
{
    return HandNode(TimelineSourceAt(m_node, time, direction), source);
}

HRESULT CEngineTimelineObj::InsertSpace(REFERENCE_TIME start, REFERENCE_TIME stop)
{
    return InsertSpace2(SecondsFromUnits(start), SecondsFromUnits(stop));
}

HRESULT CEngineTimelineObj::InsertSpace2(REFTIME start, REFTIME stop)
{
    if (stop < start)
        return E_INVALIDARG;
    // The width of the gap is the distance moved: 5 to 7 shifts what begins at 5 or later by 2 s.
    return MoveEverythingBy2(start, stop - start);
}

HRESULT CEngineTimelineObj::ZeroBetween(REFERENCE_TIME start, REFERENCE_TIME stop)
{
    return ZeroBetween2(SecondsFromUnits(start), SecondsFromUnits(stop));
}

HRESULT CEngineTimelineObj::ZeroBetween2(REFTIME start, REFTIME stop)
{
    // Whatever lies wholly inside goes; what straddles an end is split there first.
    if (stop <= start)
        return E_INVALIDARG;
    // Cutting at both ends first means that no source reaches across either of them afterwards.
    // Clearing 2 to 5 in a clip at 0 to 8 therefore leaves 0 to 2 and 5 to 8.
    SplitAt2(start);
    SplitAt2(stop);
    // Works on a copy of the list, because RemoveAll takes the source out of m_node.sources and
    // would upset a loop running over it. The tolerance of 1e-7 s is one 100-ns unit and absorbs
    // rounding from the conversion between units and seconds.
    std::vector<CTimelineNode*> sources = m_node.sources;
    for (CTimelineNode* source : sources)
        if (source->start >= start - 1e-7 && source->stop <= stop + 1e-7)
            NodeOwner(source)->RemoveAll();
    return S_OK;
}

// Walks the sources by position in the list and not by time. A null last begins with the first
// source, and the last source is followed by S_FALSE with a null result.
HRESULT CEngineTimelineObj::GetNextSrcEx(IAMTimelineObj* last, IAMTimelineObj** next)
{
    if (!next)
        return E_POINTER;
    *next = nullptr;
    if (!last)
        return HandNode(m_node.sources.empty() ? nullptr : m_node.sources.front(), next);
    CEngineTimelineObj* current = EngineObjectFrom<CEngineTimelineObj>(last);
    if (!current)
        return E_INVALIDARG;
    // The parent is checked before the priority is used, because an index from another track would
    // point at an unrelated source here.
    long at = current->Node().parent == &m_node ? TimelinePriority(current->Node()) : -1;
    current->Release();
    if (at < 0)
        return E_INVALIDARG;
    return HandNode(static_cast<size_t>(at + 1) < m_node.sources.size() ? m_node.sources[at + 1] : nullptr, next);
}

// --- IAMTimelineSrc

HRESULT CEngineTimelineObj::GetMediaTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (!start || !stop)
        return E_POINTER;
    *start = UnitsFromSeconds(m_node.mediaStart);
    *stop = UnitsFromSeconds(m_node.mediaStop);
    return S_OK;
}

HRESULT CEngineTimelineObj::GetMediaTimes2(REFTIME* start, REFTIME* stop)
{
    if (!start || !stop)
        return E_POINTER;
    *start = m_node.mediaStart;
    *stop = m_node.mediaStop;
    return S_OK;
}

HRESULT CEngineTimelineObj::ModifyStopTime(REFERENCE_TIME stop)
{
    return ModifyStopTime2(SecondsFromUnits(stop));
}

// Changes only the end on the timeline and leaves the media times alone. A clip at 0 to 4 showing
// media 0 to 4 no longer counts as normal rate once its stop becomes 2; SetMediaTimes has to
// follow if the speed is to stay the same.
HRESULT CEngineTimelineObj::ModifyStopTime2(REFTIME stop)
{
    return SetProperty(m_node.stop, stop, stop >= m_node.start);
}

HRESULT CEngineTimelineObj::FixMediaTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    return FixTimes(start, stop);
}

HRESULT CEngineTimelineObj::FixMediaTimes2(REFTIME* start, REFTIME* stop)
{
    return FixTimes2(start, stop);
}

HRESULT CEngineTimelineObj::SetMediaTimes(REFERENCE_TIME start, REFERENCE_TIME stop)
{
    return SetMediaTimes2(SecondsFromUnits(start), SecondsFromUnits(stop));
}

// Both times are seconds within the media file. An empty range with equal ends is accepted, and
// the clip's place on the timeline does not change.
HRESULT CEngineTimelineObj::SetMediaTimes2(REFTIME start, REFTIME stop)
{
    if (stop < start || start < 0)
        return E_INVALIDARG;
    m_node.mediaStart = start;
    m_node.mediaStop = stop;
    return S_OK;
}

HRESULT CEngineTimelineObj::SetMediaLength(REFERENCE_TIME length)
{
    return SetMediaLength2(SecondsFromUnits(length));
}

HRESULT CEngineTimelineObj::SetMediaLength2(REFTIME length)
{
    return SetProperty(m_node.mediaLength, length, length >= 0);
}

HRESULT CEngineTimelineObj::GetMediaLength(REFERENCE_TIME* length)
{
    return GetProperty(length, UnitsFromSeconds(m_node.mediaLength));
}

HRESULT CEngineTimelineObj::GetMediaLength2(REFTIME* length)
{
    return GetProperty(length, m_node.mediaLength);
}

HRESULT CEngineTimelineObj::GetMediaName(BSTR* name)
{
    return GetStringProperty(name, m_node.mediaName);
}

HRESULT CEngineTimelineObj::SetMediaName(BSTR name)
{
    return SetStringProperty(m_node.mediaName, name);
}

// Joins two clips that continue each other: same parent, same file, and touching both on the
// timeline and in the media. A clip at 0 to 2 showing media 10 to 12, followed by one at 2 to 5
// showing 12 to 15, becomes 0 to 5 showing 10 to 15. If any condition fails, both clips stay
// unchanged.
HRESULT CEngineTimelineObj::SpliceWithNext(IAMTimelineObj* next)
{
    CEngineTimelineObj* other = EngineObjectFrom<CEngineTimelineObj>(next);
    if (!other)
        return E_INVALIDARG;
    CTimelineNode& o = other->Node();
    bool fits = o.parent && o.parent == m_node.parent && o.mediaName == m_node.mediaName &&
                std::fabs(o.start - m_node.stop) < 1e-7 && std::fabs(o.mediaStart - m_node.mediaStop) < 1e-7;
    if (fits) {
        // The neighbour's ends are taken over before it is removed from the track.
        m_node.stop = o.stop;
        m_node.mediaStop = o.mediaStop;
        other->RemoveAll();
    }
    // Released last, because o refers into this object, and after RemoveAll the lookup's reference
    // may be the one that keeps it alive.
    other->Release();
    return fits ? S_OK : E_INVALIDARG;
}

HRESULT CEngineTimelineObj::GetStreamNumber(LONG* number)
{
    return GetProperty(number, m_node.streamNumber);
}

HRESULT CEngineTimelineObj::SetStreamNumber(LONG number)
{
    return SetProperty(m_node.streamNumber, number, number >= 0);
}

HRESULT CEngineTimelineObj::IsNormalRate(WINBOOL* normal)
{
    // Normal rate means equal lengths on the timeline and in the media, within one 100-ns unit. A
    // clip of 4 s showing media 10 to 14 is normal; one showing 10 to 18 would have to run at
    // double speed.
    return GetProperty(normal,
                       std::fabs((m_node.stop - m_node.start) - (m_node.mediaStop - m_node.mediaStart)) < 1e-7);
}

HRESULT CEngineTimelineObj::GetDefaultFPS(double* fps)
{
    return GetProperty(fps, m_node.defaultFps);
}

// Zero is allowed here, unlike for a group's output rate; only negative rates are refused.
HRESULT CEngineTimelineObj::SetDefaultFPS(double fps)
{
    return SetProperty(m_node.defaultFps, fps, fps >= 0);
}

HRESULT CEngineTimelineObj::GetStretchMode(int* mode)
{
    return GetProperty(mode, m_stretchMode);
}

HRESULT CEngineTimelineObj::SetStretchMode(int mode)
{
    m_stretchMode = mode;
    return S_OK;
}

// --- IAMTimelineTrans

HRESULT CEngineTimelineObj::GetCutPoint(REFERENCE_TIME* time)
{
    return GetProperty(time, UnitsFromSeconds(m_node.cutPoint));
}

HRESULT CEngineTimelineObj::GetCutPoint2(REFTIME* time)
{
    return GetProperty(time, m_node.cutPoint);
}

// The cut point is kept in seconds, so this variant converts from 100-ns units and leaves the
// check for negative times to SetCutPoint2.
HRESULT CEngineTimelineObj::SetCutPoint(REFERENCE_TIME time)
{
    return SetCutPoint2(SecondsFromUnits(time));
}

HRESULT CEngineTimelineObj::SetCutPoint2(REFTIME time)
{
    return SetProperty(m_node.cutPoint, time, time >= 0);
}

HRESULT CEngineTimelineObj::GetSwapInputs(BOOL* swap)
{
    return GetProperty(swap, m_node.swapInputs);
}

HRESULT CEngineTimelineObj::SetSwapInputs(BOOL swap)
{
    // A BOOL may hold any nonzero value for true. Comparing with FALSE reduces it to 0 or 1, so
    // the getter returns a clean TRUE or FALSE.
    m_node.swapInputs = swap != FALSE;
    return S_OK;
}

HRESULT CEngineTimelineObj::GetCutsOnly(BOOL* cutsOnly)
{
    return GetProperty(cutsOnly, m_node.cutsOnly);
}

HRESULT CEngineTimelineObj::SetCutsOnly(BOOL cutsOnly)
{
    // Reduced to 0 or 1 in the same way as the swap flag.
    m_node.cutsOnly = cutsOnly != FALSE;
    return S_OK;
}
