// The DirectShow Editing Services interfaces the video editor works through.
//
// MinGW's <qedit.h> already declares the timeline, its object, group and source interfaces, the media detector
// and the property setter; this header adds the composition, track, effect and transition interfaces, the
// secondary interfaces of a timeline object and the render engine, in the method order the public documentation
// gives them, so the same calls reach the system's objects on Windows and our own engine where those are missing.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <dshow.h>
#include <qedit.h>

// Search directions of the "…AtTime" look-ups.
#ifndef DEXTERF_EXACTLY_AT
#define DEXTERF_EXACTLY_AT 0
// The parentheses keep the minus sign bound to the 1 wherever the macro lands in a larger
// expression. The guard tests DEXTERF_EXACTLY_AT alone, so a header that already defines that name
// has to supply this value and the next one as well.
#define DEXTERF_BOUNDING (-1)
#define DEXTERF_FORWARDS 1
#endif

// A call through this interface goes by position in the virtual table: the three IUnknown methods
// come first, so VTrackInsBefore is the fourth slot. Adding, dropping or moving a method here
// still compiles, but calls on a system object would then land in a different method with the
// wrong arguments. The same holds for the other interfaces below.
struct IAMTimelineComp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE VTrackInsBefore(IAMTimelineObj* virtualTrack, long priority) = 0;
    virtual HRESULT STDMETHODCALLTYPE VTrackSwapPriorities(long priorityA, long priorityB) = 0;
    virtual HRESULT STDMETHODCALLTYPE VTrackGetCount(long* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVTrack(IAMTimelineObj** virtualTrack, long which) = 0;
    // Two separate results come back through the pointers: the count without compositions and the
    // count with them, so both need a variable of their own.
    virtual HRESULT STDMETHODCALLTYPE GetCountOfType(long* count, long* countWithComps, TIMELINE_MAJOR_TYPE type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRecursiveLayerOfType(IAMTimelineObj** object, long whichLayer,
                                                              TIMELINE_MAJOR_TYPE type) = 0;
    // The layer number goes in by pointer here, so a search that descends through nested
    // compositions can pass the remaining count from level to level, which the by-value form above
    // cannot do.
    virtual HRESULT STDMETHODCALLTYPE GetRecursiveLayerOfTypeI(IAMTimelineObj** object, long* whichLayer,
                                                               TIMELINE_MAJOR_TYPE type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNextVTrack(IAMTimelineObj* virtualTrack, IAMTimelineObj** next) = 0;
};

// Several methods come in pairs that differ only in the time unit. REFERENCE_TIME is a 64-bit
// count of 100-nanosecond units and REFTIME is a double in seconds, so 1.5 seconds is 15000000 in
// the first form and 1.5 in the "2" form. A number converts silently from one to the other, so a
// mix-up of the two compiles.
struct IAMTimelineTrack : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SrcAdd(IAMTimelineObj* source) = 0;
    // The time is read as well as written: it says where to search from and comes back changed for
    // the next call. It has to be set before the first call, and an enumeration keeps the same
    // variable from call to call.
    virtual HRESULT STDMETHODCALLTYPE GetNextSrc(IAMTimelineObj** source, REFERENCE_TIME* inOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNextSrc2(IAMTimelineObj** source, REFTIME* inOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEverythingBy(REFERENCE_TIME start, REFERENCE_TIME moveBy) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEverythingBy2(REFTIME start, REFTIME moveBy) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSourcesCount(long* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE AreYouBlank(long* blank) = 0;
    // `direction` is one of the DEXTERF_ values defined above. It decides what counts as a hit
    // when no source lies exactly at `time`.
    virtual HRESULT STDMETHODCALLTYPE GetSrcAtTime(IAMTimelineObj** source, REFERENCE_TIME time, long direction) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSrcAtTime2(IAMTimelineObj** source, REFTIME time, long direction) = 0;
    // The second argument is an end time, not a length: a gap of two seconds at five seconds is
    // 50000000 to 70000000. ZeroBetween below takes its range the same way.
    virtual HRESULT STDMETHODCALLTYPE InsertSpace(REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    virtual HRESULT STDMETHODCALLTYPE InsertSpace2(REFTIME start, REFTIME stop) = 0;
    virtual HRESULT STDMETHODCALLTYPE ZeroBetween(REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    virtual HRESULT STDMETHODCALLTYPE ZeroBetween2(REFTIME start, REFTIME stop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNextSrcEx(IAMTimelineObj* last, IAMTimelineObj** next) = 0;
};

// The priority can only be read here. It is the effect's place in its parent's list, so reordering
// goes through the parent's IAMTimelineEffectable.
struct IAMTimelineEffect : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EffectGetPriority(long* priority) = 0;
};

// Implemented by the object that carries the effects, while the effect itself is passed in as a
// plain IAMTimelineObj. An object of another kind therefore compiles as an argument, and only the
// implementation can refuse it at run time.
struct IAMTimelineEffectable : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EffectInsBefore(IAMTimelineObj* effect, long priority) = 0;
    virtual HRESULT STDMETHODCALLTYPE EffectSwapPriorities(long priorityA, long priorityB) = 0;
    virtual HRESULT STDMETHODCALLTYPE EffectGetCount(long* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEffect(IAMTimelineObj** effect, long which) = 0;
};

// These methods use BOOL where <qedit.h> writes WINBOOL. MinGW defines both as int, so one class
// can override methods of either spelling.
struct IAMTimelineTrans : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCutPoint(REFERENCE_TIME* time) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCutPoint2(REFTIME* time) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCutPoint(REFERENCE_TIME time) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCutPoint2(REFTIME time) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSwapInputs(BOOL* swap) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSwapInputs(BOOL swap) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCutsOnly(BOOL* cutsOnly) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCutsOnly(BOOL cutsOnly) = 0;
};

// The side that owns transitions, as IAMTimelineTrans is the transition itself. Transitions are
// looked up by time, where effects are looked up by index, so there is no swap of priorities here.
struct IAMTimelineTransable : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE TransAdd(IAMTimelineObj* transition) = 0;
    virtual HRESULT STDMETHODCALLTYPE TransGetCount(long* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNextTrans(IAMTimelineObj** transition, REFERENCE_TIME* inOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNextTrans2(IAMTimelineObj** transition, REFTIME* inOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTransAtTime(IAMTimelineObj** transition, REFERENCE_TIME time,
                                                     long direction) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTransAtTime2(IAMTimelineObj** transition, REFTIME time, long direction) = 0;
};

// The split time follows the same pair of units as the track methods: SplitAt(25000000) and
// SplitAt2(2.5) name the same moment.
struct IAMTimelineSplittable : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SplitAt(REFERENCE_TIME time) = 0;
    virtual HRESULT STDMETHODCALLTYPE SplitAt2(REFTIME time) = 0;
};

// The part shared by whatever can stand as a layer in a composition. The priority is read-only
// here and changes through VTrackSwapPriorities of the composition above.
struct IAMTimelineVirtualTrack : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE TrackGetPriority(long* priority) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTrackDirty() = 0;
};

// The methods stand in virtual table order, which is not the order of use. A caller sets the
// timeline first, then any render range, then calls ConnectFrontEnd to build the sources, and only
// after that asks for output pins or calls RenderOutputPins.
struct IRenderEngine : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetTimelineObject(IAMTimeline* timeline) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimelineObject(IAMTimeline** timeline) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFilterGraph(IGraphBuilder** graph) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFilterGraph(IGraphBuilder* graph) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetInterestRange(REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetInterestRange2(REFTIME start, REFTIME stop) = 0;
    // This range selects the part of the timeline to be rendered. Graph time then counts from its
    // start, so with a range of 10 to 15 seconds the graph's second 2 is the timeline's second 12.
    virtual HRESULT STDMETHODCALLTYPE SetRenderRange(REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRenderRange2(REFTIME start, REFTIME stop) = 0;
    // The pin comes back with a reference the caller releases. `group` is the group's index in the
    // timeline, so video and audio are fetched with separate calls.
    virtual HRESULT STDMETHODCALLTYPE GetGroupOutputPin(long group, IPin** pin) = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrapIt() = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderOutputPins() = 0;
    // The string is a new BSTR, which the caller frees with SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE GetVendorString(BSTR* vendor) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConnectFrontEnd() = 0;
    // The callback is a graph-cache interface nobody here implements; it travels as its IUnknown.
    virtual HRESULT STDMETHODCALLTYPE SetSourceConnectCallback(IUnknown* callback, LONG_PTR applicationData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDynamicReconnectLevel(long level) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoSmartRecompression() = 0;
    virtual HRESULT STDMETHODCALLTYPE UseInSmartRecompressionGraph() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSourceNameValidation(BSTR filterString, IMediaLocator* locator,
                                                              LONG flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Commit() = 0;
    virtual HRESULT STDMETHODCALLTYPE Decommit() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCaps(long index, long* value) = 0;
};

// GCC has no built-in way to tie an id to an interface, so these lines are what makes __uuidof
// work on the types above. Each id has to equal the IID constant of the same interface, as the two
// are used interchangeably: with one digit wrong the code still builds, but QueryInterface on a
// system object answers E_NOINTERFACE.
__CRT_UUID_DECL(IAMTimelineComp, 0xeae58536, 0x622e, 0x11d2, 0x8c, 0xad, 0x00, 0xa0, 0x24, 0x58, 0x09, 0x02)
__CRT_UUID_DECL(IAMTimelineTrack, 0xeae58538, 0x622e, 0x11d2, 0x8c, 0xad, 0x00, 0xa0, 0x24, 0x58, 0x09, 0x02)
__CRT_UUID_DECL(IAMTimelineEffectable, 0xeae58537, 0x622e, 0x11d2, 0x8c, 0xad, 0x00, 0xa0, 0x24, 0x58, 0x09, 0x02)
__CRT_UUID_DECL(IAMTimelineEffect, 0xbce0c264, 0x622d, 0x11d2, 0x8c, 0xad, 0x00, 0xa0, 0x24, 0x58, 0x09, 0x02)
__CRT_UUID_DECL(IAMTimelineTrans, 0xbce0c265, 0x622d, 0x11d2, 0x8c, 0xad, 0x00, 0xa0, 0x24, 0x58, 0x09, 0x02)
__CRT_UUID_DECL(IAMTimelineTransable, 0x378fa386, 0x622e, 0x11d2, 0x8c, 0xad, 0x00, 0xa0, 0x24, 0x58, 0x09, 0x02)
__CRT_UUID_DECL(IAMTimelineSplittable, 0xa0f840a0, 0xd590, 0x11d2, 0x8d, 0x55, 0x00, 0xa0, 0xc9, 0x44, 0x1e, 0x20)
__CRT_UUID_DECL(IAMTimelineVirtualTrack, 0xa8ed5f80, 0xc2c7, 0x11d2, 0x8d, 0x39, 0x00, 0xa0, 0xc9, 0x44, 0x1e, 0x20)
__CRT_UUID_DECL(IRenderEngine, 0x6bee3a81, 0x66c9, 0x11d2, 0x91, 0x8f, 0x00, 0xc0, 0xdf, 0x10, 0xd4, 0x34)

// Their values come with MinGW's strmiids import library (link it); <qedit.h> declares only some of them.
EXTERN_C const IID IID_IAMTimelineComp;
// Repeating a declaration that <qedit.h> may already hold is allowed as long as type and linkage
// agree. Nothing is defined here, so a build without the library stops at link time with an
// undefined reference.
EXTERN_C const IID IID_IAMTimelineEffectable;
EXTERN_C const IID IID_IAMTimelineTrack;
EXTERN_C const IID IID_IAMTimelineEffect;
EXTERN_C const IID IID_IAMTimelineTrans;
EXTERN_C const IID IID_IAMTimelineTransable;
EXTERN_C const IID IID_IAMTimelineSplittable;
EXTERN_C const IID IID_IAMTimelineVirtualTrack;
EXTERN_C const IID IID_IRenderEngine;
// This and the next are class ids, which name an object to create, while the IID constants name an
// interface to ask it for. Both have the same underlying type, so swapping them in a call to
// CoCreateInstance is not caught by the compiler.
EXTERN_C const CLSID CLSID_RenderEngine;
EXTERN_C const CLSID CLSID_PropertySetter;
