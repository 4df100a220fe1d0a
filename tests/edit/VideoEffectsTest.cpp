// The video effects and transitions on small frames with known pixels: the
// table and its lookups, the end frames of every transition, what each effect
// and wipe does where it can be seen, that properties matter, that a target
// may be an input, and that bad frames are refused without a write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "edit/effects/VideoEffects.h"

namespace {

// A frame with padding after each row, so an effect that ignores the stride
// reads or writes the wrong pixels.
struct Frame {
    // The order of these members matters: C++ initializes them as declared, and the size of bytes
    // is computed from stride, so stride has to come first.
    int32_t w, h, stride;
    std::vector<uint8_t> bytes;

    // With the default pad of 12, a frame 64 pixels wide has 256 bytes of pixels per row and a
    // stride of 268. One byte more than stride * height is allocated, and the whole buffer starts
    // as 0xEE, so PaddingUntouched can also notice a write just past the last row.
    Frame(int32_t width, int32_t height, int32_t pad = 12)
        : w(width), h(height), stride(width * 4 + pad), bytes(static_cast<size_t>(stride) * height + 1, 0xEE)
    {
    }
    // The reference points into bytes and owns nothing, so it holds only while this Frame lives
    // and its vector is not resized. A copied Frame has its own buffer and needs its own Ref.
    CVideoFrameRef Ref() { return CVideoFrameRef{bytes.data(), w, h, stride}; }
    // There is no range check; callers keep x below w and y below h. With a stride of 268, At(1,
    // 2) is byte 2 * 268 + 4 = 540.
    uint8_t* At(int32_t x, int32_t y) { return &bytes[static_cast<size_t>(y) * stride + 4 * x]; }
    // Arguments come as red, green, blue, but the bytes are stored blue, green, red, alpha. That
    // is why the tests read red as index 2 and blue as index 0. Values are cut to a byte, so
    // callers stay within 0 to 255.
    void Set(int32_t x, int32_t y, int r, int g, int b, int a = 255)
    {
        uint8_t* p = At(x, y);
        p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r);
        p[3] = static_cast<uint8_t>(a);
    }
    // Compares the three colour bytes and leaves alpha out, because the pictures carry alpha 0
    // while a drawn target is often opaque. The two positions are separate so that a test can ask
    // whether a pixel has moved from one place to another.
    bool SameRgb(int32_t x, int32_t y, Frame& o, int32_t ox, int32_t oy, int tol = 0)
    {
        const uint8_t* p = At(x, y);
        const uint8_t* q = o.At(ox, oy);
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - q[c]) > tol)
                return false;
        return true;
    }
    // Only the pixels, never the padding.
    bool SamePixels(Frame& o, int tol = 0)
    {
        // Alpha counts here, unlike in SameRgb. The loop runs over this frame's size, so the other
        // frame must be at least as large.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (!SameRgb(x, y, o, x, y, tol) || std::abs(At(x, y)[3] - o.At(x, y)[3]) > tol)
                    return false;
        return true;
    }
    bool PaddingUntouched()
    {
        // Pixels of a row end at w * 4 and the padding runs from there to stride. An effect that
        // treats the rows as tightly packed writes into these bytes.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t i = w * 4; i < stride; ++i)
                if (bytes[static_cast<size_t>(y) * stride + i] != 0xEE)
                    return false;
        // The last byte of the buffer lies beyond the last row's padding, so it catches a run that
        // goes one byte too far at the very end.
        return bytes.back() == 0xEE;
    }
};

// Two busy, different pictures: smooth gradients plus sharp stripes, with
// an alpha byte of 0 as video decoders leave it.
Frame First(int32_t w = 64, int32_t h = 48)
{
    Frame f(w, h);
    // Since x < w and y < h, the integer divisions keep red within 40 to 189 and green within 30
    // to 209 at any frame size. The blue stripes are four pixels wide. The top left pixel is 40,
    // 30, 20, which ChangingProps uses as a key colour.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            f.Set(x, y, 40 + (x * 150) / w, 30 + (y * 180) / h, ((x / 4) & 1) ? 220 : 20, 0);
    return f;
}

