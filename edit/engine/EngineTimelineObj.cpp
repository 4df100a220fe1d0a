/*
 * Implements the COM face of a DirectShow Editing Services timeline: one class stands for groups,
 * composites, tracks, sources, effects and transitions, and the type of its embedded CTimelineNode
 * decides which interfaces it answers to. The Timeline* functions work on the tree of plain nodes,
 * and each node's owner pointer leads back to its COM object. A parent holds one reference on each
 * child: Adopt takes it, and RemoveAll or ReleaseChildren gives it back after detaching the node.
 * Times are kept in seconds as doubles, so the REFERENCE_TIME methods convert and forward to their
 * "2" counterparts.
 */
#include "edit/engine/EngineObjects.h"

#include <cstdio>
#include <cstring>

// {5E0F3A41-7C2B-4D8E-9A61-3B8C2F9D1E47}: private to this program, never registered.
EXTERN_C const GUID IID_IVellumarEngineObject = {0x5e0f3a41, 0x7c2b, 0x4d8e, {0x9a, 0x61, 0x3b, 0x8c, 0x2f, 0x9d, 0x1e, 0x47}};

std::string ClassIdText(const GUID& g)
{
    // The text form takes 38 characters and a terminator, so 40 is enough. Data1 is cast so that
    // it matches %lX whatever type the platform gives it.
    char text[40];
    std::snprintf(text, sizeof(text), "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// The caller owns the returned BSTR and frees it with SysFreeString. The length is passed
// explicitly, so embedded nulls survive, and an empty value still yields a non-null BSTR, which
// keeps null free to mean that allocation failed.
HRESULT GetStringProperty(BSTR* out, const std::wstring& value)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetStringProperty(std::wstring& field, BSTR value)
{
    // A null BSTR counts as an empty string by COM convention. SysStringLen reads the length
    // stored in front of the text, so value must be a real BSTR and not a plain wide string.
    field = value ? std::wstring(value, SysStringLen(value)) : std::wstring();
    return S_OK;
}

namespace {
// Node types are single bits, so one mask can test for several kinds at once. These masks decide
// which interfaces QueryInterface offers, and kLayers also marks the kinds whose span cannot be
// set directly.
const int kComposites = kTimelineComposite | kTimelineGroup;
const int kLayers = kTimelineComposite | kTimelineGroup | kTimelineTrack;
const int kSplittables = kTimelineTrack | kTimelineSource | kTimelineEffect | kTimelineTransition;

// The three Link functions share one signature so that Adopt can take any of them as its link
// step. Each returns false when the tree refuses the child.
bool LinkLayer(CTimelineNode& parent, CTimelineNode& child, long priority)
{
    return TimelineInsertLayer(parent, child, priority);
}
bool LinkEffect(CTimelineNode& parent, CTimelineNode& child, long priority)
{
    return TimelineInsertEffect(parent, child, priority);
}
// Transitions are added without a priority, so the last argument exists only to fit the signature
// Adopt expects.
bool LinkTransition(CTimelineNode& parent, CTimelineNode& child, long)
{
    return TimelineAddTransition(parent, child);
}

CEngineTimelineObj* OwnerOf(CTimelineNode* node)
{
    return node ? static_cast<CEngineTimelineObj*>(node->owner) : nullptr;
}

// Walks everything below node, but does not count node itself. withComps also counts composites,
// and a composite that matches type is still added just once. For a group holding a composite with
// one track of two sources, asking for sources gives count 2 and withComps 3.
void CountOfType(const CTimelineNode& node, int type, long& count, long& withComps)
{
    for (const std::vector<CTimelineNode*>* list : {&node.layers, &node.sources, &node.effects, &node.transitions})
        for (const CTimelineNode* child : *list) {
            if (child->type & type)
                ++count;
            if ((child->type & type) || child->type == kTimelineComposite)
                ++withComps;
            CountOfType(*child, type, count, withComps);
        }
}
}  // namespace

CEngineTimelineObj::CEngineTimelineObj(CEngineTimeline* timeline, int type)
    : m_timeline(timeline), m_node(type), m_genId(timeline ? timeline->NextGenId() : 0)
{
    // OwnerOf relies on this back pointer to get from a node to its COM object, so it must be set
    // before the node is linked anywhere.
    m_node.owner = this;
    if (type == kTimelineGroup)
        m_mediaType.majortype = MEDIATYPE_Video;
}

CEngineTimelineObj::~CEngineTimelineObj()
{
    ReleaseChildren();
    if (m_setter)
        m_setter->Release();
    if (m_subObject)
        m_subObject->Release();
    if (m_mediaType.pbFormat)
        CoTaskMemFree(m_mediaType.pbFormat);
}

// Takes children from the back until each list is empty; the loop ends because TimelineDetach
// removes the child from its parent's list. Detaching comes before Release because a client may
// still hold the child, which would otherwise keep a pointer to a parent that is gone.
void CEngineTimelineObj::ReleaseChildren()
{
    for (std::vector<CTimelineNode*>* list : {&m_node.layers, &m_node.sources, &m_node.effects, &m_node.transitions})
        while (!list->empty()) {
            CTimelineNode* child = list->back();
            TimelineDetach(*child);
            OwnerOf(child)->Release();
        }
}

// Copies the values held by the property setters into the nodes, for this object and its whole
// subtree. Later changes to a setter reach the node only through another call.
void CEngineTimelineObj::SyncProperties()
{
    // Clearing first means that a node whose setter was removed, or is not a
    // CEnginePropertySetter, ends up with no properties instead of keeping old ones.
    m_node.properties.clear();
    m_node.hasProperties = false;
    if (CEnginePropertySetter* setter = EngineObjectFrom<CEnginePropertySetter>(m_setter)) {
        m_node.properties = setter->Properties();
        m_node.hasProperties = true;
        // EngineObjectFrom hands back a counted reference, so it is dropped once the properties
        // are copied.
        setter->Release();
    }
    for (std::vector<CTimelineNode*>* list : {&m_node.layers, &m_node.sources, &m_node.effects, &m_node.transitions})
        for (CTimelineNode* child : *list)
            OwnerOf(child)->SyncProperties();
}

// The class derives from every timeline interface, so the type test is what keeps a source, say,
// from posing as a track. Each static_cast matters because the base classes sit at different
// addresses within the object. IUnknown goes through IAMTimelineObj each time, which gives clients
// the single identity pointer COM requires.
HRESULT CEngineTimelineObj::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAMTimelineObj)
        *object = static_cast<IAMTimelineObj*>(this);
    else if (iid == IID_IVellumarEngineObject)
        *object = static_cast<CEngineObject*>(this);
    else if (iid == IID_IAMTimelineComp && Is(kComposites))
        *object = static_cast<IAMTimelineComp*>(this);
    else if (iid == IID_IAMTimelineGroup && Is(kTimelineGroup))
        *object = static_cast<IAMTimelineGroup*>(this);
    else if (iid == IID_IAMTimelineTrack && Is(kTimelineTrack))
        *object = static_cast<IAMTimelineTrack*>(this);
    else if (iid == IID_IAMTimelineSrc && Is(kTimelineSource))
        *object = static_cast<IAMTimelineSrc*>(this);
    else if (iid == IID_IAMTimelineEffect && Is(kTimelineEffect))
        *object = static_cast<IAMTimelineEffect*>(this);
    else if (iid == IID_IAMTimelineTrans && Is(kTimelineTransition))
        *object = static_cast<IAMTimelineTrans*>(this);
    else if (iid == IID_IAMTimelineEffectable && Is(kLayers | kTimelineSource))
        *object = static_cast<IAMTimelineEffectable*>(this);
    else if (iid == IID_IAMTimelineTransable && Is(kLayers))
        *object = static_cast<IAMTimelineTransable*>(this);
    else if (iid == IID_IAMTimelineVirtualTrack && Is(kLayers))
        *object = static_cast<IAMTimelineVirtualTrack*>(this);
    else if (iid == IID_IAMTimelineSplittable && Is(kSplittables))
        *object = static_cast<IAMTimelineSplittable*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CEngineTimelineObj::Release()
{
    // The count is kept in a local because the member no longer exists after delete.
    ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

// Shared path for inserting layers, effects and transitions. EngineObjectFrom gives null for an
// object that is not a CEngineTimelineObj, and such a child is rejected because it has no node to
// link.
HRESULT CEngineTimelineObj::Adopt(IAMTimelineObj* child, bool (*link)(CTimelineNode&, CTimelineNode&, long),
                                  long priority)
{
    CEngineTimelineObj* object = EngineObjectFrom<CEngineTimelineObj>(child);
    if (!object)
        return E_INVALIDARG;
    if (!link(m_node, object->m_node, priority)) {
        // The tree did not take the child, so the reference meant for the parent is given back.
        object->Release();
        return E_INVALIDARG;
    }
    return S_OK;  // the reference from EngineObjectFrom is the one this parent keeps
}

// Turns a node into a counted interface pointer for the caller. A null node gives S_FALSE and a
// null pointer, so callers here that need an actual object compare with S_OK; SUCCEEDED would
// accept both.
HRESULT CEngineTimelineObj::Hand(CTimelineNode* node, IAMTimelineObj** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!node)
        return S_FALSE;
    *out = static_cast<IAMTimelineObj*>(OwnerOf(node));
    (*out)->AddRef();
    return S_OK;
}

// --- IAMTimelineObj

HRESULT CEngineTimelineObj::GetStartStop(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    double s, e;
    HRESULT hr = GetStartStop2(&s, &e);
    if (SUCCEEDED(hr)) {
        *start = UnitsFromSeconds(s);
        *stop = UnitsFromSeconds(e);
    }
    return hr;
}

HRESULT CEngineTimelineObj::GetStartStop2(REFTIME* start, REFTIME* stop)
{
    if (!start || !stop)
        return E_POINTER;
    TimelineSpan(m_node, *start, *stop);
    return S_OK;
}

HRESULT CEngineTimelineObj::FixTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (!start || !stop)
        return E_POINTER;
    double s = SecondsFromUnits(*start), e = SecondsFromUnits(*stop);
    HRESULT hr = FixTimes2(&s, &e);
    *start = UnitsFromSeconds(s);
    *stop = UnitsFromSeconds(e);
    return hr;
}

