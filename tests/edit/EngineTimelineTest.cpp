/*
 * Exercises the editing engine through its COM interfaces: which classes and interfaces it hands
 * out, how groups, tracks and clips form a timeline, and how transitions, effects and property
 * setters are stored and found again. The fixture creates a fresh timeline for each test, and its
 * helpers build downwards from it: a group joins the timeline, a track joins a group, a clip joins
 * a track. COM references are kept in a small holder that releases them when its scope ends, so
 * COM has to be initialised before the first holder is filled and shut down after the last has
 * gone.
 */
#include <gtest/gtest.h>

#include <string>

#include "edit/engine/EditingEngine.h"
#include "tests/edit/EngineFixtures.h"
#include "tests/support/TestFiles.h"

namespace {
// Holds one COM reference and gives it back when it goes out of scope. It converts to the raw
// pointer, so a holder can be passed wherever an interface pointer is expected.
template <typename T>
struct Com {
    T* p = nullptr;
    ~Com() { Reset(); }
    void Reset()
    {
        if (p)
            p->Release();
        // Clearing the pointer keeps the destructor from releasing the same reference again after
        // an explicit Reset.
        p = nullptr;
    }
    // Lets a holder be passed directly as an out parameter. The slot is handed over without
    // releasing what it holds, so use it on an empty holder, as the tests do.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

// Asks an object for another interface and returns it in a holder. A null object gives an empty
// holder, and so does a refused interface; callers that go straight through the arrow therefore
// depend on the object supporting what they ask for.
template <typename T>
Com<T> Query(IUnknown* from, REFIID iid)
{
    Com<T> result;
    // The raw member is named here because the address is taken of the pointer inside the holder,
    // which QueryInterface fills with a reference that the holder then owns.
    if (from)
        from->QueryInterface(iid, reinterpret_cast<void**>(&result.p));
    return result;
}

// Ties COM on the current thread to a scope. Declare it ahead of any interface holder in the same
// scope, because locals are destroyed in reverse order.
struct ComInit {
    ComInit() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComInit() { CoUninitialize(); }
};

// Wraps the name in a BSTR for the length of the call. The string is an input, so it stays ours to
// free whatever the call returns.
HRESULT SetName(IAMTimelineSrc* source, const std::wstring& name)
{
    BSTR text = SysAllocString(name.c_str());
    HRESULT hr = source->SetMediaName(text);
    SysFreeString(text);
    return hr;
}

// Supplies an empty timeline and the steps to fill it. The helpers return objects, so they check
// with EXPECT: the ASSERT macros return without a value and do not compile in such functions. A
// failed step is thus reported, but the helper carries on.
class EngineTimeline : public ::testing::Test {
protected:
    // Must stay above the timeline member. Members are destroyed in reverse order, so the timeline
    // is released while COM is still running.
    ComInit com;
    Com<IAMTimeline> timeline;
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so the tests may use
        // the timeline without checking it for null.
        ASSERT_EQ(S_OK, CreateEditingObject(CLSID_AMTimeline, IID_IAMTimeline, reinterpret_cast<void**>(&timeline)));
    }
    Com<IAMTimelineObj> Node(TIMELINE_MAJOR_TYPE type)
    {
        Com<IAMTimelineObj> node;
        EXPECT_EQ(S_OK, timeline->CreateEmptyNode(&node, type));
        return node;
    }
    // Returns a group that has been marked as video and is already part of the timeline, ready to
    // take tracks.
    Com<IAMTimelineObj> VideoGroup()
    {
        Com<IAMTimelineObj> group = Node(TIMELINE_MAJOR_TYPE_GROUP);
        AM_MEDIA_TYPE type{};
        type.majortype = MEDIATYPE_Video;
        EXPECT_EQ(S_OK, Query<IAMTimelineGroup>(group, IID_IAMTimelineGroup)->SetMediaType(&type));
        EXPECT_EQ(S_OK, timeline->AddGroup(group));
        return group;
    }
    Com<IAMTimelineObj> Track(IAMTimelineObj* group)
    {
        Com<IAMTimelineObj> track = Node(TIMELINE_MAJOR_TYPE_TRACK);
        // The position -1 appends the track behind those already there: the third track added this
        // way reports priority 2. The temporary holder lives until the end of the statement, so
        // the interface is still valid during the call.
        EXPECT_EQ(S_OK, Query<IAMTimelineComp>(group, IID_IAMTimelineComp)->VTrackInsBefore(track, -1));
        return track;
    }
    // Adds a clip whose media runs from zero for exactly as long as its place on the timeline, so
    // nothing is stretched. A clip from 4.5 to 9.25 gets media times 0 to 4.75.
    Com<IAMTimelineObj> Clip(IAMTimelineObj* track, const wchar_t* name, double start, double stop)
    {
        Com<IAMTimelineObj> source = Node(TIMELINE_MAJOR_TYPE_SOURCE);
        Com<IAMTimelineSrc> src = Query<IAMTimelineSrc>(source, IID_IAMTimelineSrc);
        EXPECT_EQ(S_OK, SetName(src, name));
        EXPECT_EQ(S_OK, src->SetMediaTimes2(0, stop - start));
        EXPECT_EQ(S_OK, source->SetStartStop2(start, stop));
        EXPECT_EQ(S_OK, Query<IAMTimelineTrack>(track, IID_IAMTimelineTrack)->SrcAdd(source));
        return source;
    }
};
}  // namespace