// Red is 5 or 250, changing every three rows, and so lies outside the 40 to 189 that First uses.
// No pixel can therefore match both pictures at the same position, which lets the wipe tests tell
// the inputs apart exactly. Keep that gap when changing either picture.
Frame Second(int32_t w = 64, int32_t h = 48)
{
    Frame f(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            f.Set(x, y, ((y / 3) & 1) ? 250 : 5, 200 - (x * 120) / w, 60 + (y * 100) / h, 0);
    return f;
}

// EXPECT is used because a fatal ASSERT cannot return from a function with a result. An unknown
// ProgID is recorded as a failure and the caller gets an empty entry, which is static so that the
// returned reference stays valid after the call.
const CVideoEffectInfo& Entry(const char* progId)
{
    const CVideoEffectInfo* e = FindVideoEffect(progId);
    EXPECT_NE(e, nullptr) << progId;
    static const CVideoEffectInfo none{"", "", false};
    return e ? *e : none;
}

// Gives the last part of the ProgID, keeping a version suffix. The search for the dot starts three
// characters before the end, so the dot of a trailing ".1" is passed over: "qedit.DxtJpeg.1" has
// 15 characters, the search starts at index 12, finds the dot at 5 and yields "DxtJpeg.1".
// "DXImageTransform.Microsoft.Fade" yields "Fade".
std::string Short(const CVideoEffectInfo& e)
{
    std::string s = e.progId;
    return s.substr(s.rfind('.', s.size() - 3) + 1);
}

// Looks the entry up by ProgID and passes on the result of the call. A misspelt ProgID shows up as
// a failure recorded by Entry, in addition to whatever the call returns.
bool Transition(const char* progId, const std::vector<CEffectProperty>& props, double p, Frame& a, Frame& b,
                Frame& t)
{
    return ApplyVideoTransition(Entry(progId), props, p, a.Ref(), b.Ref(), t.Ref());
}

// The progress is fixed at 0.5 because effects are expected to draw the same over their whole
// span; EffectsDoNotChangeOverTheirSpanAndLeaveTheSourceAlone checks that at 0.0 and 1.0.
bool Effect(const char* progId, const std::vector<CEffectProperty>& props, Frame& s, Frame& t)
{
    return ApplyVideoEffect(Entry(progId), props, 0.5, s.Ref(), t.Ref());
}

// ---- the table -------------------------------------------------------------

TEST(VideoEffectTable, HoldsTheSixteenEffectsThenTheTwentyTransitionsWithDistinctClassIds)
{
    // Fatal, because the fixed indices at the end of this test, up to 35, need all 36 entries.
    ASSERT_EQ(VideoEffectCount(), 36u);
    std::set<std::string> ids, progIds;
    for (size_t i = 0; i < VideoEffectCount(); ++i) {
        const CVideoEffectInfo& e = VideoEffectAt(i);
        // Indices 0 to 15 are effects and 16 to 35 transitions. Other tests loop from 16 or up to
        // 16 on the strength of this order.
        EXPECT_EQ(e.transition, i >= 16) << e.progId;
        std::string id = e.classId;
        // A braced class id has 32 hex digits, 4 hyphens and 2 braces, 38 characters together. The
        // check is fatal because the next lines index up to position 37.
        ASSERT_EQ(id.size(), 38u) << e.progId;
        EXPECT_EQ(id[0], '{');
        EXPECT_EQ(id[37], '}');
        // Positions follow from groups of 8, 4, 4, 4 and 12 digits after the opening brace: 1 + 8
        // = 9, then 14, 19 and 24.
        for (size_t k : {9u, 14u, 19u, 24u})
            EXPECT_EQ(id[k], '-') << id;
        // Upper case first, so that two ids differing only in the case of their digits count as
        // the same one.
        for (char& c : id)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // insert reports false in second when the value is already in the set, which is how a
        // duplicate is found.
        EXPECT_TRUE(ids.insert(id).second) << "class id used twice: " << id;
        EXPECT_TRUE(progIds.insert(e.progId).second);
        EXPECT_STRNE(VideoEffectFriendlyName(e), "");
    }
    EXPECT_STREQ(VideoEffectAt(0).progId, "DXImageTransform.Microsoft.Alpha");
    EXPECT_STREQ(VideoEffectAt(15).progId, "qedit.DxtAlphaSetter.1");
    EXPECT_STREQ(VideoEffectAt(16).progId, "DXImageTransform.Microsoft.Barn");
    EXPECT_STREQ(VideoEffectAt(35).progId, "qedit.DxtKey.1");
}

TEST(VideoEffectTable, FindsByProgIdOrClassIdInAnyCaseWithOrWithoutBraces)
{
    // The rows with a null progId are near misses that must not match: a ProgID lacking its
    // version, one with a version it does not have, an id one digit short, an id with a brace at
    // one end only, and empty text. A lookup by prefix or by loose brace stripping would let some
    // of them through.
    struct Case {
        const char* text;
        const char* progId; // null: not ours
    } cases[] = {
        {"DXImageTransform.Microsoft.Fade", "DXImageTransform.Microsoft.Fade"},
        {"dximagetransform.microsoft.fade", "DXImageTransform.Microsoft.Fade"},
        {"{DE75D012-7A65-11D2-8CEA-00A0C9441E20}", "qedit.DxtJpeg.1"},
        {"{de75d012-7a65-11d2-8cea-00a0c9441e20}", "qedit.DxtJpeg.1"},
        {"DE75D012-7A65-11D2-8CEA-00A0C9441E20", "qedit.DxtJpeg.1"},
        {"{BB44391D-6ABD-422F-9E2E-385C9DFF51FC}", "qedit.DxtCompositor.1"},
        {"qedit.DxtJpeg", nullptr},
        {"DXImageTransform.Microsoft.Fade.1", nullptr},
        {"{DE75D012-7A65-11D2-8CEA-00A0C9441E2}", nullptr},
        {"DE75D012-7A65-11D2-8CEA-00A0C9441E20}", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const CVideoEffectInfo* e = FindVideoEffect(c.text);
        if (c.progId) {
            // Fatal, since the next line reads through the pointer.
            ASSERT_NE(e, nullptr) << c.text;
            EXPECT_STREQ(e->progId, c.progId) << c.text;
        } else {
            EXPECT_EQ(e, nullptr) << c.text;
        }
    }
    EXPECT_EQ(FindVideoEffect(nullptr), nullptr);
}

// ---- every entry -----------------------------------------------------------

bool Apply(const CVideoEffectInfo& e, const std::vector<CEffectProperty>& props, double p, Frame& a, Frame& b,
           Frame& t)
{
    // The entry's own kind picks the call, so a loop over the table can treat all entries alike.
    // For an effect, b and its pixels play no part.
    return e.transition ? ApplyVideoTransition(e, props, p, a.Ref(), b.Ref(), t.Ref())
                        : ApplyVideoEffect(e, props, p, a.Ref(), t.Ref());
}

// For each entry, properties that must change what it draws (at progress
// 0.5, compared with its defaults).
std::vector<CEffectProperty> ChangingProps(const std::string& name)
{
    // The rows are keyed by what Short returns, so names with a version keep it, as in "DxtKey.1".
    // An empty property list is a valid row and means that the entry has nothing to vary here;
    // PropertiesChangeWhatEveryEntryDraws skips it.
    static const struct {
        const char* name;
        // Two of the colours are tied to the test pictures: 0x281E14 is 40, 30, 20, the pixel of
        // First at (0, 0), and 0x05C83C is 5, 200, 60, that of Second. If the formulas in First or
        // Second change, these must change too, or the keys may match nothing.
        std::vector<CEffectProperty> props;
    } table[] = {
        {"Alpha", {{"Opacity", 40}}},
        {"BasicImage", {{"Grayscale", 1}}},
        {"Blur", {{"PixelRadius", 5}}},
        {"Chroma", {{"Color", 0x281E14}}}, // the first picture's top left
        {"Compositor", {{"Function", 0}}},
        {"DropShadow", {{"OffX", -3}}},
        {"Emboss", {{"Bias", 0.2}}},
        {"Engrave", {{"Bias", 0.9}}},
        {"Glow", {{"Strength", 10}, {"Color", 0xFF0000}}},
        {"Light", {{"X", 10}}},
        {"MaskFilter", {{"Color", 0x00FF00}}},
        {"Matrix", {{"M11", 0.5}, {"M22", 2}}},
        {"MotionBlur", {{"Direction", 45}, {"Strength", 10}}},
        {"Shadow", {{"Direction", 45}}},
        {"Wave", {{"Freq", 9}, {"Strength", 5}, {"Phase", 30}}},
        {"DxtAlphaSetter.1", {{"Alpha", 0.25}}},
        {"Barn", {{"Orientation", 1}}},
        {"Blinds", {{"Bands", 3}}},
        {"CheckerBoard", {{"SquaresX", 3}}},
        {"Fade", {{"Overlap", 0}}},
        {"GradientWipe", {{"GradientSize", 0.9}}},
        {"Inset", {}}, // none: checked against a plain left-to-right wipe below
        {"Iris", {{"IrisStyle", 1}}},
        {"Pixelate", {{"MaxSquare", 4}}},
        {"RadialWipe", {{"WipeStyle", 1}}},
        {"RandomBars", {{"Orientation", 1}}},
        {"RandomDissolve", {}},
        {"Slide", {{"SlideStyle", 1}}},
        {"Spiral", {{"GridSizeX", 4}}},
        {"Stretch", {{"StretchStyle", 1}}},
        {"Strips", {{"Motion", 3}}},
        {"Wheel", {{"Spokes", 7}}},
        {"Zigzag", {{"GridSizeY", 3}}},
        {"DxtJpeg.1", {{"MaskNum", 101}}},
        {"DxtCompositor.1", {{"Width", 20}, {"Height", 10}}},
        {"DxtKey.1", {{"RGB", 0x05C83C}, {"Similarity", 2}}}, // the second picture's top left
    };
    // Returns a copy, so a caller may change the names, as the lower case check does, without
    // touching the static table.
    for (const auto& row : table)
        if (name == row.name)
            return row.props;
    // A table entry added without a row here is reported as a failure rather than silently tested
    // with its defaults.
    ADD_FAILURE() << "no changing properties for " << name;
    return {};
}

TEST(VideoEffects, TransitionsStartAtTheFirstInputEndAtTheSecondAndDifferFromBothHalfWay)
{
    Frame a = First(), b = Second();
    for (size_t i = 16; i < VideoEffectCount(); ++i) {
        const CVideoEffectInfo& e = VideoEffectAt(i);
        const std::string name = Short(e);
        // The compositor and the key draw one input over the other at every
        // point of their span; their own cases are below.
        if (name == "DxtCompositor.1" || name == "DxtKey.1")
            continue;
        // Each transition runs once with its defaults and once with changed properties, so the end
        // frames must hold for both. For the entries with an empty row the two passes are the
        // same.
        for (const std::vector<CEffectProperty>& props : {std::vector<CEffectProperty>{}, ChangingProps(name)}) {
            Frame t0(a.w, a.h), t1(a.w, a.h), tm(a.w, a.h);
            ASSERT_TRUE(Apply(e, props, 0.0, a, b, t0)) << name;
            ASSERT_TRUE(Apply(e, props, 1.0, a, b, t1)) << name;
            ASSERT_TRUE(Apply(e, props, 0.5, a, b, tm)) << name;
            // The inputs have alpha 0, but a finished transition must be opaque, and SamePixels
            // compares alpha. The copies get alpha 255 to serve as the expected end frames; a and
            // b themselves stay as they were for the next pass.
            Frame opaqueA = a, opaqueB = b;
            for (int32_t y = 0; y < a.h; ++y)
                for (int32_t x = 0; x < a.w; ++x)
                    opaqueA.At(x, y)[3] = opaqueB.At(x, y)[3] = 255;
            EXPECT_TRUE(t0.SamePixels(opaqueA)) << name << " at 0";
            EXPECT_TRUE(t1.SamePixels(opaqueB)) << name << " at 1";
            // One differing pixel is enough here. Which pixels should differ is left to the shape
            // and blend tests further down.
            EXPECT_FALSE(tm.SamePixels(opaqueA)) << name << " half way";
            EXPECT_FALSE(tm.SamePixels(opaqueB)) << name << " half way";
            EXPECT_TRUE(t0.PaddingUntouched() && t1.PaddingUntouched() && tm.PaddingUntouched()) << name;
        }
    }
}

TEST(VideoEffects, PropertiesChangeWhatEveryEntryDraws)
{
    Frame a = First(), b = Second();
    for (size_t i = 0; i < VideoEffectCount(); ++i) {
        const CVideoEffectInfo& e = VideoEffectAt(i);
        const std::string name = Short(e);
        std::vector<CEffectProperty> props = ChangingProps(name);
        // Without a property to change, the comparison with the defaults below would have to fail.
        if (props.empty())
            continue;
        Frame plain(a.w, a.h), changed(a.w, a.h);
        ASSERT_TRUE(Apply(e, {}, 0.5, a, b, plain)) << name;
        ASSERT_TRUE(Apply(e, props, 0.5, a, b, changed)) << name;
        // Both frames are drawn at the same progress from the same inputs, so a difference can
        // only come from the properties.
        EXPECT_FALSE(changed.SamePixels(plain)) << name;
        // Names are matched without regard to case.
        for (CEffectProperty& p : props)
            for (char& c : p.name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The result must equal the one with the original spelling, not merely differ from the
        // defaults. Names that were not recognised in lower case would draw the plain picture and
        // fail here.
        Frame lower(a.w, a.h);
        ASSERT_TRUE(Apply(e, props, 0.5, a, b, lower)) << name;
        EXPECT_TRUE(lower.SamePixels(changed)) << name;
    }
}

TEST(VideoEffects, EffectsDoNotChangeOverTheirSpanAndLeaveTheSourceAlone)
{
    Frame a = First();
    // A deep copy of the source, padding included, to compare with after each effect.
    const Frame before = a;
    for (size_t i = 0; i < 16; ++i) {
        const CVideoEffectInfo& e = VideoEffectAt(i);
        Frame t0(a.w, a.h), t1(a.w, a.h);
        // The two ends of the span are drawn with the changed properties, so an effect that let
        // progress scale one of them would give two different frames.
        ASSERT_TRUE(ApplyVideoEffect(e, ChangingProps(Short(e)), 0.0, a.Ref(), t0.Ref())) << e.progId;
        ASSERT_TRUE(ApplyVideoEffect(e, ChangingProps(Short(e)), 1.0, a.Ref(), t1.Ref())) << e.progId;
        EXPECT_TRUE(t0.SamePixels(t1)) << e.progId;
        EXPECT_TRUE(t0.PaddingUntouched()) << e.progId;
        // Compares the whole buffer, so a write into the source's padding or its final byte is
        // noticed as well as one into its pixels.
        EXPECT_EQ(a.bytes, before.bytes) << e.progId;
    }
}

TEST(VideoEffects, ATargetThatIsAnInputGivesTheSameResultAsASeparateOne)
{
    for (size_t i = 0; i < VideoEffectCount(); ++i) {
        const CVideoEffectInfo& e = VideoEffectAt(i);
        const std::vector<CEffectProperty> props = ChangingProps(Short(e));
        // The reference result comes from a separate target at progress 0.4. New inputs are built
        // for each entry, because the runs below overwrite theirs.
        Frame a = First(), b = Second(), expected(a.w, a.h);
        ASSERT_TRUE(Apply(e, props, 0.4, a, b, expected));
        Frame inA = First(), inB = Second();
        // The first input is also the target. An effect that reads neighbours it has already
        // overwritten, as a blur or a mirror might, gives a different picture from the expected
        // one.
        ASSERT_TRUE(Apply(e, props, 0.4, inA, inB, inA)) << e.progId;
        EXPECT_TRUE(inA.SamePixels(expected)) << e.progId << " into its first input";
        // Only a transition reads the second input, so only there is a target in that place an
        // overlap. It needs fresh frames, since inA now holds a result.
        if (e.transition) {
            Frame inA2 = First(), inB2 = Second();
            ASSERT_TRUE(Apply(e, props, 0.4, inA2, inB2, inB2));
            EXPECT_TRUE(inB2.SamePixels(expected)) << e.progId << " into its second input";
        }
    }
}

// Odd sizes down to one pixel and extreme property values: nothing may read
// or write outside the frames (the sanitizer build watches), and the
// padding stays as it was.
TEST(VideoEffects, TinyFramesAndExtremePropertiesStayInsideTheFrames)
{
    // Each set mixes property names from many entries and is given to all of them, so an entry
    // also meets names that are not its own and must still succeed. The sets are the defaults,
    // huge values, zero, negative and not-a-number values, and values near the limit of a double:
    // 1e307 still fits below about 1.8e308, but a hundred times as much does not.
    const std::vector<std::vector<CEffectProperty>> extremes = {
        {},
        {{"PixelRadius", 1e9}, {"Strength", 1e9}, {"OffX", -1e9}, {"OffY", 1e9}, {"Bands", 1e9},
         {"SquaresX", 1e9}, {"GridSizeX", 1e9}, {"MaxSquare", 1e9}, {"Width", 1e9}, {"Height", 1e9},
         {"OffsetX", -1e9}, {"SrcOffsetX", 1e9}, {"Spokes", 1e9}, {"MaskNum", 1e12}, {"ReplicateX", 1e9},
         {"Freq", 1e9}, {"Rotation", -7}, {"M11", 1e-12}, {"Dx", 1e9}, {"BorderSoftness", 1e9}},
        {{"PixelRadius", -5}, {"Strength", -5}, {"Bands", -3}, {"SquaresY", 0}, {"GridSizeY", -1},
         {"MaxSquare", -9}, {"Width", 0}, {"Height", -0.5}, {"Spokes", 0}, {"MaskNum", -4}, {"Rotation", 1},
         {"Opacity", std::numeric_limits<double>::quiet_NaN()}, {"Direction", 1e300}, {"Phase", -1e300},
         {"Overlap", 5}, {"GradientSize", 0}, {"Similarity", 1e9}, {"KeyType", 9}, {"MakeShadow", 1}},
        // Values whose products overflow to infinity inside the arithmetic.
        {{"Style", 1}, {"StartX", 1e307}, {"FinishX", -1e307}, {"StartY", -1e307}, {"X", 1e307}, {"Y", -1e307},
         {"M11", 1e-5}, {"M22", 1e-5}, {"M12", 1e307}, {"Dx", 1e307}, {"Opacity", 1e307}, {"FinishOpacity", -1e307},
         {"Strength", 1e307}, {"LightStrength", -1e307}, {"Alpha", 1e307}, {"Hue", 1e307}, {"Luminance", -1e307}},
    };
    // The single row and single column sizes leave no neighbour on one axis, where divisions by
    // size minus one and reads of the next pixel go wrong most easily. With 36 entries, 4 property
    // sets and 3 points of progress, the 6 sizes make 2592 calls.
    const int32_t sizes[][2] = {{1, 1}, {1, 5}, {5, 1}, {2, 3}, {7, 2}, {33, 17}};
    for (const auto& size : sizes) {
        for (size_t i = 0; i < VideoEffectCount(); ++i) {
            const CVideoEffectInfo& e = VideoEffectAt(i);
            for (const auto& props : extremes) {
                for (double p : {0.0, 0.37, 1.0}) {
                    // Frames are built anew for each call, so a damaged padding byte belongs to
                    // the entry named in the message. Twelve bytes of padding are three pixels; a
                    // write that goes further than the buffer is left to the sanitizer.
                    Frame a = First(size[0], size[1]), b = Second(size[0], size[1]), t(size[0], size[1]);
                    ASSERT_TRUE(Apply(e, props, p, a, b, t)) << e.progId << " " << size[0] << "x" << size[1];
                    ASSERT_TRUE(t.PaddingUntouched()) << e.progId << " " << size[0] << "x" << size[1];
                }
            }
        }
    }
}

TEST(VideoEffects, BadFramesAndProgressAreRefusedAndTheTargetIsUntouched)
{
    const CVideoEffectInfo& fade = Entry("DXImageTransform.Microsoft.Fade");
    const CVideoEffectInfo& blur = Entry("DXImageTransform.Microsoft.Blur");
    // Marked as an effect and passed to ApplyVideoEffect below, so its kind is right and the
    // refusal has to come from its not being in the table.
    const CVideoEffectInfo stranger{"Some.Other.Filter", "{00000000-0000-0000-0000-000000000001}", false};
    Frame a = First(), b = Second(), t(a.w, a.h), small(a.w - 1, a.h);
    // The target still holds its 0xEE fill. Since every call on it in this test must be refused,
    // this one snapshot serves for all the comparisons.
    const std::vector<uint8_t> clean = t.bytes;
    // Each faulty reference below is a copy of this one with a single field spoiled, so a refusal
    // can have only that cause.
    CVideoFrameRef good = a.Ref();
    CVideoFrameRef nullBits = good;
    nullBits.bits = nullptr;
    CVideoFrameRef noWidth = good;
    noWidth.width = 0;
    CVideoFrameRef negativeHeight = good;
    negativeHeight.height = -4;
    CVideoFrameRef shortStride = good;
    // One byte less than the 256 that 64 pixels need, the closest stride that must be refused.
    shortStride.stride = good.width * 4 - 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // For a bad frame, one of from and to carries the fault and the other is good. For a bad
    // progress, both frames are good.
    struct Case {
        const char* what;
        CVideoFrameRef from;
        CVideoFrameRef to;
        double progress;
    } cases[] = {
        {"no pixels", nullBits, b.Ref(), 0.5},
        {"no width", good, noWidth, 0.5},
        {"negative height", negativeHeight, b.Ref(), 0.5},
        {"stride shorter than a row", good, shortStride, 0.5},
        {"inputs of different sizes", good, small.Ref(), 0.5},
        {"progress below 0", good, b.Ref(), -0.01},
        {"progress above 1", good, b.Ref(), 1.01},
        {"progress not a number", good, b.Ref(), nan},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ApplyVideoTransition(fade, {}, c.progress, c.from, c.to, t.Ref())) << c.what;
        // The same pair the other way round, so the fault is met as the first input and as the
        // second.
        EXPECT_FALSE(ApplyVideoTransition(fade, {}, c.progress, c.to, c.from, t.Ref())) << c.what;
        // The effect gets the faulty one of the two as its source.
        const bool fromIsGood = std::memcmp(&c.from, &good, sizeof(good)) == 0;
        // For "inputs of different sizes" the source is small, one pixel narrower than the target.
        // For the progress rows from is good, so b becomes the source and only the progress can be
        // the reason for the refusal.
        EXPECT_FALSE(ApplyVideoEffect(blur, {}, c.progress, fromIsGood ? c.to : c.from, t.Ref())) << c.what;
        EXPECT_EQ(t.bytes, clean) << c.what;
    }
    // The same four faults in the target, which the loop above does not cover. There is nothing to
    // compare afterwards for these, so only the return value is checked.
    for (CVideoFrameRef bad : {nullBits, noWidth, negativeHeight, shortStride}) {
        EXPECT_FALSE(ApplyVideoEffect(blur, {}, 0.5, good, bad));
        EXPECT_FALSE(ApplyVideoTransition(fade, {}, 0.5, good, b.Ref(), bad));
    }
    EXPECT_FALSE(ApplyVideoEffect(blur, {}, 0.5, good, small.Ref())) << "target of another size";
    // The entry's kind must fit the function called. Both mix-ups are tried with frames and
    // progress that are otherwise valid.
    EXPECT_FALSE(ApplyVideoEffect(fade, {}, 0.5, good, t.Ref())) << "a transition as an effect";
    EXPECT_FALSE(ApplyVideoTransition(blur, {}, 0.5, good, b.Ref(), t.Ref())) << "an effect as a transition";
    EXPECT_FALSE(ApplyVideoEffect(stranger, {}, 0.5, good, t.Ref())) << "not ours";
    // Covers the calls since the loop that had t as their target.
    EXPECT_EQ(t.bytes, clean);
}

// ---- what the effects do ---------------------------------------------------

TEST(VideoEffects, BasicImageOptionsDoWhatTheySay)
{
    Frame s = First();
    // The checks are plain function pointers, so the lambdas cannot capture anything and get both
    // frames as parameters.
    struct Case {
        std::vector<CEffectProperty> props;
        // The expected colour and alpha at (x, y) from the source pixel (sx, sy).
        void (*check)(Frame& s, Frame& t, int32_t x, int32_t y);
    } cases[] = {
        {{{"Grayscale", 1}},
         [](Frame&, Frame& t, int32_t x, int32_t y) {
             // Alpha is expected to be 255 although the source has 0: a source alpha of 0 must not
             // make the result see-through.
             const uint8_t* p = t.At(x, y);
             EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == 255) << "grey at " << x << "," << y;
         }},
        {{{"Invert", 1}},
         [](Frame& s, Frame& t, int32_t x, int32_t y) {
             for (int c = 0; c < 3; ++c)
                 EXPECT_EQ(t.At(x, y)[c], 255 - s.At(x, y)[c]);
         }},
        {{{"XRay", 1}, {"Grayscale", 1}},
         [](Frame& s, Frame& t, int32_t x, int32_t y) {
             const uint8_t* p = t.At(x, y);
             const uint8_t* q = s.At(x, y);
             // The weights add up to 256, so the shift by 8 keeps white at 255. For the top left
             // pixel, 40, 30, 20, the sum is 3080 + 4500 + 580 = 8160, which gives 31, and the
             // inverted grey must be 224. The comparison is exact, so the effect has to round down
             // the same way.
             int luma = (q[2] * 77 + q[1] * 150 + q[0] * 29) >> 8;
             EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
             EXPECT_EQ(p[0], 255 - luma);
         }},
        {{{"Mirror", 1}},
         [](Frame& s, Frame& t, int32_t x, int32_t y) { EXPECT_TRUE(t.SameRgb(x, y, s, s.w - 1 - x, y)); }},
        {{{"Rotation", 2}},
         [](Frame& s, Frame& t, int32_t x, int32_t y) {
             // A half turn mirrors both coordinates, whereas Mirror above changes only x.
             EXPECT_TRUE(t.SameRgb(x, y, s, s.w - 1 - x, s.h - 1 - y));
         }},
        {{{"Opacity", 0.5}},
         [](Frame& s, Frame& t, int32_t x, int32_t y) {
             // Half of 255 is 127.5, expected as 128. The colour is halved together with the
             // alpha, so the target holds colours already multiplied by their alpha; the tolerance
             // of 1 allows for rounding.
             EXPECT_EQ(t.At(x, y)[3], 128);
             EXPECT_NEAR(t.At(x, y)[2], s.At(x, y)[2] / 2.0, 1.0);
         }},
    };
    for (Case& c : cases) {
        Frame t(s.w, s.h);
        ASSERT_TRUE(Effect("DXImageTransform.Microsoft.BasicImage", c.props, s, t));
        // A sample of the pixels is enough; steps of 3 across stripes 4 wide still meet both
        // stripe colours.
        for (int32_t y = 0; y < s.h; y += 5)
            for (int32_t x = 0; x < s.w; x += 3)
                c.check(s, t, x, y);
    }
    // A quarter turn keeps the frame's size: the picture, turned, fits its
    // height and the sides are empty.
    Frame t(s.w, s.h);
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.BasicImage", {{"Rotation", 1}}, s, t));
    // Turned, the 64 by 48 picture is 48 by 64. Fitting it to a height of 48 scales it by 0.75 to
    // 36 by 48, which leaves 14 empty columns on each side. Column 0 and column 63 are therefore
    // see-through and the centre is opaque.
    EXPECT_EQ(t.At(0, s.h / 2)[3], 0);
    EXPECT_EQ(t.At(s.w - 1, s.h / 2)[3], 0);
    EXPECT_EQ(t.At(s.w / 2, s.h / 2)[3], 255);
    // Turned clockwise, the source's left column runs along the top.
    const int32_t top = 1, mid = s.w / 2;
    // Red depends only on x in First, so it tells which column ended up on top: 40 at the left
    // edge and 187 at the right. A turn the other way would miss the limit of 12 by far.
    EXPECT_LT(std::abs(t.At(mid, top)[2] - s.At(0, s.h / 2)[2]), 12);
}

TEST(VideoEffects, ColourAndAlphaEffects)
{
    Frame s = First();
    // This colour is 0xFA3C46, the key used for Chroma below. No other pixel has it, because red
    // in First does not go above 189.
    s.Set(10, 10, 250, 60, 70);
    Frame t(s.w, s.h);

    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Alpha", {{"Opacity", 50}}, s, t));
    // Opacity counts in percent for this effect, 50 giving 128, while BasicImage above takes 0.5
    // for the same result. Here too the colour is scaled with the alpha.
    EXPECT_EQ(t.At(3, 3)[3], 128);
    EXPECT_NEAR(t.At(3, 3)[1], s.At(3, 3)[1] / 2.0, 1.0);

    // Linear: opaque at the start point, see-through at the finish point.
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Alpha",
                       {{"Style", 1}, {"Opacity", 100}, {"FinishOpacity", 0}, {"StartX", 0}, {"StartY", 50},
                        {"FinishX", 100}, {"FinishY", 50}},
                       s, t));
    // Start and finish are percentages of the frame at the same height, so alpha depends on x
    // alone and row 20 is as good as another. It falls by about 4 per pixel over the 64 columns,
    // and the limits leave room for where inside a pixel the effect samples.
    EXPECT_GT(t.At(0, 20)[3], 245);
    EXPECT_LT(t.At(s.w - 1, 20)[3], 10);
    EXPECT_NEAR(t.At(s.w / 2, 20)[3], 128, 6);

    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Chroma", {{"Color", 0xFA3C46}}, s, t));
    EXPECT_EQ(t.At(10, 10)[3], 0);
    // The neighbour differs in colour and must stay opaque and unchanged, which shows that the key
    // does not spread.
    EXPECT_EQ(t.At(11, 10)[3], 255);
    EXPECT_TRUE(t.SameRgb(11, 10, s, 11, 10));

    ASSERT_TRUE(Effect("qedit.DxtAlphaSetter.1", {{"Alpha", 0.25}}, s, t));
    // 0.25 * 255 is 63.75, expected rounded to 64.
    EXPECT_EQ(t.At(5, 5)[3], 64);
    // Without the property the result is opaque with the colours unchanged, even though the
    // source's alpha is 0.
    ASSERT_TRUE(Effect("qedit.DxtAlphaSetter.1", {}, s, t));
    EXPECT_EQ(t.At(5, 5)[3], 255);
    EXPECT_TRUE(t.SameRgb(5, 5, s, 5, 5));

    // The mask: black stays fully masked, white fully see-through.
    Frame bw(4, 1);
    bw.Set(0, 0, 0, 0, 0);
    bw.Set(1, 0, 255, 255, 255);
    bw.Set(2, 0, 0, 0, 0);
    bw.Set(3, 0, 255, 255, 255);
    Frame m(4, 1);
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.MaskFilter", {{"Color", 0x00FF00}}, bw, m));
    // The masked pixel takes the filter's colour, not its own: it was black and must come out with
    // green at 255.
    EXPECT_EQ(m.At(0, 0)[3], 255);
    EXPECT_EQ(m.At(0, 0)[1], 255);
    EXPECT_EQ(m.At(1, 0)[3], 0);

    // Light: brighter at its spot than far from it, on a flat grey.
    Frame grey(40, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            grey.Set(x, y, 100, 100, 100);
    Frame lit(40, 40);
    // X and Y are percentages: 25 percent of 40 pixels is 10, so the bright spot is expected near
    // (10, 10), and (39, 39) is the corner farthest from it.
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Light", {{"X", 25}, {"Y", 25}}, grey, lit));
    EXPECT_GT(lit.At(10, 10)[2], lit.At(39, 39)[2] + 30);

    // Glow brightens around a bright spot, in its colour.
    Frame dark(40, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            dark.Set(x, y, 0, 0, 0);
    for (int32_t y = 18; y < 22; ++y)
        for (int32_t x = 18; x < 22; ++x)
            dark.Set(x, y, 255, 255, 255);
    Frame glow(40, 40);
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Glow", {{"Color", 0xFF0000}, {"Strength", 5}}, dark, glow));
    // Column 15 is three pixels left of the bright square, which starts at 18, and so within the
    // strength of 5. Green must stay 0 there because the glow is pure red, and the corner at (0,
    // 0) is too far away to receive any light.
    EXPECT_GT(glow.At(15, 20)[2], 15);
    EXPECT_EQ(glow.At(15, 20)[1], 0);
    EXPECT_EQ(glow.At(0, 0)[2], 0);
}

TEST(VideoEffects, FiltersThatMoveOrSpreadPixels)
{
    // A sharp vertical edge: dark left half, bright right half.
    Frame edge(40, 20);
    // The last dark column is 19 and the first bright one 20. The checks below pick their columns
    // by the distance from this edge.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x)
            edge.Set(x, y, x < 20 ? 0 : 240, x < 20 ? 0 : 240, x < 20 ? 0 : 240);
    Frame t(40, 20);

    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Blur", {{"PixelRadius", 3}}, edge, t));
    // The two pixels at the edge must mix, while columns 2 and 37 are 18 pixels from the nearest
    // pixel of the other half and must not change. Both also lie near a border: counting pixels
    // outside the frame as black would pull column 37 below 240.
    EXPECT_GT(t.At(19, 10)[1], 20);
    EXPECT_LT(t.At(20, 10)[1], 220);
    EXPECT_EQ(t.At(2, 10)[1], 0);
    EXPECT_EQ(t.At(37, 10)[1], 240);
    for (int32_t x = 1; x < 40; ++x)
        EXPECT_GE(t.At(x, 10)[1], t.At(x - 1, 10)[1]) << "a blurred edge rises steadily";

    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Blur", {{"MakeShadow", 1}, {"ShadowOpacity", 0.5}}, edge, t));
    // Only a shadow is left: no colour even at the bright pixel (20, 10), and an alpha of 0.5 *
    // 255, about 128. The corner has to be fainter than the middle, so the shadow is not one even
    // sheet.
    EXPECT_EQ(t.At(20, 10)[2], 0);
    EXPECT_NEAR(t.At(20, 10)[3], 128, 2);
    EXPECT_LT(t.At(0, 0)[3], t.At(20, 10)[3]);

    // Emboss and engrave: a flat area is mid-grey, the edge light one way
    // and dark the other.
    Frame emboss(40, 20), engrave(40, 20);
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Emboss", {}, edge, emboss));
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Engrave", {}, edge, engrave));
    // One probe lies deep in the dark half and the other deep in the bright half, so 128 must come
    // from the absence of an edge and not from the area's own brightness.
    EXPECT_EQ(emboss.At(5, 10)[0], 128);
    EXPECT_EQ(engrave.At(30, 10)[0], 128);
    // Both effects are read at the same pixel and must leave mid-grey by more than 28 in opposite
    // directions, so swapping the two would fail.
    EXPECT_LT(emboss.At(20, 10)[0], 100);
    EXPECT_GT(engrave.At(20, 10)[0], 156);

    // Motion towards the left smears the bright half leftwards; without Add
    // the pixels just left of the edge pick up light.
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.MotionBlur", {{"Direction", 270}, {"Strength", 6}, {"Add", 0}},
                       edge, t));
    // A smear to the left means that a pixel takes light from those on its right. Column 17
    // reaches the bright half within 6 pixels; column 22 has only bright pixels to its right and
    // stays at 240.
    EXPECT_GT(t.At(17, 10)[1], 60);
    EXPECT_EQ(t.At(22, 10)[1], 240);
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.MotionBlur", {{"Direction", 90}, {"Strength", 6}, {"Add", 0}},
                       edge, t));
    // With the opposite direction the roles change: column 17 sees only dark pixels to its left,
    // and column 22 is darkened by them.
    EXPECT_EQ(t.At(17, 10)[1], 0);
    EXPECT_LT(t.At(22, 10)[1], 200);

    // Matrix: a shift by Dx moves the edge.
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Matrix", {{"Dx", 5}, {"FilterType", 1}}, edge, t));
    // The edge moves from 20 to 25 and must stay hard, with no mixed pixel between 24 and 25.
    // Column 2 would have to come from column -3, which is outside the picture, so it is
    // see-through.
    EXPECT_EQ(t.At(24, 10)[1], 0);
    EXPECT_EQ(t.At(25, 10)[1], 240);
    EXPECT_EQ(t.At(2, 10)[3], 0) << "uncovered on the left";

    // Wave: rows shift by different amounts, so the edge is no longer straight.
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Wave", {{"Strength", 4}, {"Freq", 2}, {"LightStrength", 0}},
                       edge, t));
    // Holds the position of the edge in each row: the first column whose green reaches 120, half
    // of 240, or 40 if none does. A set keeps each position once, so its size counts the different
    // shifts. LightStrength is 0 so that shading cannot move this threshold.
    std::set<int32_t> edges;
    for (int32_t y = 0; y < 20; ++y) {
        int32_t x = 0;
        while (x < 40 && t.At(x, y)[1] < 120)
            ++x;
        edges.insert(x);
    }
    EXPECT_GE(edges.size(), 4u);

    // Drop shadow: the picture is smaller, with its shadow below right.
    Frame s = First();
    Frame d(s.w, s.h);
    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.DropShadow", {{"OffX", 4}, {"OffY", 3}, {"Color", 0x102030}}, s, d));
    // The bottom right corner is covered by the shadow alone, so its colour bytes are those of
    // 0x102030: red 0x10 and blue 0x30.
    EXPECT_EQ(d.At(s.w - 1, s.h - 1)[2], 0x10);
    EXPECT_EQ(d.At(s.w - 1, s.h - 1)[0], 0x30);
    // The shadow starts 3 rows down and the shrunken picture ends before the last column, so the
    // top right corner gets neither.
    EXPECT_EQ(d.At(s.w - 1, 0)[3], 0) << "nothing above the shadow";
    EXPECT_TRUE(d.SameRgb(0, 0, s, 0, 0));

    ASSERT_TRUE(Effect("DXImageTransform.Microsoft.Shadow", {{"Direction", 135}, {"Strength", 4}}, s, d));
    // 135 lies between 90, right, and 180, down, so the shadow falls to the lower right as in the
    // case above. Only its presence is checked here, not its strength.
    EXPECT_GT(d.At(s.w - 1, s.h - 1)[3], 0);
    EXPECT_EQ(d.At(s.w - 1, 0)[3], 0);
    EXPECT_TRUE(d.SameRgb(0, 0, s, 0, 0));
}

