/*
 * Builds one small timeline with known colours and sound levels, runs it through the editing
 * engine, and checks what comes out as an AVI file, as samples in a DirectShow graph, as single
 * still frames and as a live preview. Each test makes its own EditFixture and calls Build, which
 * writes the media, assembles the timeline and hands it to the engine. The tests that use the
 * engine's pins or stills then set a range and call ConnectFrontEnd first; the file render needs
 * neither. As a clip frame's colour encodes its number, one pixel is enough to tell which frame
 * was delivered.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <vfw.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "edit/engine/EditingEngine.h"
#include "tests/edit/EngineFixtures.h"
#include "tests/support/TestFiles.h"

namespace {
const CLSID kSampleGrabber = {0xc1f400a0, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};
const CLSID kNullRenderer = {0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};
const GUID kFade = {0x16b280c5, 0xee70, 0x11d1, {0x90, 0x66, 0x00, 0xc0, 0x4f, 0xd9, 0x18, 0x9d}};
const GUID kBasicImage = {0x16b280c8, 0xee70, 0x11d1, {0x90, 0x66, 0x00, 0xc0, 0x4f, 0xd9, 0x18, 0x9d}};

// The caller owns the returned reference and must release it. The result stays null if the
// interface is missing, and T has to be the interface that iid names, because the cast checks
// nothing.
template <typename T>
T* QueryRaw(IUnknown* from, REFIID iid)
{
    T* result = nullptr;
    from->QueryInterface(iid, reinterpret_cast<void**>(&result));
    return result;
}

// The edit of the tests: clip A (2.4 s, frames coded by number) on track 1, clip B on track 2 from 1.4 s joined
// by a fade over the overlap, B grey from 2.4 s to 3.0 s, a still picture on track 1 from 3.4 s for 2 s, and a
// WAV at a constant level from 0.5 s to 1.5 s on the audio track.
class EditFixture {
public:
    CTempFolder folder;
    std::string clip, picture, sound;
    IAMTimeline* timeline = nullptr;
    IRenderEngine* engine = nullptr;
    // Holds the one reference the fixture owns to each node and property setter. The helpers
    // return the same pointers as borrowed ones, so callers must not release them.
    std::vector<IUnknown*> keep;

    EditFixture()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        clip = folder.Path() + "\\numbered.avi";
        picture = folder.Path() + "\\still.jpg";
        sound = folder.Path() + "\\level.wav";
    }
    // The objects are released before CoUninitialize, since no COM pointer may be used after it.
    // The members are destroyed after this body, so the temporary folder outlasts the engine and
    // timeline that use its files.
    ~EditFixture()
    {
        for (IUnknown* object : keep)
            object->Release();
        if (engine)
            engine->Release();
        if (timeline)
            timeline->Release();
        CoUninitialize();
    }
    // Needs the timeline, so it can be called only once Build has created it. The new node belongs
    // to keep.
    IAMTimelineObj* Node(TIMELINE_MAJOR_TYPE type)
    {
        IAMTimelineObj* node = nullptr;
        timeline->CreateEmptyNode(&node, type);
        keep.push_back(node);
        return node;
    }
    // Only the major type is filled in; the rest of the media type stays zero. Groups are numbered
    // in the order they are added, and Build adds video before audio, so pin 0 is the picture and
    // pin 1 the sound.
    IAMTimelineObj* Group(const GUID& major)
    {
        IAMTimelineObj* group = Node(TIMELINE_MAJOR_TYPE_GROUP);
        AM_MEDIA_TYPE type{};
        type.majortype = major;
        IAMTimelineGroup* g = QueryRaw<IAMTimelineGroup>(group, IID_IAMTimelineGroup);
        g->SetMediaType(&type);
        g->Release();
        timeline->AddGroup(group);
        return group;
    }
    IAMTimelineObj* Track(IAMTimelineObj* group)
    {
        IAMTimelineObj* track = Node(TIMELINE_MAJOR_TYPE_TRACK);
        IAMTimelineComp* comp = QueryRaw<IAMTimelineComp>(group, IID_IAMTimelineComp);
        // A priority of -1 puts the track after those already there, so tracks stack in the order
        // of the calls.
        comp->VTrackInsBefore(track, -1);
        comp->Release();
        return track;
    }
    // Start and stop are seconds on the timeline, the media times seconds within the file. Build
    // gives both spans the same length, so everything plays at its normal speed.
    IAMTimelineObj* Source(IAMTimelineObj* track, const std::string& path, double start, double stop,
                           double mediaStart, double mediaStop)
    {
        IAMTimelineObj* source = Node(TIMELINE_MAJOR_TYPE_SOURCE);
        IAMTimelineSrc* src = QueryRaw<IAMTimelineSrc>(source, IID_IAMTimelineSrc);
        BSTR name = SysAllocString(Wide(path).c_str());
        src->SetMediaName(name);
        SysFreeString(name);
        src->SetMediaTimes2(mediaStart, mediaStop);
        src->Release();
        source->SetStartStop2(start, stop);
        IAMTimelineTrack* t = QueryRaw<IAMTimelineTrack>(track, IID_IAMTimelineTrack);
        // This is an EXPECT because a fatal ASSERT returns without a value, which a function with
        // a result cannot do.
        EXPECT_EQ(S_OK, t->SrcAdd(source));
        t->Release();
        return source;
    }
    IPropertySetter* Setter(const wchar_t* name, double value)
    {
        IPropertySetter* setter = nullptr;
        CreateEditingObject(CLSID_PropertySetter, IID_IPropertySetter, reinterpret_cast<void**>(&setter));
        keep.push_back(setter);
        // The last member says that one value follows. The value's time is left at zero, so the
        // property holds from the start of the effect.
        DEXTER_PARAM param{SysAllocString(name), 0, 1};
        DEXTER_VALUE v{};
        v.v.vt = VT_R8;
        v.v.dblVal = value;
        setter->AddProp(param, &v);
        SysFreeString(param.name);
        return setter;
    }
    // A failed ASSERT here leaves only Build, not the test that called it, so each test checks
    // HasFatalFailure before it touches the engine.
    void Build()
    {
        ASSERT_TRUE(WriteNumberedClip(clip.c_str(), 64, 48, 24, false));
        ASSERT_TRUE(WriteFlatJpeg(picture, 32, 24, RGB(220, 30, 30)));
        ASSERT_TRUE(WriteLevelWave(sound, 22050, 1, 1.0, 1000));
        ASSERT_EQ(S_OK, CreateEditingObject(CLSID_AMTimeline, IID_IAMTimeline, reinterpret_cast<void**>(&timeline)));
        IAMTimelineObj* video = Group(MEDIATYPE_Video);
        IAMTimelineObj* audio = Group(MEDIATYPE_Audio);
        IAMTimelineObj* one = Track(video);
        IAMTimelineObj* two = Track(video);
        IAMTimelineObj* sounds = Track(audio);
        Source(one, clip, 0.0, 2.4, 0.0, 2.4);
        IAMTimelineObj* still = Source(one, picture, 3.4, 5.4, 0.0, 2.0);
        IAMTimelineSrc* stillSrc = QueryRaw<IAMTimelineSrc>(still, IID_IAMTimelineSrc);
        stillSrc->SetDefaultFPS(0.0);
        stillSrc->Release();
        // Both tracks play the same file, but this one starts 1.4 s later. At 10 frames a second
        // timeline frame n shows clip frame n - 14 here and clip frame n on the first track, so
        // the colour also tells which track is seen.
        Source(two, clip, 1.4, 3.4, 0.0, 2.0);
        IAMTimelineObj* fade = Node(TIMELINE_MAJOR_TYPE_TRANSITION);
        // The fade sits on the upper track and spans 1.4 s to 2.4 s, exactly the time both clips
        // are present.
        fade->SetStartStop2(1.4, 2.4);
        fade->SetSubObjectGUID(kFade);
        IAMTimelineTransable* transable = QueryRaw<IAMTimelineTransable>(two, IID_IAMTimelineTransable);
        ASSERT_EQ(S_OK, transable->TransAdd(fade));
        transable->Release();
        IAMTimelineObj* grey = Node(TIMELINE_MAJOR_TYPE_EFFECT);
        // The effect starts where the fade ends, so the two never mix, and it leaves clip B in
        // colour from 3.0 s to 3.4 s for comparison.
        grey->SetStartStop2(2.4, 3.0);
        grey->SetSubObjectGUID(kBasicImage);
        grey->SetPropertySetter(Setter(L"Grayscale", 1.0));
        IAMTimelineEffectable* effectable = QueryRaw<IAMTimelineEffectable>(two, IID_IAMTimelineEffectable);
        ASSERT_EQ(S_OK, effectable->EffectInsBefore(grey, -1));
        effectable->Release();
        Source(sounds, sound, 0.5, 1.5, 0.0, 1.0);
        ASSERT_EQ(S_OK, CreateEditingObject(CLSID_RenderEngine, IID_IRenderEngine, reinterpret_cast<void**>(&engine)));
        ASSERT_EQ(S_OK, engine->SetTimelineObject(timeline));
    }
};

// The colour at (x, y) of a frame from AVIStreamGetFrame (24-bit, bottom-up).
COLORREF FramePixel(const BITMAPINFOHEADER* header, int x, int y)
{
    const BYTE* bits = reinterpret_cast<const BYTE*>(header) + header->biSize;
    const size_t stride = (static_cast<size_t>(header->biWidth) * 3 + 3) & ~size_t(3);
    // y counts from the top while the rows are stored from the bottom: in a picture 48 high, y =
    // 30 is stored row 17.
    const BYTE* p = bits + stride * (header->biHeight - 1 - y) + x * 3;
    return RGB(p[2], p[1], p[0]);
}

// Each channel is halved by integer division, so an odd sum rounds down. This is the colour
// expected at the middle of a fade.
COLORREF Average(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}
}  // namespace

TEST(EngineRender, TheEditRendersIntoAnAviThatTheSystemReadsBack)
{
    EditFixture edit;
    edit.Build();
    ASSERT_FALSE(HasFatalFailure());
    const std::string out = edit.folder.Path() + "\\edited.avi";
    ASSERT_EQ(S_OK, RenderEditingTimelineToFile(edit.engine, Wide(out).c_str(), false));

    AVIFileInit();
    PAVIFILE file = nullptr;
    ASSERT_EQ(0, AVIFileOpenA(&file, out.c_str(), OF_READ, nullptr));
    PAVISTREAM video = nullptr, audio = nullptr;
    ASSERT_EQ(0, AVIFileGetStream(file, &video, streamtypeVIDEO, 0));
    EXPECT_EQ(54, AVIStreamLength(video));  // 5.4 s at the clip's 10 frames a second
    // Asks for uncompressed 24-bit frames whatever format the file holds, because FramePixel reads
    // three bytes a pixel.
    BITMAPINFOHEADER want{sizeof(BITMAPINFOHEADER), 64, 48, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    PGETFRAME frames = AVIStreamGetFrameOpen(video, &want);
    ASSERT_TRUE(frames);
    struct Case {
        LONG frame;
        COLORREF expected;
        const char* what;
    };
    // Frame 19 is 1.9 s, the middle of the fade: clip A shows its frame 19 and clip B its frame 19
    // - 14 = 5. Frame 31 is 3.1 s, just past the grey, and shows clip B's frame 17. Frame 53 is
    // the last of the 54.
    const Case cases[] = {
        {5, ClipFrameColour(5), "clip A alone"},
        {19, Average(ClipFrameColour(19), ClipFrameColour(5)), "half way through the fade to clip B"},
        {24, ClipFrameColour(10), "clip B after the fade (as the grey starts)"},
        {31, ClipFrameColour(17), "clip B after the grey"},
        {40, RGB(220, 30, 30), "the still picture"},
        {53, RGB(220, 30, 30), "the still picture at its end"},
    };
    for (const Case& c : cases) {
        const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, c.frame));
        ASSERT_TRUE(header) << c.what;
        COLORREF seen = FramePixel(header, 40, 30);
        // The expected colour in the table is the ungreyed one, so this frame is checked only for
        // equal channels and skips the comparison below.
        if (c.frame == 24) {
            // The grey effect starts here: equal channels.
            EXPECT_EQ(GetRValue(seen), GetGValue(seen)) << c.what;
            EXPECT_EQ(GetGValue(seen), GetBValue(seen)) << c.what;
            continue;
        }
        EXPECT_TRUE(ColoursClose(c.expected, seen, c.frame == 19 ? 4 : 12))
            << c.what << ": " << std::hex << seen << " for " << c.expected;
    }
    // Between 2.4 s and 3.0 s clip B is grey.
    const BITMAPINFOHEADER* grey = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, 29));
    // Frame 29 begins at 2.9 s and is the last inside the effect; with frame 24 above, both ends
    // of the grey are covered.
    ASSERT_TRUE(grey);
    COLORREF g = FramePixel(grey, 40, 30);
    EXPECT_EQ(GetRValue(g), GetGValue(g));
    EXPECT_EQ(GetGValue(g), GetBValue(g));
    AVIStreamGetFrameClose(frames);

    ASSERT_EQ(0, AVIFileGetStream(file, &audio, streamtypeAUDIO, 0));
    LONG samples = AVIStreamLength(audio);
    // The WAV is 22050 Hz mono, but the file's sound is 44100 Hz stereo and as long as the
    // picture. The stream length counts left and right together as one sample: 5.4 * 44100 =
    // 238140.
    EXPECT_NEAR(5.4 * 44100, samples, 2);
    std::vector<int16_t> pcm(static_cast<size_t>(samples) * 2);
    LONG bytes = 0, got = 0;
    // The read takes its buffer size in bytes, hence two for each 16-bit value in pcm.
    ASSERT_EQ(0, AVIStreamRead(audio, 0, samples, pcm.data(), static_cast<LONG>(pcm.size() * 2), &bytes, &got));
    // The sound sits where it was put and no longer than its own second.
    struct Sound {
        double time;
        int16_t level;
    };
    const Sound sounds[] = {{0.2, 0}, {0.51, 1000}, {1.0, 1000}, {1.49, 1000}, {1.6, 0}, {5.0, 0}};
    for (const Sound& s : sounds) {
        // The cast comes before the doubling so that the index is even and lands on a left value:
        // 1.0 s gives 44100, then 88200 for left and 88201 for right.
        size_t at = static_cast<size_t>(s.time * 44100) * 2;
        EXPECT_EQ(s.level, pcm[at]) << "left at " << s.time;
        EXPECT_EQ(s.level, pcm[at + 1]) << "right at " << s.time;
    }
    // The streams and the file are released before AVIFileExit, which shuts the library they
    // belong to.
    AVIStreamRelease(audio);
    AVIStreamRelease(video);
    AVIFileRelease(file);
    AVIFileExit();
}

namespace {
// Collects the start time and centre colour of every sample the grabber passes on. It lives on the
// test's stack, so its reference counts are fixed numbers and no Release ever deletes it. Width
// and height must be set before the graph runs, because SampleCB uses them to find the centre
// pixel.
class Grabbed : public ISampleGrabberCB {
public:
    // Guards times and centres: the callback fills them on the graph's streaming thread and the
    // test reads them on its own.
    std::mutex lock;
    std::vector<REFERENCE_TIME> times;
    std::vector<COLORREF> centres;
    int width = 0, height = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // The pointer goes out without a call to AddRef, which would change nothing here.
        if (iid == IID_IUnknown || iid == IID_ISampleGrabberCB) {
            *out = static_cast<ISampleGrabberCB*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SampleCB(double, IMediaSample* sample) override
    {
        REFERENCE_TIME start = 0, stop = 0;
        sample->GetTime(&start, &stop);
        BYTE* bits = nullptr;
        sample->GetPointer(&bits);
        // RGB32 bottom-up: the centre row is the same either way up.
        const BYTE* p = bits + (static_cast<size_t>(height / 2) * width + width / 2) * 4;
        std::lock_guard<std::mutex> hold(lock);
        times.push_back(start);
        centres.push_back(RGB(p[2], p[1], p[0]));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BufferCB(double, BYTE*, long) override { return S_OK; }
};
}  // namespace

// The range from 0.3 s to 1.3 s lies wholly before the fade at 1.4 s, so only clip A's frames 3 to
// 12 are expected, unmixed.
TEST(EngineRender, TheGroupPinDeliversTheRangeThroughADirectShowGraph)
{
    EditFixture edit;
    edit.Build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(S_OK, edit.engine->SetRenderRange2(0.3, 1.3));
    ASSERT_EQ(S_OK, edit.engine->ConnectFrontEnd());
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(S_OK, edit.engine->GetFilterGraph(&graph));
    IPin* pin = nullptr;
    ASSERT_EQ(S_OK, edit.engine->GetGroupOutputPin(0, &pin));
    IPin* none = nullptr;
    // The timeline has two groups, so index 2 is the first one past the end.
    EXPECT_FALSE(SUCCEEDED(edit.engine->GetGroupOutputPin(2, &none)));

    IBaseFilter* grabberFilter = nullptr;
    IBaseFilter* sink = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(kSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(&grabberFilter)));
    ASSERT_EQ(S_OK, CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(&sink)));
    ISampleGrabber* grabber = QueryRaw<ISampleGrabber>(grabberFilter, IID_ISampleGrabber);
    // The type is set before the pins are connected, so the grabber accepts nothing but RGB32
    // video. SampleCB depends on that when it steps four bytes a pixel.
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB32;
    grabber->SetMediaType(&type);
    Grabbed grabbed;
    grabbed.width = 64;
    grabbed.height = 48;
    // Mode 0 selects SampleCB, which gets the media sample with its time stamps; BufferCB is not
    // called.
    grabber->SetCallback(&grabbed, 0);
    graph->AddFilter(grabberFilter, L"Grabber");
    graph->AddFilter(sink, L"Sink");
    // Returns the first pin of the wanted direction with a reference the caller must release. The
    // break leaves before the release, while a pin of the other direction is released and set to
    // null, so a filter without a match gives null.
    auto firstPin = [](IBaseFilter* filter, PIN_DIRECTION direction) {
        IEnumPins* pins = nullptr;
        IPin* pin = nullptr;
        filter->EnumPins(&pins);
        while (pins->Next(1, &pin, nullptr) == S_OK) {
            PIN_DIRECTION d;
            pin->QueryDirection(&d);
            if (d == direction)
                break;
            pin->Release();
            pin = nullptr;
        }
        pins->Release();
        return pin;
    };
    IPin* grabIn = firstPin(grabberFilter, PINDIR_INPUT);
    IPin* grabOut = firstPin(grabberFilter, PINDIR_OUTPUT);
    IPin* sinkIn = firstPin(sink, PINDIR_INPUT);
    // ConnectDirect adds no converter between the pins, so the engine's own pin has to supply the
    // RGB32 the grabber asks for.
    ASSERT_EQ(S_OK, graph->ConnectDirect(pin, grabIn, nullptr));
    ASSERT_EQ(S_OK, graph->ConnectDirect(grabOut, sinkIn, nullptr));

    IMediaFilter* clockless = QueryRaw<IMediaFilter>(graph, IID_IMediaFilter);
    clockless->SetSyncSource(nullptr);  // as fast as the frames come
    clockless->Release();
    IMediaControl* control = QueryRaw<IMediaControl>(graph, IID_IMediaControl);
    IMediaEvent* events = QueryRaw<IMediaEvent>(graph, IID_IMediaEvent);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    long code = 0;
    EXPECT_EQ(S_OK, events->WaitForCompletion(20000, &code));
    EXPECT_EQ(EC_COMPLETE, code);
    // Once the graph has stopped no further samples arrive, so the lists are complete when they
    // are read below.
    control->Stop();

    std::lock_guard<std::mutex> hold(grabbed.lock);
    ASSERT_EQ(10u, grabbed.centres.size());  // 1 s at 10 frames a second
    for (size_t i = 0; i < grabbed.centres.size(); ++i) {
        EXPECT_TRUE(ColoursClose(ClipFrameColour(3 + static_cast<int>(i)), grabbed.centres[i], 2)) << "frame " << i;
        // Sample times count from the start of the range, not of the timeline, in units of 100 ns:
        // a frame lasts 1000000, so the tenth begins at 9000000.
        EXPECT_EQ(static_cast<REFERENCE_TIME>(i) * 1000000, grabbed.times[i]) << "frame " << i;
    }
    // These references are dropped before the fixture's destructor runs, because that ends with
    // CoUninitialize.
    for (IUnknown* u : std::initializer_list<IUnknown*>{control, events, grabber, grabIn, grabOut, sinkIn, pin, graph,
                                                         grabberFilter, sink})
        u->Release();
}

// The still frame of the preview at a position is the frame its pin starts with from there: the range's first
// frame before it, its last at or past its end.
TEST(EngineRender, ThePreviewsStillFrameIsTheFrameThePinStartsWithThere)
{
    EditFixture edit;
    edit.Build();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    EXPECT_EQ(E_UNEXPECTED, ComposeEditingPreviewFrame(edit.engine, 0.0, pixels, width, height));  // no front end
    EXPECT_EQ(E_INVALIDARG, ComposeEditingPreviewFrame(nullptr, 0.0, pixels, width, height));
    ASSERT_EQ(S_OK, edit.engine->SetRenderRange2(0.3, 1.3));
    ASSERT_EQ(S_OK, edit.engine->ConnectFrontEnd());
    // Positions count from the start of the range, so 0.55 is 0.85 s on the timeline and falls in
    // clip frame 8. Positions outside are held to the range: -1.0 gives its first frame, 3, and
    // 1.0 or 5.0 its last, 12.
    const struct {
        double position;
        int clipFrame;
    } cases[] = {{-1.0, 3}, {0.0, 3}, {0.55, 8}, {0.999, 12}, {1.0, 12}, {5.0, 12}};
    for (const auto& c : cases) {
        ASSERT_EQ(S_OK, ComposeEditingPreviewFrame(edit.engine, c.position, pixels, width, height)) << c.position;
        ASSERT_EQ(64, width);
        ASSERT_EQ(48, height);
        ASSERT_EQ(static_cast<size_t>(64 * 48), pixels.size());
        // Top-down rows: the clip's white corner square is in the first rows.
        const uint32_t centre = pixels[24 * 64 + 32];
        // The pixel keeps red in bits 16 to 23 and blue in the lowest byte, the reverse of a
        // COLORREF, so the channels are taken apart and put together again.
        const COLORREF seen = RGB((centre >> 16) & 0xFF, (centre >> 8) & 0xFF, centre & 0xFF);
        EXPECT_TRUE(ColoursClose(ClipFrameColour(c.clipFrame), seen, 2))
            << "at " << c.position << " frame " << ClipFrameOfColour(seen, 24, 2);
        // The mask leaves the top byte out of the comparison. Finding the white mark in row 2
        // shows that the rows run from the top; the centre pixel alone could not tell.
        EXPECT_EQ(0xFFFFFFu, pixels[2 * 64 + 2] & 0xFFFFFFu) << c.position;
    }
}

// Takes one engine through a whole preview: connect, render to the system's renderers, pause,
// seek, play to the end, then rebuild for another range and scrap. The steps depend on each other,
// so their order matters.
TEST(EngineRender, PreviewRendersThePinsToTheSystemsRenderersAndSeeks)
{
    EditFixture edit;
    edit.Build();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(E_UNEXPECTED, edit.engine->RenderOutputPins());  // no front end yet
    ASSERT_EQ(S_OK, edit.engine->SetRenderRange2(1.0, 2.5));
    ASSERT_EQ(S_OK, edit.engine->ConnectFrontEnd());
    ASSERT_EQ(S_OK, edit.engine->RenderOutputPins());
    // Being connected shows that RenderOutputPins found a renderer for both the video and the
    // audio group.
    for (long g = 0; g < 2; ++g) {
        IPin* pin = nullptr;
        ASSERT_EQ(S_OK, edit.engine->GetGroupOutputPin(g, &pin));
        IPin* peer = nullptr;
        EXPECT_EQ(S_OK, pin->ConnectedTo(&peer)) << "group " << g;
        if (peer)
            peer->Release();
        pin->Release();
    }
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(S_OK, edit.engine->GetFilterGraph(&graph));
    IMediaSeeking* seeking = QueryRaw<IMediaSeeking>(graph, IID_IMediaSeeking);
    IMediaControl* control = QueryRaw<IMediaControl>(graph, IID_IMediaControl);
    IMediaEvent* events = QueryRaw<IMediaEvent>(graph, IID_IMediaEvent);
    ASSERT_TRUE(seeking && control && events);
    EXPECT_EQ(S_OK, seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME));
    LONGLONG duration = 0;
    ASSERT_EQ(S_OK, seeking->GetDuration(&duration));
    // The graph reports the length of the range and not of the timeline: 2.5 - 1.0 = 1.5 s, in
    // units of 100 ns.
    EXPECT_EQ(15000000, duration);
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    OAFilterState state = 0;
    // Pause may return before the renderers have their first samples, so this waits up to five
    // seconds for the change of state to finish.
    control->GetState(5000, &state);
    EXPECT_EQ(State_Paused, state);
    LONGLONG position = 10000000;  // 1 s into the range: half a second is left
    ASSERT_TRUE(SUCCEEDED(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                                AM_SEEKING_NoPositioning)));
    DWORD started = GetTickCount();
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    long code = 0;
    EXPECT_EQ(S_OK, events->WaitForCompletion(10000, &code));
    EXPECT_EQ(EC_COMPLETE, code);
    // With a clock in the graph playback takes real time: half a second from the position sought,
    // but 1.5 s from the start of the range. The limit of 1400 ms lies between the two, so an
    // ignored seek fails here.
    EXPECT_LT(GetTickCount() - started, 1400u) << "the preview played from the position it was given";
    control->Stop();

    // A new front end (another range) takes the old one's renderers with it: the graph holds as many filters as
    // before, so the graph's video window is the renderer that now shows the picture.
    auto filterCount = [&] {
        // Counts on the graph fetched earlier, so the comparison relies on the engine rebuilding
        // its front end inside that same graph. Each filter is released as soon as it is counted.
        IEnumFilters* filters = nullptr;
        int count = 0;
        if (SUCCEEDED(graph->EnumFilters(&filters))) {
            IBaseFilter* filter = nullptr;
            while (filters->Next(1, &filter, nullptr) == S_OK) {
                ++count;
                filter->Release();
            }
            filters->Release();
        }
        return count;
    };
    const int before = filterCount();
    ASSERT_EQ(S_OK, edit.engine->SetRenderRange2(0.0, 1.0));
    ASSERT_EQ(S_OK, edit.engine->ConnectFrontEnd());
    ASSERT_EQ(S_OK, edit.engine->RenderOutputPins());
    EXPECT_EQ(before, filterCount());
    EXPECT_EQ(S_OK, edit.engine->ScrapIt());
    IGraphBuilder* gone = nullptr;
    // S_FALSE is a success code, so a caller testing only with SUCCEEDED would not notice that
    // there is no graph.
    EXPECT_EQ(S_FALSE, edit.engine->GetFilterGraph(&gone));
    // The test's own references keep these objects valid after ScrapIt until they are released
    // here.
    for (IUnknown* u : std::initializer_list<IUnknown*>{seeking, control, events, graph})
        u->Release();
}