TEST(EditingEngine, MakesOnlyItsOwnClassesAndInterfaces)
{
    ComInit com;
    struct Case {
        const CLSID* clsid;
        const IID* iid;
        HRESULT expected;
    };
    // The last two rows keep two failures apart: a known class asked for an interface it lacks
    // gives E_NOINTERFACE, while a class the engine does not make gives REGDB_E_CLASSNOTREG.
    const Case cases[] = {
        {&CLSID_AMTimeline, &IID_IAMTimeline, S_OK},
        {&CLSID_PropertySetter, &IID_IPropertySetter, S_OK},
        {&CLSID_MediaDet, &IID_IMediaDet, S_OK},
        {&CLSID_AMTimeline, &IID_IMediaDet, E_NOINTERFACE},
        {&CLSID_FilterGraph, &IID_IUnknown, REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy, so the check below proves that a failing call sets the
        // output to null instead of leaving it as it was.
        IUnknown* object = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(c.expected, CreateEditingObject(*c.clsid, *c.iid, reinterpret_cast<void**>(&object)));
        EXPECT_EQ(c.expected == S_OK, object != nullptr);
        if (object)
            object->Release();
    }
}

// Checks the creation function that chooses between the system's objects and the engine's own. The
// steps are the same for either choice, so the test holds on both kinds of system.
TEST(EditingEngine, OurObjectsStandInWhereTheSystemsTimelineDoesNotWork)
{
    ComInit com;
    Com<IAMTimeline> timeline;
    ASSERT_EQ(S_OK, CreateEditingServicesObject(CLSID_AMTimeline, IID_IAMTimeline, reinterpret_cast<void**>(&timeline)));
    // Whichever side made it, a group takes its media type and joins the timeline; and the render engine comes
    // from the same side and takes that timeline.
    Com<IAMTimelineObj> group;
    ASSERT_EQ(S_OK, timeline->CreateEmptyNode(&group, TIMELINE_MAJOR_TYPE_GROUP));
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Video;
    EXPECT_EQ(S_OK, Query<IAMTimelineGroup>(group, IID_IAMTimelineGroup)->SetMediaType(&type));
    EXPECT_EQ(S_OK, timeline->AddGroup(group));
    Com<IRenderEngine> engine;
    ASSERT_EQ(S_OK, CreateEditingServicesObject(CLSID_RenderEngine, IID_IRenderEngine,
                                                reinterpret_cast<void**>(&engine)));
    EXPECT_EQ(S_OK, engine->SetTimelineObject(timeline));
    // Wine's timeline object exists but its nodes do nothing: there our engine is used.
    if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) {
        // Wine's ntdll exports wine_get_version and that of Windows does not, so on Windows the
        // lookup gives null and this expectation is not reached.
        EXPECT_FALSE(SystemEditingServicesWork());
    }
}