// ---- what the transitions do -----------------------------------------------

struct Probe {
    const char* progId;
    std::vector<CEffectProperty> props;
    double progress;
    double u, v;     // where, as fractions of the frame
    bool showsSecond; // else the first
};

TEST(VideoEffects, WipesUncoverTheSecondInputWhereTheirShapeSays)
{
    // The points follow from simple arithmetic. Four blinds are each 0.25 high, and at 0.4 the top
    // 0.1 of each is uncovered, so 0.02 and 0.27 show the second input and 0.22 does not. Four
    // spokes at 0.2 each sweep 18 degrees: the points just past twelve and three o'clock are
    // covered, while (0.95, 0.2) lies well beyond the first sweep.
    const Probe probes[] = {
        // The barn opens from the middle; "in" (Motion 1) closes from the sides.
        {"DXImageTransform.Microsoft.Barn", {}, 0.3, 0.5, 0.5, true},
        {"DXImageTransform.Microsoft.Barn", {}, 0.3, 0.05, 0.5, false},
        {"DXImageTransform.Microsoft.Barn", {{"Motion", 1}}, 0.3, 0.05, 0.5, true},
        {"DXImageTransform.Microsoft.Barn", {{"Motion", 1}}, 0.3, 0.5, 0.5, false},
        {"DXImageTransform.Microsoft.Barn", {{"Orientation", 1}}, 0.3, 0.05, 0.5, true},
        {"DXImageTransform.Microsoft.Barn", {{"Orientation", 1}}, 0.3, 0.5, 0.05, false},
        // Blinds come down in each of their bands.
        {"DXImageTransform.Microsoft.Blinds", {{"Bands", 4}}, 0.4, 0.5, 0.02, true},
        {"DXImageTransform.Microsoft.Blinds", {{"Bands", 4}}, 0.4, 0.5, 0.27, true},
        {"DXImageTransform.Microsoft.Blinds", {{"Bands", 4}}, 0.4, 0.5, 0.22, false},
        {"DXImageTransform.Microsoft.Inset", {}, 0.5, 0.2, 0.2, true},
        {"DXImageTransform.Microsoft.Inset", {}, 0.5, 0.8, 0.2, false},
        // The iris: a plus opens along the axes first, a circle round the middle.
        {"DXImageTransform.Microsoft.Iris", {}, 0.2, 0.5, 0.02, true},
        {"DXImageTransform.Microsoft.Iris", {}, 0.2, 0.3, 0.3, false},
        {"DXImageTransform.Microsoft.Iris", {{"IrisStyle", 1}}, 0.4, 0.5, 0.5, true},
        {"DXImageTransform.Microsoft.Iris", {{"IrisStyle", 1}}, 0.4, 0.02, 0.02, false},
        {"DXImageTransform.Microsoft.Iris", {{"IrisStyle", 1}, {"Motion", 1}}, 0.4, 0.02, 0.02, true},
        // The clock wipe sweeps from twelve o'clock.
        {"DXImageTransform.Microsoft.RadialWipe", {}, 0.3, 0.6, 0.1, true},
        {"DXImageTransform.Microsoft.RadialWipe", {}, 0.3, 0.4, 0.1, false},
        {"DXImageTransform.Microsoft.RadialWipe", {}, 0.3, 0.5, 0.9, false},
        {"DXImageTransform.Microsoft.Wheel", {{"Spokes", 4}}, 0.2, 0.55, 0.05, true},
        {"DXImageTransform.Microsoft.Wheel", {{"Spokes", 4}}, 0.2, 0.95, 0.55, true},
        {"DXImageTransform.Microsoft.Wheel", {{"Spokes", 4}}, 0.2, 0.95, 0.2, false},
        // The spiral starts with the outer ring at the top left, the zigzag
        // runs along the first row.
        {"DXImageTransform.Microsoft.Spiral", {{"GridSizeX", 4}, {"GridSizeY", 4}}, 0.2, 0.1, 0.1, true},
        {"DXImageTransform.Microsoft.Spiral", {{"GridSizeX", 4}, {"GridSizeY", 4}}, 0.2, 0.4, 0.4, false},
        {"DXImageTransform.Microsoft.Spiral", {{"GridSizeX", 4}, {"GridSizeY", 4}}, 0.8, 0.1, 0.9, true},
        {"DXImageTransform.Microsoft.Zigzag", {{"GridSizeX", 4}, {"GridSizeY", 4}}, 0.3, 0.9, 0.1, true},
        {"DXImageTransform.Microsoft.Zigzag", {{"GridSizeX", 4}, {"GridSizeY", 4}}, 0.3, 0.9, 0.4, true},
        {"DXImageTransform.Microsoft.Zigzag", {{"GridSizeX", 4}, {"GridSizeY", 4}}, 0.3, 0.1, 0.4, false},
        // SMPTE: left to right by default, a box from the middle with 101,
        // a top-left box with 6.
        {"qedit.DxtJpeg.1", {}, 0.5, 0.3, 0.5, true},
        {"qedit.DxtJpeg.1", {}, 0.5, 0.7, 0.5, false},
        {"qedit.DxtJpeg.1", {{"MaskNum", 101}}, 0.5, 0.5, 0.5, true},
        {"qedit.DxtJpeg.1", {{"MaskNum", 101}}, 0.5, 0.05, 0.5, false},
        {"qedit.DxtJpeg.1", {{"MaskNum", 6}}, 0.5, 0.2, 0.2, true},
        {"qedit.DxtJpeg.1", {{"MaskNum", 6}}, 0.5, 0.8, 0.2, false},
        {"qedit.DxtJpeg.1", {{"MaskNum", 2}}, 0.5, 0.8, 0.2, true},
        // The gradient wipe is fully through well behind its soft edge.
        {"DXImageTransform.Microsoft.GradientWipe", {}, 0.6, 0.1, 0.5, true},
        {"DXImageTransform.Microsoft.GradientWipe", {}, 0.6, 0.9, 0.5, false},
        // Slides and stretches: the second input enters from a side.
        {"DXImageTransform.Microsoft.Slide", {}, 0.3, 0.9, 0.5, true},
        {"DXImageTransform.Microsoft.Slide", {}, 0.3, 0.1, 0.5, false},
        {"DXImageTransform.Microsoft.Stretch", {}, 0.3, 0.5, 0.5, true},
        {"DXImageTransform.Microsoft.Stretch", {}, 0.3, 0.05, 0.5, false},
        {"DXImageTransform.Microsoft.Stretch", {{"StretchStyle", 0}}, 0.3, 0.05, 0.5, true},
    };
    // Only the size of the two pictures is used; the loop below overwrites all their pixels.
    Frame a = First(), b = Second();
    // Distinct flat colours, so "which input" is one comparison.
    for (int32_t y = 0; y < a.h; ++y)
        for (int32_t x = 0; x < a.w; ++x)
            a.Set(x, y, 200, 10, 10), b.Set(x, y, 10, 10, 200);
    // For the 4 by 4 grids, progress counts cells. The zigzag at 0.3 has passed 4.8 of 16: the
    // first row and then the right end of the second, which it runs backwards. So (0.9, 0.4) shows
    // the second input and (0.1, 0.4) the first. The spiral at 0.8 has passed 12.8 cells, more
    // than the 12 of the outer ring, so the bottom left is done.
    for (const Probe& p : probes) {
        Frame t(a.w, a.h);
        ASSERT_TRUE(Transition(p.progId, p.props, p.progress, a, b, t)) << p.progId;
        // The fractions must stay below 1, because 1.0 would give a column or row just outside the
        // frame. A u of 0.05 is column 3 of 64.
        const int32_t x = static_cast<int32_t>(p.u * a.w), y = static_cast<int32_t>(p.v * a.h);
        // Since the inputs are flat colours, comparing at the same position also works for slides
        // and stretches, which move or scale the picture.
        EXPECT_TRUE(t.SameRgb(x, y, p.showsSecond ? b : a, x, y))
            << p.progId << (p.props.empty() ? "" : " " + p.props[0].name) << " at " << p.progress << " (" << p.u
            << "," << p.v << ") should show the " << (p.showsSecond ? "second" : "first") << " input";
    }
}