HRESULT CEngineTimelineObj::FixTimes2(REFTIME* start, REFTIME* stop)
{
    if (!start || !stop)
        return E_POINTER;
    // Times land on the frame boundaries of the timeline's default rate.
    double fps = m_timeline ? m_timeline->DefaultFps() : 15.0;
    // Adding 0.5 before truncating rounds a non-negative time to the nearest frame. At 15 fps,
    // 0.51 s is 7.65 frames, becomes frame 8 and comes back as about 0.533 s. A rate of zero or
    // below leaves the times as they were.
    if (fps > 0) {
        *start = static_cast<double>(static_cast<long long>(*start * fps + 0.5)) / fps;
        *stop = static_cast<double>(static_cast<long long>(*stop * fps + 0.5)) / fps;
    }
    return S_OK;
}

HRESULT CEngineTimelineObj::SetStartStop(REFERENCE_TIME start, REFERENCE_TIME stop)
{
    return SetStartStop2(SecondsFromUnits(start), SecondsFromUnits(stop));
}

HRESULT CEngineTimelineObj::SetStartStop2(REFTIME start, REFTIME stop)
{
    // A group's or track's span follows its content.
    if (Is(kLayers))
        return E_NOTIMPL;
    // An empty span, where start equals stop, is accepted.
    if (stop < start || start < 0)
        return E_INVALIDARG;
    m_node.start = start;
    m_node.stop = stop;
    // Runs after both times are stored so that the reordering sees the new span.
    TimelineReorder(m_node);
    return S_OK;
}