// Creates a node of each kind in the table and checks both which interfaces it answers to and that
// it reports the kind it was created with. The false rows matter as much as the true ones, since
// callers tell kinds apart by what a node refuses.
TEST_F(EngineTimeline, NodesAnswerTheInterfacesOfTheirKind)
{
    struct Case {
        TIMELINE_MAJOR_TYPE type;
        const IID* iid;
        bool answers;
    };
    const Case cases[] = {
        {TIMELINE_MAJOR_TYPE_GROUP, &IID_IAMTimelineGroup, true},
        {TIMELINE_MAJOR_TYPE_GROUP, &IID_IAMTimelineComp, true},
        {TIMELINE_MAJOR_TYPE_GROUP, &IID_IAMTimelineTrack, false},
        {TIMELINE_MAJOR_TYPE_COMPOSITE, &IID_IAMTimelineComp, true},
        {TIMELINE_MAJOR_TYPE_COMPOSITE, &IID_IAMTimelineGroup, false},
        {TIMELINE_MAJOR_TYPE_TRACK, &IID_IAMTimelineTrack, true},
        {TIMELINE_MAJOR_TYPE_TRACK, &IID_IAMTimelineEffectable, true},
        {TIMELINE_MAJOR_TYPE_TRACK, &IID_IAMTimelineTransable, true},
        {TIMELINE_MAJOR_TYPE_TRACK, &IID_IAMTimelineVirtualTrack, true},
        {TIMELINE_MAJOR_TYPE_TRACK, &IID_IAMTimelineSplittable, true},
        {TIMELINE_MAJOR_TYPE_TRACK, &IID_IAMTimelineSrc, false},
        {TIMELINE_MAJOR_TYPE_SOURCE, &IID_IAMTimelineSrc, true},
        {TIMELINE_MAJOR_TYPE_SOURCE, &IID_IAMTimelineSplittable, true},
        {TIMELINE_MAJOR_TYPE_SOURCE, &IID_IAMTimelineTrack, false},
        {TIMELINE_MAJOR_TYPE_SOURCE, &IID_IAMTimelineTransable, false},
        {TIMELINE_MAJOR_TYPE_EFFECT, &IID_IAMTimelineEffect, true},
        {TIMELINE_MAJOR_TYPE_EFFECT, &IID_IAMTimelineTrans, false},
        {TIMELINE_MAJOR_TYPE_TRANSITION, &IID_IAMTimelineTrans, true},
        {TIMELINE_MAJOR_TYPE_TRANSITION, &IID_IAMTimelineEffect, false},
    };
    for (const Case& c : cases) {
        Com<IAMTimelineObj> node = Node(c.type);
        IUnknown* answer = nullptr;
        EXPECT_EQ(c.answers, SUCCEEDED(node->QueryInterface(*c.iid, reinterpret_cast<void**>(&answer))))
            << "kind " << c.type;
        if (answer)
            answer->Release();
        // Zero matches no kind in the table, so a call that returned S_OK without writing the type
        // would still be caught.
        TIMELINE_MAJOR_TYPE type{};
        EXPECT_EQ(S_OK, node->GetTimelineType(&type));
        EXPECT_EQ(c.type, type);
    }
    IAMTimelineObj* none = nullptr;
    // The value 3 equals none of the node kinds, so creation has to refuse it as a bad argument.
    EXPECT_EQ(E_INVALIDARG, timeline->CreateEmptyNode(&none, static_cast<TIMELINE_MAJOR_TYPE>(3)));
}

