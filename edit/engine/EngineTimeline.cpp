/*
 * Keeps the ordered list of groups that make up a timeline, along with the defaults and switches
 * that callers set on it. Each listed group carries one reference owned by the list, taken when it
 * is added and given back when it is removed or the list is cleared. Questions about length,
 * counts and media files are answered afresh from the groups' nodes, so nothing here needs
 * updating when a clip changes.
 */
#include "edit/engine/EngineObjects.h"

#include <algorithm>

CEngineTimeline::~CEngineTimeline()
{
    ClearAllGroups();
}

// Brings each group's properties up to date before handing out the list. The pointers in the copy
// carry no extra references, so they hold good only while the groups stay alive elsewhere.
std::vector<CEngineTimelineObj*> CEngineTimeline::Groups()
{
    for (CEngineTimelineObj* group : m_groups)
        group->SyncProperties();
    return m_groups;
}

HRESULT CEngineTimeline::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAMTimeline)
        *object = static_cast<IAMTimeline*>(this);
    else if (iid == IID_IVellumarEngineObject)
        *object = static_cast<CEngineObject*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CEngineTimeline::Release()
{
    ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT CEngineTimeline::CreateEmptyNode(IAMTimelineObj** object, TIMELINE_MAJOR_TYPE type)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Only these kinds of node can be created; any other value is refused with the output left
    // null.
    switch (type) {
    case TIMELINE_MAJOR_TYPE_COMPOSITE:
    case TIMELINE_MAJOR_TYPE_TRACK:
    case TIMELINE_MAJOR_TYPE_SOURCE:
    case TIMELINE_MAJOR_TYPE_TRANSITION:
    case TIMELINE_MAJOR_TYPE_EFFECT:
    case TIMELINE_MAJOR_TYPE_GROUP:
        break;
    default:
        return E_INVALIDARG;
    }
    *object = static_cast<IAMTimelineObj*>(new CEngineTimelineObj(this, type));
    return S_OK;
}

// Takes only an object of this engine that is a group, has no parent and is not listed yet. A
// second entry for the same group would be counted and rendered twice.
HRESULT CEngineTimeline::AddGroup(IAMTimelineObj* group)
{
    CEngineTimelineObj* object = EngineObjectFrom<CEngineTimelineObj>(group);
    if (!object)
        return E_INVALIDARG;
    if (object->Node().type != kTimelineGroup || object->Node().parent ||
        std::find(m_groups.begin(), m_groups.end(), object) != m_groups.end()) {
        // A refusal must give back the reference that the lookup took, or the object would never
        // be freed.
        object->Release();
        return E_INVALIDARG;
    }
    m_groups.push_back(object);  // keeps the reference taken above
    return S_OK;
}

HRESULT CEngineTimeline::RemGroupFromList(IAMTimelineObj* group)
{
    CEngineTimelineObj* object = EngineObjectFrom<CEngineTimelineObj>(group);
    if (!object)
        return E_INVALIDARG;
    auto at = std::find(m_groups.begin(), m_groups.end(), object);
    // This returns the lookup's reference. A listed group still has the list's own, which the
    // second Release gives back after the entry is erased; an unlisted one must not lose more than
    // this.
    object->Release();
    if (at == m_groups.end())
        return E_INVALIDARG;
    m_groups.erase(at);
    object->Release();
    return S_OK;
}

HRESULT CEngineTimeline::GetGroup(IAMTimelineObj** group, LONG index)
{
    if (!group)
        return E_POINTER;
    *group = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_groups.size())
        return E_INVALIDARG;
    *group = static_cast<IAMTimelineObj*>(m_groups[index]);
    (*group)->AddRef();
    return S_OK;
}

HRESULT CEngineTimeline::GetGroupCount(LONG* count)
{
    return GetProperty(count, static_cast<LONG>(m_groups.size()));
}

HRESULT CEngineTimeline::ClearAllGroups()
{
    // The list is emptied before the first Release, so whatever runs while a group is destroyed
    // finds no half-released entries in m_groups.
    std::vector<CEngineTimelineObj*> groups;
    groups.swap(m_groups);
    for (CEngineTimelineObj* group : groups)
        group->Release();
    return S_OK;
}

HRESULT CEngineTimeline::GetInsertMode(LONG* mode)
{
    return GetProperty(mode, m_insertMode);
}

HRESULT CEngineTimeline::SetInsertMode(LONG mode)
{
    m_insertMode = mode;
    return S_OK;
}

HRESULT CEngineTimeline::EnableTransitions(WINBOOL enabled)
{
    m_transitions = enabled != FALSE;
    return S_OK;
}

HRESULT CEngineTimeline::TransitionsEnabled(WINBOOL* enabled)
{
    return GetProperty(enabled, m_transitions);
}

HRESULT CEngineTimeline::EnableEffects(WINBOOL enabled)
{
    m_effects = enabled != FALSE;
    return S_OK;
}

HRESULT CEngineTimeline::EffectsEnabled(WINBOOL* enabled)
{
    return GetProperty(enabled, m_effects);
}

HRESULT CEngineTimeline::SetInterestRange(REFERENCE_TIME, REFERENCE_TIME)
{
    return S_OK;  // nothing is kept loaded between renders, so there is no range to free outside of
}