HRESULT CEngineTimelineObj::GetPropertySetter(IPropertySetter** setter)
{
    return GetInterfaceProperty(setter, m_setter, S_FALSE);
}

HRESULT CEngineTimelineObj::SetPropertySetter(IPropertySetter* setter)
{
    // The new setter is referenced before the old one is released. Setting the same pointer again
    // could otherwise destroy the object in between. SetSubObject keeps the same order.
    if (setter)
        setter->AddRef();
    if (m_setter)
        m_setter->Release();
    m_setter = setter;
    return S_OK;
}

HRESULT CEngineTimelineObj::GetSubObject(IUnknown** object)
{
    return GetInterfaceProperty(object, m_subObject, S_FALSE);
}

HRESULT CEngineTimelineObj::SetSubObject(IUnknown* object)
{
    if (object)
        object->AddRef();
    if (m_subObject)
        m_subObject->Release();
    m_subObject = object;
    return S_OK;
}

HRESULT CEngineTimelineObj::SetSubObjectGUID(GUID guid)
{
    // The GUID is held twice, here in binary for the COM getters and as text in the node. Change
    // both together, or the node will name a different class than the one clients read back.
    m_subObjectGuid = guid;
    m_node.classId = ClassIdText(guid);
    return S_OK;
}

HRESULT CEngineTimelineObj::SetSubObjectGUIDB(BSTR text)
{
    // Parsing goes into a local, so text that is not valid leaves the stored GUID unchanged.
    GUID guid;
    if (!text || FAILED(CLSIDFromString(text, &guid)))
        return E_INVALIDARG;
    return SetSubObjectGUID(guid);
}