TEST_F(EngineTimeline, GroupsTracksAndSourcesBuildTheTimeline)
{
    Com<IAMTimelineObj> video = VideoGroup();
    Com<IAMTimelineObj> audio = Node(TIMELINE_MAJOR_TYPE_GROUP);
    AM_MEDIA_TYPE sound{};
    sound.majortype = MEDIATYPE_Audio;
    ASSERT_EQ(S_OK, Query<IAMTimelineGroup>(audio, IID_IAMTimelineGroup)->SetMediaType(&sound));
    ASSERT_EQ(S_OK, timeline->AddGroup(audio));
    // The refused second call must not change the count, which is still two below: video and
    // audio.
    EXPECT_EQ(E_INVALIDARG, timeline->AddGroup(audio));  // once only
    LONG groups = 0;
    ASSERT_EQ(S_OK, timeline->GetGroupCount(&groups));
    EXPECT_EQ(2, groups);

    Com<IAMTimelineObj> one = Track(video), two = Track(video), three = Track(video);
    // An impossible priority to begin with, so an output that was not written cannot pass for a
    // right answer.
    long priority = -9;
    ASSERT_EQ(S_OK, Query<IAMTimelineVirtualTrack>(three, IID_IAMTimelineVirtualTrack)->TrackGetPriority(&priority));
    EXPECT_EQ(2, priority);
    // A source is no virtual track, and a track is not inserted twice.
    Com<IAMTimelineObj> stray = Node(TIMELINE_MAJOR_TYPE_SOURCE);
    EXPECT_FALSE(SUCCEEDED(Query<IAMTimelineComp>(video, IID_IAMTimelineComp)->VTrackInsBefore(stray, -1)));
    EXPECT_FALSE(SUCCEEDED(Query<IAMTimelineComp>(video, IID_IAMTimelineComp)->VTrackInsBefore(one, -1)));

    Com<IAMTimelineObj> first = Clip(one, L"C:\\a.avi", 0, 6);
    // Ends later than the first clip, so it sets the end of its group and of the whole timeline:
    // the larger of 6 and 9.25.
    Com<IAMTimelineObj> second = Clip(two, L"C:\\b.avi", 4.5, 9.25);
    double start = -1, stop = -1;
    ASSERT_EQ(S_OK, video->GetStartStop2(&start, &stop));
    EXPECT_DOUBLE_EQ(0.0, start);
    EXPECT_DOUBLE_EQ(9.25, stop);
    double duration = 0;
    ASSERT_EQ(S_OK, timeline->GetDuration2(&duration));
    EXPECT_DOUBLE_EQ(9.25, duration);

    // The media name and times read back as they were given.
    Com<IAMTimelineSrc> src = Query<IAMTimelineSrc>(second, IID_IAMTimelineSrc);
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, src->GetMediaName(&name));
    EXPECT_STREQ(L"C:\\b.avi", name);
    SysFreeString(name);
    double mediaStart = -1, mediaStop = -1;
    ASSERT_EQ(S_OK, src->GetMediaTimes2(&mediaStart, &mediaStop));
    EXPECT_DOUBLE_EQ(0.0, mediaStart);
    EXPECT_DOUBLE_EQ(4.75, mediaStop);
    EXPECT_EQ(S_OK, src->SetDefaultFPS(0.0));
    // A stop before its start is refused.
    EXPECT_EQ(E_INVALIDARG, second->SetStartStop2(3, 2));

    // Removing the later clip shortens the group; the clip itself lives on with its holder.
    ASSERT_EQ(S_OK, second->RemoveAll());
    ASSERT_EQ(S_OK, video->GetStartStop2(&start, &stop));
    // With the clip from 4.5 to 9.25 gone, the clip from 0 to 6 decides where the group ends.
    EXPECT_DOUBLE_EQ(6.0, stop);
    long sources = -1;
    ASSERT_EQ(S_OK, Query<IAMTimelineTrack>(two, IID_IAMTimelineTrack)->GetSourcesCount(&sources));
    EXPECT_EQ(0, sources);
    // The clip has already left its track, so a second removal succeeds with S_FALSE to say that
    // there was nothing to do.
    EXPECT_EQ(S_FALSE, second->RemoveAll());

    // A group removed leaves the timeline's count.
    ASSERT_EQ(S_OK, audio->RemoveAll());
    ASSERT_EQ(S_OK, timeline->GetGroupCount(&groups));
    EXPECT_EQ(1, groups);
}