// Seconds are the working unit; this variant only converts the result of GetDuration2 to 100-ns
// units.
HRESULT CEngineTimeline::GetDuration(REFERENCE_TIME* duration)
{
    if (!duration)
        return E_POINTER;
    double seconds = 0;
    HRESULT hr = GetDuration2(&seconds);
    *duration = UnitsFromSeconds(seconds);
    return hr;
}

// The latest end of any group, not a sum: groups that end at 8 s and 12 s give 12. Empty time
// before a group's start counts as well, and a timeline without groups lasts 0.
HRESULT CEngineTimeline::GetDuration2(double* duration)
{
    if (!duration)
        return E_POINTER;
    *duration = 0;
    for (CEngineTimelineObj* group : m_groups) {
        double start, stop;
        TimelineSpan(group->Node(), start, stop);
        *duration = std::max(*duration, stop);
    }
    return S_OK;
}

HRESULT CEngineTimeline::SetDefaultFPS(double fps)
{
    return SetProperty(m_defaultFps, fps, fps > 0);
}

HRESULT CEngineTimeline::GetDefaultFPS(double* fps)
{
    return GetProperty(fps, m_defaultFps);
}

HRESULT CEngineTimeline::IsDirty(WINBOOL* dirty)
{
    if (!dirty)
        return E_POINTER;
    *dirty = TRUE;  // every render composes afresh
    return S_OK;
}

HRESULT CEngineTimeline::GetDirtyRange(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (!start || !stop)
        return E_POINTER;
    *start = 0;
    // Since everything counts as changed, the range always spans the whole timeline.
    return GetDuration(stop);
}

HRESULT CEngineTimeline::GetCountOfType(LONG group, LONG* value, LONG* valueWithComps, TIMELINE_MAJOR_TYPE type)
{
    if (group < 0 || static_cast<size_t>(group) >= m_groups.size())
        return E_INVALIDARG;
    // Counted into locals first, so that the caller may pass null for either result.
    long count = 0, withComps = 0;
    HRESULT hr = m_groups[group]->GetCountOfType(&count, &withComps, type);
    if (value)
        *value = count;
    if (valueWithComps)
        *valueWithComps = withComps;
    return hr;
}

namespace {
// Walks down through the layers and stops at the first missing file. A source without a media name
// needs no file and passes; transitions and effects are not looked at.
bool AllSourcesExist(const CTimelineNode& node)
{
    for (const CTimelineNode* source : node.sources)
        if (!source->mediaName.empty() && GetFileAttributesW(source->mediaName.c_str()) == INVALID_FILE_ATTRIBUTES)
            return false;
    for (const CTimelineNode* layer : node.layers)
        if (!AllSourcesExist(*layer))
            return false;
    return true;
}
}  // namespace

// S_FALSE is a success code, so a caller that tests only with FAILED will not notice a missing
// file. The arguments have no influence on the check.
HRESULT CEngineTimeline::ValidateSourceNames(LONG, IMediaLocator*, LONG_PTR)
{
    // No locator searches other folders here: a missing file stays missing, which the caller learns.
    for (CEngineTimelineObj* group : m_groups)
        if (!AllSourcesExist(group->Node()))
            return S_FALSE;
    return S_OK;
}

HRESULT CEngineTimeline::SetDefaultTransition(GUID* guid)
{
    if (!guid)
        return E_POINTER;
    m_defaultTransition = *guid;
    return S_OK;
}

HRESULT CEngineTimeline::GetDefaultTransition(GUID* guid)
{
    return GetProperty(guid, m_defaultTransition);
}

HRESULT CEngineTimeline::SetDefaultEffect(GUID* guid)
{
    if (!guid)
        return E_POINTER;
    m_defaultEffect = *guid;
    return S_OK;
}

HRESULT CEngineTimeline::GetDefaultEffect(GUID* guid)
{
    return GetProperty(guid, m_defaultEffect);
}

HRESULT CEngineTimeline::SetDefaultTransitionB(BSTR text)
{
    // Parsed into a local, so text that is not a valid class id leaves the present default
    // untouched.
    GUID guid;
    if (!text || FAILED(CLSIDFromString(text, &guid)))
        return E_INVALIDARG;
    return SetDefaultTransition(&guid);
}

HRESULT CEngineTimeline::GetDefaultTransitionB(BSTR* text)
{
    if (!text)
        return E_POINTER;
    // The text form of a GUID takes 38 characters with its braces, plus the terminating null, so
    // 40 is enough. The caller frees the returned string with SysFreeString.
    wchar_t buffer[40];
    StringFromGUID2(m_defaultTransition, buffer, 40);
    *text = SysAllocString(buffer);
    return S_OK;
}

HRESULT CEngineTimeline::SetDefaultEffectB(BSTR text)
{
    // Like the transition's setter, this replaces the default only once the text has been parsed.
    GUID guid;
    if (!text || FAILED(CLSIDFromString(text, &guid)))
        return E_INVALIDARG;
    return SetDefaultEffect(&guid);
}

HRESULT CEngineTimeline::GetDefaultEffectB(BSTR* text)
{
    if (!text)
        return E_POINTER;
    wchar_t buffer[40];
    StringFromGUID2(m_defaultEffect, buffer, 40);
    *text = SysAllocString(buffer);
    return S_OK;
}