TEST(VideoEffects, HardWipesShowOneInputPerPixelAndUncoverMoreAsTheyGo)
{
    const char* wipes[] = {
        "DXImageTransform.Microsoft.Barn",       "DXImageTransform.Microsoft.Blinds",
        "DXImageTransform.Microsoft.CheckerBoard", "DXImageTransform.Microsoft.Inset",
        "DXImageTransform.Microsoft.Iris",       "DXImageTransform.Microsoft.RadialWipe",
        "DXImageTransform.Microsoft.RandomBars", "DXImageTransform.Microsoft.RandomDissolve",
        "DXImageTransform.Microsoft.Spiral",     "DXImageTransform.Microsoft.Strips",
        "DXImageTransform.Microsoft.Wheel",      "DXImageTransform.Microsoft.Zigzag",
        "qedit.DxtJpeg.1",
    };
    Frame a = First(), b = Second();
    for (const char* w : wipes) {
        // Starts at -1 so that the first step passes with any count; from then on each step must
        // uncover strictly more than the one before.
        int last = -1;
        for (double p : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            Frame t(a.w, a.h);
            ASSERT_TRUE(Transition(w, {}, p, a, b, t));
            int second = 0, neither = 0;
            for (int32_t y = 0; y < a.h; ++y)
                for (int32_t x = 0; x < a.w; ++x) {
                    // The two pictures differ in red at every position, so a pixel cannot count
                    // for both. One that matches neither has been blended or moved, which a hard
                    // wipe must not do.
                    bool isB = t.SameRgb(x, y, b, x, y), isA = t.SameRgb(x, y, a, x, y);
                    second += isB && !isA;
                    neither += !isA && !isB;
                }
            EXPECT_EQ(neither, 0) << w << " at " << p;
            EXPECT_GT(second, last) << w << " uncovers more at " << p;
            last = second;
        }
        // The linear ones uncover about half the frame half way (the iris
        // and the inset grow in two directions at once).
        if (std::string(w) != "DXImageTransform.Microsoft.Iris" && std::string(w) != "DXImageTransform.Microsoft.Inset") {
            Frame t(a.w, a.h);
            ASSERT_TRUE(Transition(w, {}, 0.5, a, b, t));
            int second = 0;
            for (int32_t y = 0; y < a.h; ++y)
                for (int32_t x = 0; x < a.w; ++x)
                    second += t.SameRgb(x, y, b, x, y) && !t.SameRgb(x, y, a, x, y);
            // The frame has 3072 pixels, so the count must be within 384 of 1536. The inset would
            // fail this: half the width times half the height is only a quarter, 768.
            EXPECT_NEAR(second, a.w * a.h / 2, a.w * a.h / 8) << w;
        }
    }
}

