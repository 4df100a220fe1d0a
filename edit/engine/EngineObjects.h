// The COM objects of our editing engine: the timeline, its nodes and the property setter. Each timeline node
// wraps one CTimelineNode and answers the interfaces of its kind; a parent holds a reference to each child it
// links, the timeline one to each group. The render engine and the media detector reach the C++ objects
// behind the interfaces through EngineObjectFrom.
#pragma once

#include "edit/engine/EditingServices.h"
#include "edit/engine/TimelineModel.h"

#include <atomic>
#include <string>
#include <vector>

// The nodes point to their timeline and the timeline lists its nodes, so one of the two has to be
// named before it is defined. Until the full definition further down, only pointers and references
// to it can be used, so inline code in CEngineTimelineObj cannot call its methods.
class CEngineTimeline;

// Answered by QueryInterface of every engine object with the object itself (one reference added).
EXTERN_C const GUID IID_IVellumarEngineObject;

// A common base gives QueryInterface one fixed pointer type to return for the private id. The
// classes below inherit IUnknown several times over, so a bare IUnknown pointer would not say
// which base it belongs to, while a CEngineObject pointer can be cast to the real class.
class CEngineObject : public IUnknown {
public:
    // Being virtual, it lets an object be destroyed through any pointer to this base, and it is
    // inherited by each engine class.
    virtual ~CEngineObject() = default;
};

// The engine object behind an interface of ours, with a reference the caller releases, or null when the
// interface belongs to someone else's object.
template <typename T>
T* EngineObjectFrom(IUnknown* unknown)
{
    // Starts as null so that the test below also catches a QueryInterface that reports success
    // without storing anything.
    CEngineObject* object = nullptr;
    // The reinterpret_cast adjusts nothing: the bits QueryInterface stores are read back as a
    // CEngineObject pointer. An implementation therefore has to store
    // static_cast<CEngineObject*>(this) for this id, since a pointer to any other base lies at
    // another offset. An object that does not know the id fails here and no reference is taken.
    if (!unknown || FAILED(unknown->QueryInterface(IID_IVellumarEngineObject, reinterpret_cast<void**>(&object))) ||
        !object)
        return nullptr;
    // The reference taken by QueryInterface passes to the caller together with the typed pointer,
    // so nothing is added or released on this path.
    if (T* typed = dynamic_cast<T*>(object))
        return typed;
    // The object is ours but of another class, for instance a property setter where a timeline was
    // asked for. The caller gets null and cannot release it, so the reference is given back here,
    // or the object would leak.
    object->Release();
    return nullptr;
}

// The way back from UnitsFromSeconds. Both work on whole media times, so a value read in seconds
// and stored again comes back to the same unit for any realistic duration.
inline double SecondsFromUnits(REFERENCE_TIME units)
{
    // There are ten million units of 100 nanoseconds in a second: 15000000 gives 1.5. A double
    // holds whole units exactly up to 2^53, which is about 28 years of media time.
    return static_cast<double>(units) / 1e7;
}