TEST_F(EngineTimeline, TransitionsAreFoundByTimeAndEffectsTakeTheirClassAndProperties)
{
    Com<IAMTimelineObj> video = VideoGroup();
    Com<IAMTimelineObj> one = Track(video), two = Track(video);
    Clip(one, L"a", 0, 6);
    Clip(two, L"b", 3, 9);
    Com<IAMTimelineObj> transition = Node(TIMELINE_MAJOR_TYPE_TRANSITION);
    // Spans the stretch where both clips play: the first ends at 6 and the second starts at 3.
    ASSERT_EQ(S_OK, transition->SetStartStop2(3, 6));
    ASSERT_EQ(S_OK, Query<IAMTimelineTrans>(transition, IID_IAMTimelineTrans)->SetSwapInputs(FALSE));
    Com<IAMTimelineTransable> transable = Query<IAMTimelineTransable>(two, IID_IAMTimelineTransable);
    ASSERT_EQ(S_OK, transable->TransAdd(transition));
    Com<IAMTimelineObj> overlapping = Node(TIMELINE_MAJOR_TYPE_TRANSITION);
    // Shares the time from 5 to 6 with the transition already on the track, so adding it has to
    // fail.
    ASSERT_EQ(S_OK, overlapping->SetStartStop2(5, 7));
    EXPECT_FALSE(SUCCEEDED(transable->TransAdd(overlapping)));

    struct Case {
        double time;
        long direction;
        bool found;
    };
    // The transition runs from 3 to 6. An exact search matches its start and not a time inside it;
    // a bounding search counts the start but not the end, so 4 hits and 6 misses; a forward search
    // wants a start at or after the time, so 1 finds it and 3.5 is too late.
    const Case cases[] = {{3.0, DEXTERF_EXACTLY_AT, true}, {4.0, DEXTERF_EXACTLY_AT, false},
                          {4.0, DEXTERF_BOUNDING, true},   {6.0, DEXTERF_BOUNDING, false},
                          {1.0, DEXTERF_FORWARDS, true},   {3.5, DEXTERF_FORWARDS, false}};
    for (const Case& c : cases) {
        Com<IAMTimelineObj> found;
        HRESULT hr = transable->GetTransAtTime2(&found, c.time, c.direction);
        EXPECT_EQ(c.found ? S_OK : S_FALSE, hr) << c.time << " " << c.direction;
        EXPECT_EQ(c.found ? transition.p : nullptr, found.p);
    }

    Com<IAMTimelineObj> effect = Node(TIMELINE_MAJOR_TYPE_EFFECT);
    ASSERT_EQ(S_OK, Query<IAMTimelineEffectable>(one, IID_IAMTimelineEffectable)->EffectInsBefore(effect, -1));
    const GUID blur = {0x7312498d, 0xe87a, 0x11d1, {0x81, 0xe0, 0x00, 0x00, 0xf8, 0x75, 0x57, 0xdb}};
    ASSERT_EQ(S_OK, effect->SetSubObjectGUID(blur));
    GUID back{};
    ASSERT_EQ(S_OK, effect->GetSubObjectGUID(&back));
    EXPECT_TRUE(IsEqualGUID(blur, back));

    Com<IPropertySetter> setter;
    ASSERT_EQ(S_OK, CreateEditingObject(CLSID_PropertySetter, IID_IPropertySetter, reinterpret_cast<void**>(&setter)));
    DEXTER_PARAM param{SysAllocString(L"PixelRadius"), 0, 1};
    DEXTER_VALUE value{};
    value.v.vt = VT_R8;
    value.v.dblVal = 5.0;
    ASSERT_EQ(S_OK, setter->AddProp(param, &value));
    // Freed before the properties are read back below, so the name found there must come from the
    // setter's own copy.
    SysFreeString(param.name);
    DEXTER_PARAM text{SysAllocString(L"MakeShadow"), 0, 1};
    DEXTER_VALUE textValue{};
    textValue.v.vt = VT_BSTR;
    // Given as text and expected back as the number 0.5, which shows that the setter turns numeric
    // strings into doubles.
    textValue.v.bstrVal = SysAllocString(L"0.5");
    ASSERT_EQ(S_OK, setter->AddProp(text, &textValue));
    VariantClear(&textValue.v);
    // Reuses the emptied variant for a type the setter must refuse. The property count of two
    // further down confirms that the refused value was not added.
    textValue.v.vt = VT_UNKNOWN;
    textValue.v.punkVal = nullptr;
    EXPECT_FALSE(SUCCEEDED(setter->AddProp(text, &textValue)));
    SysFreeString(text.name);
    ASSERT_EQ(S_OK, effect->SetPropertySetter(setter));

    Com<IPropertySetter> held;
    ASSERT_EQ(S_OK, effect->GetPropertySetter(&held));
    LONG count = 0;
    DEXTER_PARAM* params = nullptr;
    DEXTER_VALUE* values = nullptr;
    ASSERT_EQ(S_OK, held->GetProps(&count, &params, &values));
    ASSERT_EQ(2, count);
    EXPECT_STREQ(L"PixelRadius", params[0].name);
    EXPECT_EQ(5.0, values[0].v.dblVal);
    EXPECT_EQ(0.5, values[1].v.dblVal);
    // The arrays belong to the caller after GetProps and go back through FreeProps, so this must
    // follow the last read of params and values.
    held->FreeProps(count, params, values);
}