HRESULT CEngineTimelineObj::GetSubObjectGUID(GUID* guid)
{
    return GetProperty(guid, m_subObjectGuid);
}

HRESULT CEngineTimelineObj::GetSubObjectGUIDB(BSTR* text)
{
    if (!text)
        return E_POINTER;
    wchar_t buffer[40];
    StringFromGUID2(m_subObjectGuid, buffer, 40);
    *text = SysAllocString(buffer);
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CEngineTimelineObj::GetSubObjectLoaded(WINBOOL* loaded)
{
    // Reports whether an object instance is held; setting just a GUID does not make this true.
    return GetProperty(loaded, m_subObject != nullptr);
}

HRESULT CEngineTimelineObj::GetTimelineType(TIMELINE_MAJOR_TYPE* type)
{
    return GetProperty(type, static_cast<TIMELINE_MAJOR_TYPE>(m_node.type));
}

HRESULT CEngineTimelineObj::SetTimelineType(TIMELINE_MAJOR_TYPE type)
{
    // A node keeps the kind it was made as.
    return type == m_node.type ? S_OK : E_INVALIDARG;
}

HRESULT CEngineTimelineObj::GetUserID(LONG* id)
{
    return GetProperty(id, m_userId);
}

HRESULT CEngineTimelineObj::SetUserID(LONG id)
{
    m_userId = id;
    return S_OK;
}

HRESULT CEngineTimelineObj::GetGenID(LONG* id)
{
    return GetProperty(id, m_genId);
}

HRESULT CEngineTimelineObj::GetUserName(BSTR* name)
{
    return GetStringProperty(name, m_userName);
}

HRESULT CEngineTimelineObj::SetUserName(BSTR name)
{
    return SetStringProperty(m_userName, name);
}

HRESULT CEngineTimelineObj::GetUserData(BYTE*, LONG*)
{
    return E_NOTIMPL;
}

HRESULT CEngineTimelineObj::SetUserData(BYTE*, LONG)
{
    return E_NOTIMPL;
}

HRESULT CEngineTimelineObj::GetMuted(WINBOOL* muted)
{
    return GetProperty(muted, m_node.muted);
}

HRESULT CEngineTimelineObj::SetMuted(WINBOOL muted)
{
    m_node.muted = muted != FALSE;
    return S_OK;
}

HRESULT CEngineTimelineObj::GetLocked(WINBOOL* locked)
{
    return GetProperty(locked, m_locked);
}

HRESULT CEngineTimelineObj::SetLocked(WINBOOL locked)
{
    m_locked = locked != FALSE;
    return S_OK;
}

// No separate dirty range is tracked, so the node's whole span is reported.
HRESULT CEngineTimelineObj::GetDirtyRange(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    return GetStartStop(start, stop);
}

HRESULT CEngineTimelineObj::GetDirtyRange2(REFTIME* start, REFTIME* stop)
{
    return GetStartStop2(start, stop);
}

HRESULT CEngineTimelineObj::SetDirtyRange(REFERENCE_TIME, REFERENCE_TIME)
{
    return S_OK;  // every render composes afresh: nothing is cached that could be stale
}

HRESULT CEngineTimelineObj::SetDirtyRange2(REFTIME, REFTIME)
{
    return S_OK;
}

HRESULT CEngineTimelineObj::ClearDirty()
{
    return S_OK;
}

HRESULT CEngineTimelineObj::Remove()
{
    return RemoveAll();
}

// Takes the object out of whatever holds it. A group without a parent node is held by the
// timeline's group list, so the timeline does the removal; other nodes are detached from their
// parent, and S_FALSE means there was none.
HRESULT CEngineTimelineObj::RemoveAll()
{
    if (Is(kTimelineGroup) && m_timeline && !m_node.parent)
        return m_timeline->RemGroupFromList(static_cast<IAMTimelineObj*>(this));
    if (!m_node.parent)
        return S_FALSE;
    TimelineDetach(m_node);
    // This may delete the object, so no member may be touched after it.
    Release();  // the reference the parent held
    return S_OK;
}

// As the method's name says, no reference is added, so the caller must not release the pointer.
HRESULT CEngineTimelineObj::GetTimelineNoRef(IAMTimeline** timeline)
{
    if (!timeline)
        return E_POINTER;
    *timeline = m_timeline;
    return m_timeline ? S_OK : E_NOINTERFACE;
}

HRESULT CEngineTimelineObj::GetGroupIBelongTo(IAMTimelineGroup** group)
{
    if (!group)
        return E_POINTER;
    *group = nullptr;
    // Climbs to the root of the tree. A root that is not a group, or is this very node, gives
    // S_FALSE, so a group does not report itself.
    CTimelineNode* node = &m_node;
    while (node->parent)
        node = node->parent;
    if (node->type != kTimelineGroup || node == &m_node)
        return S_FALSE;
    return OwnerOf(node)->QueryInterface(IID_IAMTimelineGroup, reinterpret_cast<void**>(group));
}

HRESULT CEngineTimelineObj::GetEmbedDepth(LONG* depth)
{
    if (!depth)
        return E_POINTER;
    *depth = 0;
    // Counts ancestors: a source on a track inside a composite of a group has depth 3, and the
    // group itself has depth 0.
    for (CTimelineNode* node = m_node.parent; node; node = node->parent)
        ++*depth;
    return S_OK;
}

// --- IAMTimelineComp

HRESULT CEngineTimelineObj::VTrackInsBefore(IAMTimelineObj* virtualTrack, long priority)
{
    return Adopt(virtualTrack, LinkLayer, priority);
}

HRESULT CEngineTimelineObj::VTrackSwapPriorities(long a, long b)
{
    long count = static_cast<long>(m_node.layers.size());
    if (a < 0 || b < 0 || a >= count || b >= count)
        return E_INVALIDARG;
    // A layer's priority is its index in the list, so swapping the two pointers swaps the
    // priorities.
    std::swap(m_node.layers[a], m_node.layers[b]);
    return S_OK;
}

HRESULT CEngineTimelineObj::VTrackGetCount(long* count)
{
    return GetProperty(count, static_cast<long>(m_node.layers.size()));
}

HRESULT CEngineTimelineObj::GetVTrack(IAMTimelineObj** virtualTrack, long which)
{
    // The comma expression clears the caller's pointer before the error is returned; a null out
    // pointer gives E_POINTER instead.
    if (which < 0 || static_cast<size_t>(which) >= m_node.layers.size())
        return virtualTrack ? (*virtualTrack = nullptr, E_INVALIDARG) : E_POINTER;
    return Hand(m_node.layers[which], virtualTrack);
}

HRESULT CEngineTimelineObj::GetCountOfType(long* count, long* countWithComps, TIMELINE_MAJOR_TYPE type)
{
    if (!count || !countWithComps)
        return E_POINTER;
    *count = 0;
    *countWithComps = 0;
    CountOfType(m_node, type, *count, *countWithComps);
    return S_OK;
}

HRESULT CEngineTimelineObj::GetRecursiveLayerOfType(IAMTimelineObj** object, long whichLayer,
                                                    TIMELINE_MAJOR_TYPE type)
{
    long which = whichLayer;
    return GetRecursiveLayerOfTypeI(object, &which, type);
}

// Searches depth first, using *whichLayer as a countdown shared by all levels of the recursion.
// Layers inside a composite are counted before the composite itself. With layers A, a composite
// holding B, then D, all but the composite being tracks, asking for track 1 passes A, drops the
// count to 0 and returns B; track 2 is D.
HRESULT CEngineTimelineObj::GetRecursiveLayerOfTypeI(IAMTimelineObj** object, long* whichLayer,
                                                     TIMELINE_MAJOR_TYPE type)
{
    if (!object || !whichLayer)
        return E_POINTER;
    *object = nullptr;
    for (CTimelineNode* layer : m_node.layers) {
        if (layer->type == kTimelineComposite) {
            HRESULT hr = OwnerOf(layer)->GetRecursiveLayerOfTypeI(object, whichLayer, type);
            // S_FALSE is a success code too, but here it means the composite ran out of matches,
            // so the search goes on with the reduced count.
            if (hr == S_OK)
                return hr;
        }
        if (layer->type & type) {
            if (*whichLayer == 0)
                return Hand(layer, object);
            --*whichLayer;
        }
    }
    return S_FALSE;
}

HRESULT CEngineTimelineObj::GetNextVTrack(IAMTimelineObj* virtualTrack, IAMTimelineObj** next)
{
    if (!next)
        return E_POINTER;
    *next = nullptr;
    CEngineTimelineObj* current = EngineObjectFrom<CEngineTimelineObj>(virtualTrack);
    if (!current)
        return E_INVALIDARG;
    // Only a direct child of this node has a usable position here; any other object gets -1 and is
    // rejected below.
    long priority = current->m_node.parent == &m_node ? TimelinePriority(current->m_node) : -1;
    // Only the priority is needed from here on, so the reference taken for the lookup can go.
    current->Release();
    if (priority < 0)
        return E_INVALIDARG;
    if (static_cast<size_t>(priority + 1) >= m_node.layers.size())
        return S_FALSE;
    return Hand(m_node.layers[priority + 1], next);
}

// --- IAMTimelineVirtualTrack

HRESULT CEngineTimelineObj::TrackGetPriority(long* priority)
{
    return GetProperty(priority, TimelinePriority(m_node));
}

HRESULT CEngineTimelineObj::SetTrackDirty()
{
    return S_OK;
}

// --- IAMTimelineEffect

HRESULT CEngineTimelineObj::EffectGetPriority(long* priority)
{
    return GetProperty(priority, TimelinePriority(m_node));
}

// --- IAMTimelineEffectable

HRESULT CEngineTimelineObj::EffectInsBefore(IAMTimelineObj* effect, long priority)
{
    return Adopt(effect, LinkEffect, priority);
}

HRESULT CEngineTimelineObj::EffectSwapPriorities(long a, long b)
{
    long count = static_cast<long>(m_node.effects.size());
    if (a < 0 || b < 0 || a >= count || b >= count)
        return E_INVALIDARG;
    std::swap(m_node.effects[a], m_node.effects[b]);
    return S_OK;
}

HRESULT CEngineTimelineObj::EffectGetCount(long* count)
{
    return GetProperty(count, static_cast<long>(m_node.effects.size()));
}

HRESULT CEngineTimelineObj::GetEffect(IAMTimelineObj** effect, long which)
{
    if (which < 0 || static_cast<size_t>(which) >= m_node.effects.size())
        return effect ? (*effect = nullptr, E_INVALIDARG) : E_POINTER;
    return Hand(m_node.effects[which], effect);
}

// --- IAMTimelineTransable

HRESULT CEngineTimelineObj::TransAdd(IAMTimelineObj* transition)
{
    return Adopt(transition, LinkTransition, -1);
}

HRESULT CEngineTimelineObj::TransGetCount(long* count)
{
    return GetProperty(count, static_cast<long>(m_node.transitions.size()));
}

HRESULT CEngineTimelineObj::GetNextTrans(IAMTimelineObj** transition, REFERENCE_TIME* inOut)
{
    if (!inOut)
        return E_POINTER;
    double time = SecondsFromUnits(*inOut);
    HRESULT hr = GetNextTrans2(transition, &time);
    *inOut = UnitsFromSeconds(time);
    return hr;
}

// Finds the transition at or after *inOut as TimelineTransitionAt defines it, then moves *inOut to
// that transition's stop so that the caller can pass it in again to step onwards. When nothing is
// found the time stays as it was.
HRESULT CEngineTimelineObj::GetNextTrans2(IAMTimelineObj** transition, REFTIME* inOut)
{
    if (!inOut)
        return E_POINTER;
    HRESULT hr = Hand(TimelineTransitionAt(m_node, *inOut, kSearchForwards), transition);
    // The search is repeated with the still unchanged time, so it finds the same node that was
    // just handed out.
    if (hr == S_OK)
        *inOut = OwnerOf(TimelineTransitionAt(m_node, *inOut, kSearchForwards))->m_node.stop;
    return hr;
}

HRESULT CEngineTimelineObj::GetTransAtTime(IAMTimelineObj** transition, REFERENCE_TIME time, long direction)
{
    return GetTransAtTime2(transition, SecondsFromUnits(time), direction);
}

HRESULT CEngineTimelineObj::GetTransAtTime2(IAMTimelineObj** transition, REFTIME time, long direction)
{
    return Hand(TimelineTransitionAt(m_node, time, direction), transition);
}

// --- IAMTimelineSplittable

HRESULT CEngineTimelineObj::SplitAt(REFERENCE_TIME time)
{
    return SplitAt2(SecondsFromUnits(time));
}

// Cuts a clip in two at time, given in timeline seconds. This object keeps the first part, and a
// new object of the same type becomes the second part under the same parent.
HRESULT CEngineTimelineObj::SplitAt2(REFTIME time)
{
    if (Is(kTimelineTrack)) {
        // Every source the moment falls inside is split there.
        std::vector<CTimelineNode*> sources = m_node.sources;
        // Iterates over a copy because each split adds a node to m_node.sources, which could
        // invalidate iterators into it. The comparisons are strict, so a source that merely starts
        // or ends at this moment stays whole.
        for (CTimelineNode* source : sources)
            if (source->start < time && time < source->stop)
                OwnerOf(source)->SplitAt2(time);
        return S_OK;
    }
    // The second half needs a parent to be linked into, and a cut on or beyond an edge would leave
    // one half empty.
    if (!m_timeline || !m_node.parent || time <= m_node.start || time >= m_node.stop)
        return E_INVALIDARG;
    CEngineTimelineObj* second = new CEngineTimelineObj(m_timeline, m_node.type);
    CTimelineNode& node = second->m_node;
    // The assignment copies every node field, including the tree links, so those are put right
    // next. The owner must be the new object, and the child lists must be emptied because the
    // children and their references stay with the first half; otherwise both objects would release
    // them.
    node = m_node;
    node.owner = second;
    node.parent = nullptr;
    node.layers.clear();
    node.sources.clear();
    node.effects.clear();
    node.transitions.clear();
    // Both halves share one setter object, with SetPropertySetter adding the second half's own
    // reference.
    second->SetPropertySetter(m_setter);
    second->m_subObjectGuid = m_subObjectGuid;
    // Read while the node still has its full span. Both halves use this value, so the media runs
    // on across the cut: if a source at 0 to 10 s plays media 20 to 30 and is cut at 4, where the
    // media time is 24, the halves play 20 to 24 and 24 to 30.
    double splitMedia = TimelineMediaTime(m_node, time);
    node.start = time;
    node.mediaStart = splitMedia;
    // The first half is shortened before the second is linked, so the two do not overlap when the
    // new one joins the parent.
    m_node.stop = time;
    m_node.mediaStop = splitMedia;
    CTimelineNode& parent = *m_node.parent;
    // Sources and transitions are added by their times, while an effect is placed by priority,
    // directly after the one it was cut from.
    bool linked = node.type == kTimelineSource       ? TimelineAddSource(parent, node)
                  : node.type == kTimelineTransition ? TimelineAddTransition(parent, node)
                                                     : TimelineInsertEffect(parent, node, TimelinePriority(m_node) + 1);
    if (!linked) {
        second->Release();
        return E_FAIL;
    }
    return S_OK;  // the parent keeps the new half's one reference
}