// Seconds must be finite and small enough for the product to fit 64 bits, since the conversion of
// a larger double to an integer is undefined.
inline REFERENCE_TIME UnitsFromSeconds(double seconds)
{
    // The cast cuts towards zero, so half a unit is added away from zero first to round to the
    // nearest. Two thirds of a second is 6666666.67 units, becomes 6666667.17 and is cut to
    // 6666667, where a bare cast would give 6666666. The negative branch gives -6666667 for the
    // same time before zero.
    return static_cast<REFERENCE_TIME>(seconds * 1e7 + (seconds < 0 ? -0.5 : 0.5));
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string ClassIdText(const GUID& guid);

// The nodes' properties as their interfaces hand them out and take them: a
// value into an out pointer (E_POINTER for a null one), a string as a new
// BSTR the caller frees, and a value stored when it is valid (E_INVALIDARG
// when not).
template <typename T, typename V>
HRESULT GetProperty(T* out, const V& value)
{
    // Only the pointer is checked, so a getter whose object has the wrong kind has to test that
    // before coming here. The cast below lets a bool field fill a WINBOOL as 1 or 0, and an int
    // fill an enumeration.
    if (!out)
        return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}
// A BSTR carries its length in front of the text and is freed with SysFreeString, so the
// characters of the std::wstring cannot be handed out directly.
HRESULT GetStringProperty(BSTR* out, const std::wstring& value);
// An object handed out with a reference the caller releases; `missing` when
// there is none.
template <typename I, typename V>
HRESULT GetInterfaceProperty(I** out, V* value, HRESULT missing)
{
    if (!out)
        return E_POINTER;
    *out = value;
    // The out pointer has already been set to null at this point, so the caller does not read a
    // stale pointer when `missing` comes back. `missing` is the calling getter's choice and may be
    // a success code or an error.
    if (!value)
        return missing;
    // The reference is added last, when the pointer has really been handed out; the early returns
    // above give the caller nothing to release.
    value->AddRef();
    return S_OK;
}
template <typename T, typename V>
HRESULT SetProperty(T& field, const V& value, bool valid = true)
{
    // The caller works out `valid` before the call, so a refused value leaves the field exactly as
    // it was.
    if (!valid)
        return E_INVALIDARG;
    // The cast can narrow: a WINBOOL of 5 stored in a bool field becomes true, and GetProperty
    // then returns it as 1. Callers should compare such flags with zero and not with the number
    // they set.
    field = static_cast<T>(value);
    return S_OK;
}
// The field is a std::wstring with characters of its own, so the BSTR remains the caller's to
// free.
HRESULT SetStringProperty(std::wstring& field, BSTR value);

// Holds property values as a list of CTimelineProperty, filled through the interface and read
// directly by engine code through Properties(). It inherits IUnknown twice, and the single
// QueryInterface, AddRef and Release here override both, so either base pointer works on the same
// count.
class CEnginePropertySetter : public CEngineObject, public IPropertySetter {
public:
    // A new setter already counts one reference, which belongs to whoever created it. Handing it
    // out through QueryInterface adds another, so the first has to be released afterwards.
    CEnginePropertySetter() = default;
    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // The count is atomic, so references may be taken and dropped from several threads. That
    // protects the lifetime only, not the property list.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;
    // IPropertySetter
    HRESULT STDMETHODCALLTYPE LoadXML(IUnknown* xml) override;
    HRESULT STDMETHODCALLTYPE PrintXML(char* xml, int size, int* printed, int indent) override;
    HRESULT STDMETHODCALLTYPE CloneProps(IPropertySetter** setter, REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE AddProp(DEXTER_PARAM param, DEXTER_VALUE* value) override;
    // Both arrays come from the setter and share one count. Their entries carry strings and
    // variants of their own, so freeing the bare arrays is not enough: they go back through
    // FreeProps with the same count.
    HRESULT STDMETHODCALLTYPE GetProps(LONG* count, DEXTER_PARAM** params, DEXTER_VALUE** values) override;
    HRESULT STDMETHODCALLTYPE FreeProps(LONG count, DEXTER_PARAM* params, DEXTER_VALUE* values) override;
    HRESULT STDMETHODCALLTYPE ClearProps() override;
    HRESULT STDMETHODCALLTYPE SaveToBlob(LONG* size, BYTE** blob) override;
    HRESULT STDMETHODCALLTYPE LoadFromBlob(LONG size, BYTE* blob) override;
    HRESULT STDMETHODCALLTYPE SetProps(IUnknown* target, REFERENCE_TIME now) override;

    // The values as the composer reads them (seconds from the object's start).
    const std::vector<CTimelineProperty>& Properties() const { return m_properties; }

private:
    std::atomic<ULONG> m_refs{1};
    // Properties() returns this vector itself and not a copy. A reader has to keep a reference to
    // the setter, and no property may be added or cleared while the list is being walked.
    std::vector<CTimelineProperty> m_properties;
};

// One class stands for every kind of node, and the type in m_node tells which it is. Having all
// the methods does not mean they apply, so the type decides which interfaces are answered. Each of
// the twelve bases brings its own IUnknown, so `this` does not convert to IUnknown by itself: a
// base must be named, and the same one each time, because COM compares that pointer to tell
// objects apart.
class CEngineTimelineObj : public CEngineObject,
                           public IAMTimelineObj,
                           public IAMTimelineComp,
                           public IAMTimelineGroup,
                           public IAMTimelineTrack,
                           public IAMTimelineSrc,
                           public IAMTimelineEffect,
                           public IAMTimelineTrans,
                           public IAMTimelineEffectable,
                           public IAMTimelineTransable,
                           public IAMTimelineVirtualTrack,
                           public IAMTimelineSplittable {
public:
    // The timeline is stored without a reference. The type is used as a bit in Is(), and m_genId
    // has no initialiser of its own, so the constructor has to give it a value.
    CEngineTimelineObj(CEngineTimeline* timeline, int type);
    ~CEngineTimelineObj() override;

    // Returns the object's own node, open to change. Its address is valid only as long as the
    // object lives, so whoever keeps it needs a reference to the object.
    CTimelineNode& Node() { return m_node; }
    // The node with the properties of its property setter brought in, and the same for every node below it.
    void SyncProperties();
    // Cuts the link back to a timeline that is going away while someone still holds this node. As
    // the pointer is not counted, it would otherwise dangle, and after this call code that uses
    // m_timeline has to expect null.
    void ClearTimeline() { m_timeline = nullptr; }

    // IUnknown (one for all the interfaces)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // One count serves all the interfaces, so a reference taken through IAMTimelineSrc can be
    // released through IAMTimelineObj.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;

    // IAMTimelineObj
    HRESULT STDMETHODCALLTYPE GetStartStop(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT STDMETHODCALLTYPE GetStartStop2(REFTIME* start, REFTIME* stop) override;
    HRESULT STDMETHODCALLTYPE FixTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT STDMETHODCALLTYPE FixTimes2(REFTIME* start, REFTIME* stop) override;
    HRESULT STDMETHODCALLTYPE SetStartStop(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE SetStartStop2(REFTIME start, REFTIME stop) override;
    HRESULT STDMETHODCALLTYPE GetPropertySetter(IPropertySetter** setter) override;
    // The setter remains a separate object that its owner may go on filling after this call, which
    // is why SyncProperties exists to bring the values into the node.
    HRESULT STDMETHODCALLTYPE SetPropertySetter(IPropertySetter* setter) override;
    HRESULT STDMETHODCALLTYPE GetSubObject(IUnknown** object) override;
    HRESULT STDMETHODCALLTYPE SetSubObject(IUnknown* object) override;
    HRESULT STDMETHODCALLTYPE SetSubObjectGUID(GUID guid) override;
    HRESULT STDMETHODCALLTYPE SetSubObjectGUIDB(BSTR guid) override;
    HRESULT STDMETHODCALLTYPE GetSubObjectGUID(GUID* guid) override;
    HRESULT STDMETHODCALLTYPE GetSubObjectGUIDB(BSTR* guid) override;
    HRESULT STDMETHODCALLTYPE GetSubObjectLoaded(WINBOOL* loaded) override;
    HRESULT STDMETHODCALLTYPE GetTimelineType(TIMELINE_MAJOR_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE SetTimelineType(TIMELINE_MAJOR_TYPE type) override;
    HRESULT STDMETHODCALLTYPE GetUserID(LONG* id) override;
    HRESULT STDMETHODCALLTYPE SetUserID(LONG id) override;
    // The interface has no matching setter, unlike the user id: this number comes from the engine,
    // the user id from the application.
    HRESULT STDMETHODCALLTYPE GetGenID(LONG* id) override;
    HRESULT STDMETHODCALLTYPE GetUserName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE SetUserName(BSTR name) override;
    HRESULT STDMETHODCALLTYPE GetUserData(BYTE* data, LONG* size) override;
    HRESULT STDMETHODCALLTYPE SetUserData(BYTE* data, LONG size) override;
    HRESULT STDMETHODCALLTYPE GetMuted(WINBOOL* muted) override;
    HRESULT STDMETHODCALLTYPE SetMuted(WINBOOL muted) override;
    HRESULT STDMETHODCALLTYPE GetLocked(WINBOOL* locked) override;
    HRESULT STDMETHODCALLTYPE SetLocked(WINBOOL locked) override;
    HRESULT STDMETHODCALLTYPE GetDirtyRange(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT STDMETHODCALLTYPE GetDirtyRange2(REFTIME* start, REFTIME* stop) override;
    HRESULT STDMETHODCALLTYPE SetDirtyRange(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE SetDirtyRange2(REFTIME start, REFTIME stop) override;
    HRESULT STDMETHODCALLTYPE ClearDirty() override;
    // The parent holds one of the references to this object. A caller that wants to go on using
    // the node after taking it out, for example to add it elsewhere, needs a reference of its own.
    HRESULT STDMETHODCALLTYPE Remove() override;
    HRESULT STDMETHODCALLTYPE RemoveAll() override;
    // The pointer comes without a reference, so the caller must not release it. GetTimeline of the
    // group interface below follows the usual COM rule and does add one.
    HRESULT STDMETHODCALLTYPE GetTimelineNoRef(IAMTimeline** timeline) override;
    HRESULT STDMETHODCALLTYPE GetGroupIBelongTo(IAMTimelineGroup** group) override;
    HRESULT STDMETHODCALLTYPE GetEmbedDepth(LONG* depth) override;

    // IAMTimelineComp
    HRESULT STDMETHODCALLTYPE VTrackInsBefore(IAMTimelineObj* virtualTrack, long priority) override;
    HRESULT STDMETHODCALLTYPE VTrackSwapPriorities(long priorityA, long priorityB) override;
    HRESULT STDMETHODCALLTYPE VTrackGetCount(long* count) override;
    HRESULT STDMETHODCALLTYPE GetVTrack(IAMTimelineObj** virtualTrack, long which) override;
    HRESULT STDMETHODCALLTYPE GetCountOfType(long* count, long* countWithComps, TIMELINE_MAJOR_TYPE type) override;
    HRESULT STDMETHODCALLTYPE GetRecursiveLayerOfType(IAMTimelineObj** object, long whichLayer,
                                                      TIMELINE_MAJOR_TYPE type) override;
    HRESULT STDMETHODCALLTYPE GetRecursiveLayerOfTypeI(IAMTimelineObj** object, long* whichLayer,
                                                       TIMELINE_MAJOR_TYPE type) override;
    HRESULT STDMETHODCALLTYPE GetNextVTrack(IAMTimelineObj* virtualTrack, IAMTimelineObj** next) override;

    // IAMTimelineGroup
    HRESULT STDMETHODCALLTYPE SetTimeline(IAMTimeline* timeline) override;
    HRESULT STDMETHODCALLTYPE GetTimeline(IAMTimeline** timeline) override;
    HRESULT STDMETHODCALLTYPE GetPriority(LONG* priority) override;
    // The structure points to a separately allocated format block, so copying the structure alone
    // would leave two owners of one block. The caller gets a type whose format it frees itself.
    HRESULT STDMETHODCALLTYPE GetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE SetOutputFPS(double fps) override;
    HRESULT STDMETHODCALLTYPE GetOutputFPS(double* fps) override;
    HRESULT STDMETHODCALLTYPE SetGroupName(BSTR name) override;
    HRESULT STDMETHODCALLTYPE GetGroupName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE SetPreviewMode(WINBOOL preview) override;
    HRESULT STDMETHODCALLTYPE GetPreviewMode(WINBOOL* preview) override;
    HRESULT STDMETHODCALLTYPE SetMediaTypeForVB(LONG type) override;
    HRESULT STDMETHODCALLTYPE GetOutputBuffering(int* buffer) override;
    HRESULT STDMETHODCALLTYPE SetOutputBuffering(int buffer) override;
    HRESULT STDMETHODCALLTYPE SetSmartRecompressFormat(LONG* format) override;
    HRESULT STDMETHODCALLTYPE GetSmartRecompressFormat(LONG** format) override;
    HRESULT STDMETHODCALLTYPE IsSmartRecompressFormatSet(WINBOOL* set) override;
    HRESULT STDMETHODCALLTYPE IsRecompressFormatDirty(WINBOOL* dirty) override;
    HRESULT STDMETHODCALLTYPE ClearRecompressFormatDirty() override;
    HRESULT STDMETHODCALLTYPE SetRecompFormatFromSource(IAMTimelineSrc* source) override;

    // IAMTimelineTrack
    HRESULT STDMETHODCALLTYPE SrcAdd(IAMTimelineObj* source) override;
    HRESULT STDMETHODCALLTYPE GetNextSrc(IAMTimelineObj** source, REFERENCE_TIME* inOut) override;
    HRESULT STDMETHODCALLTYPE GetNextSrc2(IAMTimelineObj** source, REFTIME* inOut) override;
    HRESULT STDMETHODCALLTYPE MoveEverythingBy(REFERENCE_TIME start, REFERENCE_TIME moveBy) override;
    HRESULT STDMETHODCALLTYPE MoveEverythingBy2(REFTIME start, REFTIME moveBy) override;
    HRESULT STDMETHODCALLTYPE GetSourcesCount(long* count) override;
    HRESULT STDMETHODCALLTYPE AreYouBlank(long* blank) override;
    HRESULT STDMETHODCALLTYPE GetSrcAtTime(IAMTimelineObj** source, REFERENCE_TIME time, long direction) override;
    HRESULT STDMETHODCALLTYPE GetSrcAtTime2(IAMTimelineObj** source, REFTIME time, long direction) override;
    HRESULT STDMETHODCALLTYPE InsertSpace(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE InsertSpace2(REFTIME start, REFTIME stop) override;
    HRESULT STDMETHODCALLTYPE ZeroBetween(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE ZeroBetween2(REFTIME start, REFTIME stop) override;
    HRESULT STDMETHODCALLTYPE GetNextSrcEx(IAMTimelineObj* last, IAMTimelineObj** next) override;

    // IAMTimelineSrc
    HRESULT STDMETHODCALLTYPE GetMediaTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    // Media times are positions within the source file, while GetStartStop gives the place on the
    // timeline. Moving a clip changes the second pair and trimming its beginning changes both, so
    // the two must not be mixed up.
    HRESULT STDMETHODCALLTYPE GetMediaTimes2(REFTIME* start, REFTIME* stop) override;
    HRESULT STDMETHODCALLTYPE ModifyStopTime(REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE ModifyStopTime2(REFTIME stop) override;
    HRESULT STDMETHODCALLTYPE FixMediaTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT STDMETHODCALLTYPE FixMediaTimes2(REFTIME* start, REFTIME* stop) override;
    HRESULT STDMETHODCALLTYPE SetMediaTimes(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE SetMediaTimes2(REFTIME start, REFTIME stop) override;
    HRESULT STDMETHODCALLTYPE SetMediaLength(REFERENCE_TIME length) override;
    HRESULT STDMETHODCALLTYPE SetMediaLength2(REFTIME length) override;
    HRESULT STDMETHODCALLTYPE GetMediaLength(REFERENCE_TIME* length) override;
    HRESULT STDMETHODCALLTYPE GetMediaLength2(REFTIME* length) override;
    HRESULT STDMETHODCALLTYPE GetMediaName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE SetMediaName(BSTR name) override;
    HRESULT STDMETHODCALLTYPE SpliceWithNext(IAMTimelineObj* next) override;
    HRESULT STDMETHODCALLTYPE GetStreamNumber(LONG* number) override;
    HRESULT STDMETHODCALLTYPE SetStreamNumber(LONG number) override;
    // The rate is the media length divided by the length on the timeline. Media from 0 to 4
    // seconds placed at 10 to 12 seconds runs at 4 / 2 = 2, which is not normal.
    HRESULT STDMETHODCALLTYPE IsNormalRate(WINBOOL* normal) override;
    HRESULT STDMETHODCALLTYPE GetDefaultFPS(double* fps) override;
    HRESULT STDMETHODCALLTYPE SetDefaultFPS(double fps) override;
    HRESULT STDMETHODCALLTYPE GetStretchMode(int* mode) override;
    HRESULT STDMETHODCALLTYPE SetStretchMode(int mode) override;

    // IAMTimelineEffect
    HRESULT STDMETHODCALLTYPE EffectGetPriority(long* priority) override;

    // IAMTimelineTrans
    HRESULT STDMETHODCALLTYPE GetCutPoint(REFERENCE_TIME* time) override;
    HRESULT STDMETHODCALLTYPE GetCutPoint2(REFTIME* time) override;
    HRESULT STDMETHODCALLTYPE SetCutPoint(REFERENCE_TIME time) override;
    HRESULT STDMETHODCALLTYPE SetCutPoint2(REFTIME time) override;
    HRESULT STDMETHODCALLTYPE GetSwapInputs(BOOL* swap) override;
    HRESULT STDMETHODCALLTYPE SetSwapInputs(BOOL swap) override;
    HRESULT STDMETHODCALLTYPE GetCutsOnly(BOOL* cutsOnly) override;
    HRESULT STDMETHODCALLTYPE SetCutsOnly(BOOL cutsOnly) override;

    // IAMTimelineEffectable
    HRESULT STDMETHODCALLTYPE EffectInsBefore(IAMTimelineObj* effect, long priority) override;
    HRESULT STDMETHODCALLTYPE EffectSwapPriorities(long priorityA, long priorityB) override;
    HRESULT STDMETHODCALLTYPE EffectGetCount(long* count) override;
    HRESULT STDMETHODCALLTYPE GetEffect(IAMTimelineObj** effect, long which) override;

    // IAMTimelineTransable
    HRESULT STDMETHODCALLTYPE TransAdd(IAMTimelineObj* transition) override;
    HRESULT STDMETHODCALLTYPE TransGetCount(long* count) override;
    HRESULT STDMETHODCALLTYPE GetNextTrans(IAMTimelineObj** transition, REFERENCE_TIME* inOut) override;
    HRESULT STDMETHODCALLTYPE GetNextTrans2(IAMTimelineObj** transition, REFTIME* inOut) override;
    HRESULT STDMETHODCALLTYPE GetTransAtTime(IAMTimelineObj** transition, REFERENCE_TIME time, long direction) override;
    HRESULT STDMETHODCALLTYPE GetTransAtTime2(IAMTimelineObj** transition, REFTIME time, long direction) override;

    // IAMTimelineVirtualTrack
    HRESULT STDMETHODCALLTYPE TrackGetPriority(long* priority) override;
    HRESULT STDMETHODCALLTYPE SetTrackDirty() override;

    // IAMTimelineSplittable
    HRESULT STDMETHODCALLTYPE SplitAt(REFERENCE_TIME time) override;
    HRESULT STDMETHODCALLTYPE SplitAt2(REFTIME time) override;

private:
    // `types` is a mask, so one call can test for several kinds at once, and a single shared bit
    // is enough. A node of type 2 matches the mask 3 (1 | 2) but not 5 (1 | 4).
    bool Is(int types) const { return (m_node.type & types) != 0; }
    // Links a child of ours: the child's node into our node's list, a reference to the child kept.
    HRESULT Adopt(IAMTimelineObj* child, bool (*link)(CTimelineNode&, CTimelineNode&, long), long priority);
    // The model's lists lead to CTimelineNode, whereas callers want the COM object around it. This
    // makes that step for the look-ups, and being static it can serve a node of any object, not
    // just this one.
    static HRESULT Hand(CTimelineNode* node, IAMTimelineObj** out);
    // Gives back the references that Adopt took, one for each linked child. The links in the node
    // have to go with them, since a child may be destroyed as soon as its reference is released.
    void ReleaseChildren();

    // Starts at one for the creator. An atomic member also makes the class impossible to copy,
    // which suits an object whose node is linked by address.
    std::atomic<ULONG> m_refs{1};
    CEngineTimeline* m_timeline;  // not held: the timeline outlives what it made in every use of it
    // Held by value, so the node lives and dies with the object. Parents link to it by address,
    // and the reference the parent keeps is what stops that address from dangling.
    CTimelineNode m_node;
    // Null until a setter is given. When replacing a raw COM pointer like this one, add the new
    // reference before releasing the old, as both may be the same object and the release could be
    // its last.
    IPropertySetter* m_setter = nullptr;
    IUnknown* m_subObject = nullptr;
    // The sub-object can be named by class id as well as given as an object, so this and the
    // pointer above are separate. GUID_NULL stands for none named.
    GUID m_subObjectGuid = GUID_NULL;
    LONG m_userId = 0;
    // The one plain number here without a default: any new constructor must set it, or GetGenID
    // would return an undefined value.
    LONG m_genId;
    std::wstring m_userName;
    bool m_locked = false;
    int m_stretchMode = 0;
    // The braces zero the whole structure, so there is no format block to free before a type has
    // been set. Once set, the block belongs to this object, and a new type has to free the old
    // block before replacing it.
    AM_MEDIA_TYPE m_mediaType{};
};

// The root of the tree and the factory of its nodes. It keeps the groups alive through its
// references, numbers the nodes, and holds the switches and defaults that apply to the timeline as
// a whole. Nodes point back to it without a reference, since a counted link in both directions
// would keep both sides alive for good.
class CEngineTimeline : public CEngineObject, public IAMTimeline {
public:
    CEngineTimeline() = default;
    ~CEngineTimeline() override;

    // The groups in the order they were added, each with the properties of its setters brought in.
    std::vector<CEngineTimelineObj*> Groups();
    // Increments before returning, so the first id is 1 and 0 is not given out. The counter is a
    // plain LONG, unlike the reference count, so nodes are to be created from one thread at a
    // time.
    LONG NextGenId() { return ++m_lastGenId; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;

    // The new node belongs to the caller and is not yet part of the tree: it gets there only when
    // it is added to a parent, or for a group through AddGroup.
    HRESULT STDMETHODCALLTYPE CreateEmptyNode(IAMTimelineObj** object, TIMELINE_MAJOR_TYPE type) override;
    // The list takes a reference of its own, so the caller still releases the one it got from
    // CreateEmptyNode.
    HRESULT STDMETHODCALLTYPE AddGroup(IAMTimelineObj* group) override;
    HRESULT STDMETHODCALLTYPE RemGroupFromList(IAMTimelineObj* group) override;
    // The index counts in the order the groups were added, so removing a group shifts the ones
    // after it. The group comes back with a reference the caller releases.
    HRESULT STDMETHODCALLTYPE GetGroup(IAMTimelineObj** group, LONG index) override;
    HRESULT STDMETHODCALLTYPE GetGroupCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE ClearAllGroups() override;
    HRESULT STDMETHODCALLTYPE GetInsertMode(LONG* mode) override;
    HRESULT STDMETHODCALLTYPE SetInsertMode(LONG mode) override;
    HRESULT STDMETHODCALLTYPE EnableTransitions(WINBOOL enabled) override;
    HRESULT STDMETHODCALLTYPE TransitionsEnabled(WINBOOL* enabled) override;
    HRESULT STDMETHODCALLTYPE EnableEffects(WINBOOL enabled) override;
    HRESULT STDMETHODCALLTYPE EffectsEnabled(WINBOOL* enabled) override;
    HRESULT STDMETHODCALLTYPE SetInterestRange(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT STDMETHODCALLTYPE GetDuration(REFERENCE_TIME* duration) override;
    HRESULT STDMETHODCALLTYPE GetDuration2(double* duration) override;
    HRESULT STDMETHODCALLTYPE SetDefaultFPS(double fps) override;
    HRESULT STDMETHODCALLTYPE GetDefaultFPS(double* fps) override;
    HRESULT STDMETHODCALLTYPE IsDirty(WINBOOL* dirty) override;
    HRESULT STDMETHODCALLTYPE GetDirtyRange(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT STDMETHODCALLTYPE GetCountOfType(LONG group, LONG* value, LONG* valueWithComps,
                                             TIMELINE_MAJOR_TYPE type) override;
    HRESULT STDMETHODCALLTYPE ValidateSourceNames(LONG flags, IMediaLocator* locator, LONG_PTR notifyEvent) override;
    HRESULT STDMETHODCALLTYPE SetDefaultTransition(GUID* guid) override;
    HRESULT STDMETHODCALLTYPE GetDefaultTransition(GUID* guid) override;
    HRESULT STDMETHODCALLTYPE SetDefaultEffect(GUID* guid) override;
    HRESULT STDMETHODCALLTYPE GetDefaultEffect(GUID* guid) override;
    // The forms ending in B carry the class id as text in a BSTR, which has to be parsed and can
    // therefore be malformed, where the GUID forms cannot.
    HRESULT STDMETHODCALLTYPE SetDefaultTransitionB(BSTR guid) override;
    HRESULT STDMETHODCALLTYPE GetDefaultTransitionB(BSTR* guid) override;
    HRESULT STDMETHODCALLTYPE SetDefaultEffectB(BSTR guid) override;
    HRESULT STDMETHODCALLTYPE GetDefaultEffectB(BSTR* guid) override;

    // These three plain accessors spare engine code the out pointers and result codes of the
    // interface methods. They return the current value, so a change made during a render would
    // show up at the next read.
    bool TransitionsOn() const { return m_transitions; }
    bool EffectsOn() const { return m_effects; }
    double DefaultFps() const { return m_defaultFps; }

private:
    std::atomic<ULONG> m_refs{1};
    std::vector<CEngineTimelineObj*> m_groups;  // one reference each
    // The last id handed out, not the next one. It only grows, so the id of a removed node is not
    // used again.
    LONG m_lastGenId = 0;
    LONG m_insertMode = 1;
    bool m_transitions = true;
    bool m_effects = true;
    // Applies until SetDefaultFPS is called. At 15 frames a second one frame lasts 666666.67
    // units, which UnitsFromSeconds rounds to 666667, so frame times are better worked out from
    // the frame number than by adding up rounded lengths.
    double m_defaultFps = 15.0;
    // GUID_NULL in this field and the next means that no default has been chosen.
    GUID m_defaultTransition = GUID_NULL;
    GUID m_defaultEffect = GUID_NULL;
};