TEST(VideoEffects, FadeAndPixelateBlendTheInputs)
{
    Frame a(8, 8), b(8, 8), t(8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            a.Set(x, y, 200, 100, 0), b.Set(x, y, 0, 100, 200);
    ASSERT_TRUE(Transition("DXImageTransform.Microsoft.Fade", {}, 0.5, a, b, t));
    // Red goes from 200 to 0 and blue from 0 to 200, so both meet at 100 half way. At 0.25, red
    // has lost a quarter and is 150.
    EXPECT_NEAR(t.At(3, 3)[2], 100, 1);
    EXPECT_NEAR(t.At(3, 3)[0], 100, 1);
    ASSERT_TRUE(Transition("DXImageTransform.Microsoft.Fade", {}, 0.25, a, b, t));
    EXPECT_NEAR(t.At(3, 3)[2], 150, 1);
    // Without overlap the picture goes through black half way.
    ASSERT_TRUE(Transition("DXImageTransform.Microsoft.Fade", {{"Overlap", 0}}, 0.5, a, b, t));
    // Green is 100 in both inputs and would stay 100 in a plain cross-fade, so a 0 here can only
    // come from passing through black.
    EXPECT_EQ(t.At(3, 3)[1], 0);

    // Pixelate: half way the squares are MaxSquare pixels of one colour each.
    Frame s = First(), u = Second(), p(s.w, s.h);
    ASSERT_TRUE(Transition("DXImageTransform.Microsoft.Pixelate", {{"MaxSquare", 8}}, 0.5, s, u, p));
    // The squares are laid out from the top left corner, so the first one covers columns and rows
    // 0 to 7. The check after the loop looks at the next square, to rule out a frame of one single
    // colour.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_TRUE(p.SameRgb(x, y, p, 0, 0));
    EXPECT_FALSE(p.SameRgb(0, 0, p, 8, 0));
}

TEST(VideoEffects, CompositorPutsThePictureInPictureWhereItsRectangleSays)
{
    Frame a = First(), b = Second(), t(a.w, a.h);
    // The video editor's picture in picture: 110 x 100 at the top left of a
    // larger frame.
    Frame big = First(320, 240), over = Second(320, 240), out(320, 240);
    ASSERT_TRUE(Transition("qedit.DxtCompositor.1", {{"Width", 110}, {"Height", 100}}, 0.5, big, over, out));
    EXPECT_TRUE(out.SameRgb(0, 0, over, 0, 0));
    // The whole second input is scaled into the rectangle, and its last pixel must be an exact
    // source pixel: 109 * 320 / 110 is 317 and 99 * 240 / 100 is 237, both rounded down. Smoothing
    // between pixels would break the match.
    EXPECT_TRUE(out.SameRgb(109, 99, over, 109 * 320 / 110, 99 * 240 / 100));
    // Column 110 and row 100 are the first ones outside the rectangle and must show the first
    // input.
    EXPECT_TRUE(out.SameRgb(110, 50, big, 110, 50));
    EXPECT_TRUE(out.SameRgb(50, 100, big, 50, 100));
    EXPECT_TRUE(out.SameRgb(300, 200, big, 300, 200));

    ASSERT_TRUE(Transition("qedit.DxtCompositor.1",
                           {{"OffsetX", 10}, {"OffsetY", 5}, {"Width", 8}, {"Height", 6}, {"SrcOffsetX", 20},
                            {"SrcOffsetY", 12}, {"SrcWidth", 8}, {"SrcHeight", 6}},
                           0.0, a, b, t));
    // Source and target rectangles are both 8 by 6, so pixels are copied one to one: the target
    // covers columns 10 to 17 and rows 5 to 10, and (17, 10) comes from (27, 17). Columns 9 and 18
    // are just outside. The three calls in this test use progress 0.5, 0.0 and 1.0, and the
    // overlay has to be there in each.
    EXPECT_TRUE(t.SameRgb(10, 5, b, 20, 12));
    EXPECT_TRUE(t.SameRgb(17, 10, b, 27, 17));
    EXPECT_TRUE(t.SameRgb(18, 10, a, 18, 10));
    EXPECT_TRUE(t.SameRgb(9, 5, a, 9, 5));
    // Without a rectangle the second input covers the frame.
    ASSERT_TRUE(Transition("qedit.DxtCompositor.1", {}, 1.0, a, b, t));
    EXPECT_TRUE(t.SameRgb(33, 21, b, 33, 21));
}

TEST(VideoEffects, KeyShowsTheFirstInputThroughTheKeyColour)
{
    Frame a = First(), b = Second(), t(a.w, a.h);
    // The first pixel is exactly the key 0x0AC81E, that is 10, 200, 30. The second is off by 4 in
    // red and in green, so it tells an exact match from a similar one. The pixel at (6, 4) keeps
    // Second's red of 250 and is nowhere near the key.
    b.Set(4, 4, 10, 200, 30);
    b.Set(5, 4, 14, 196, 30);
    ASSERT_TRUE(Transition("qedit.DxtKey.1", {{"RGB", 0x0AC81E}}, 0.5, a, b, t));
    EXPECT_TRUE(t.SameRgb(4, 4, a, 4, 4));
    EXPECT_TRUE(t.SameRgb(5, 4, b, 5, 4)) << "not similar enough without Similarity";
    EXPECT_TRUE(t.SameRgb(6, 4, b, 6, 4));
    ASSERT_TRUE(Transition("qedit.DxtKey.1", {{"RGB", 0x0AC81E}, {"Similarity", 3}}, 0.5, a, b, t));
    // A Similarity of 3 must be enough to take in the pixel that is off by 4 in two channels, and
    // so it now shows the first input.
    EXPECT_TRUE(t.SameRgb(5, 4, a, 5, 4));
    ASSERT_TRUE(Transition("qedit.DxtKey.1", {{"RGB", 0x0AC81E}, {"Invert", 1}}, 0.5, a, b, t));
    // Inverted, the key colour keeps the second input and the other colours give way to the first.
    EXPECT_TRUE(t.SameRgb(4, 4, b, 4, 4));
    EXPECT_TRUE(t.SameRgb(6, 4, a, 6, 4));
}

} // namespace
