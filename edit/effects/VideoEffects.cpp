// The table of effects and transitions, the lookup by ProgID or class id,
// and the frame checks every entry point makes before any pixel is touched.
#include "edit/effects/VideoEffects.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "edit/effects/EffectPixels.h"

namespace {

// Class ids are the system's own for the ProgIDs where they are published;
// the others are ours and must never change, since registrations and saved
// timelines refer to them.
const CVideoEffectInfo kTable[] = {
    {"DXImageTransform.Microsoft.Alpha", "{ADC6CB82-424C-11D2-952A-00C04FA34F05}", false},
    {"DXImageTransform.Microsoft.BasicImage", "{16B280C8-EE70-11D1-9066-00C04FD9189D}", false},
    {"DXImageTransform.Microsoft.Blur", "{56C6A3E1-2F4B-4D0A-9E6B-7645B7E3A101}", false},
    {"DXImageTransform.Microsoft.Chroma", "{421516C1-3CF8-11D2-952A-00C04FA34F05}", false},
    {"DXImageTransform.Microsoft.Compositor", "{9A43A844-0831-11D1-817F-0000F87557DB}", false},
    {"DXImageTransform.Microsoft.DropShadow", "{ADC6CB86-424C-11D2-952A-00C04FA34F05}", false},
    {"DXImageTransform.Microsoft.Emboss", "{F515306D-0156-11D2-81EA-0000F87557DB}", false},
    {"DXImageTransform.Microsoft.Engrave", "{F515306E-0156-11D2-81EA-0000F87557DB}", false},
    {"DXImageTransform.Microsoft.Glow", "{9F8E6421-3D9B-11D2-952A-00C04FA34F05}", false},
    {"DXImageTransform.Microsoft.Light", "{F9EFBEC2-4302-11D2-952A-00C04FA34F05}", false},
    {"DXImageTransform.Microsoft.MaskFilter", "{3A04D93B-1EDD-4F3F-A375-A03EC19572C4}", false},
    {"DXImageTransform.Microsoft.Matrix", "{4ABF5A06-5568-4834-BEE3-327A6D95A685}", false},
    {"DXImageTransform.Microsoft.MotionBlur", "{DD13DE77-D3BA-42D4-B5C6-7745FA4E2D4B}", false},
    {"DXImageTransform.Microsoft.Shadow", "{E71B4063-3E59-11D2-952A-00C04FA34F05}", false},
    {"DXImageTransform.Microsoft.Wave", "{56C6A3E1-2F4B-4D0A-9E6B-7645B7E3A102}", false},
    {"qedit.DxtAlphaSetter.1", "{506D89AE-909A-44F7-9444-ABD575896E35}", false},
    {"DXImageTransform.Microsoft.Barn", "{C3BDF740-0B58-11D2-A484-00C04F8EFB69}", true},
    {"DXImageTransform.Microsoft.Blinds", "{00C429C0-0BA9-11D2-A484-00C04F8EFB69}", true},
    {"DXImageTransform.Microsoft.CheckerBoard", "{B3EE7802-8143-4FA2-A8C5-5CA77CE1C8EF}", true},
    {"DXImageTransform.Microsoft.Fade", "{16B280C5-EE70-11D1-9066-00C04FD9189D}", true},
    {"DXImageTransform.Microsoft.GradientWipe", "{B96F67A2-30C2-47E8-BD85-70A2C948B50F}", true},
    {"DXImageTransform.Microsoft.Inset", "{93073C40-0BA5-11D2-A484-00C04F8EFB69}", true},
    {"DXImageTransform.Microsoft.Iris", "{049F2CE6-D996-4721-897A-DB15CE9EB73D}", true},
    {"DXImageTransform.Microsoft.Pixelate", "{4CCEA634-FBE0-11D1-906A-00C04FD9189D}", true},
    {"DXImageTransform.Microsoft.RadialWipe", "{164484A9-35D9-4FB7-9FAB-48273B96AA1D}", true},
    {"DXImageTransform.Microsoft.RandomBars", "{2E7700B7-27C4-437F-9FBF-1E8BE2817566}", true},
    {"DXImageTransform.Microsoft.RandomDissolve", "{F7F4A1B6-8E87-452F-A2D7-3077F508DBC0}", true},
    {"DXImageTransform.Microsoft.Slide", "{810E402F-056B-11D2-A484-00C04F8EFB69}", true},
    {"DXImageTransform.Microsoft.Spiral", "{ACA97E00-0C7D-11D2-A484-00C04F8EFB69}", true},
    {"DXImageTransform.Microsoft.Stretch", "{7658F2A2-0A83-11D2-A484-00C04F8EFB69}", true},
    {"DXImageTransform.Microsoft.Strips", "{63A4B1FC-259A-4FEA-ABCA-1FC06F6E3D02}", true},
    {"DXImageTransform.Microsoft.Wheel", "{5AE1DAE0-1461-11D2-A484-00C04F8EFB69}", true},
    {"DXImageTransform.Microsoft.Zigzag", "{23E26328-3928-40F2-95E5-93CAD69016EB}", true},
    {"qedit.DxtJpeg.1", "{DE75D012-7A65-11D2-8CEA-00A0C9441E20}", true},
    {"qedit.DxtCompositor.1", "{BB44391D-6ABD-422F-9E2E-385C9DFF51FC}", true},
    {"qedit.DxtKey.1", "{C5B19592-145E-11D3-9F04-006008039E37}", true},
};
const size_t kCount = sizeof(kTable) / sizeof(kTable[0]);
// Entries 0 to 15 of kTable take one input, the rest two. Both Apply functions split the table by
// this number, not by each entry's flag, so a new one-input entry has to go before the transitions
// and raise it.
const size_t kEffectCount = 16;

// Matched to kTable by position. The assert below catches a missing name but not two names in the
// wrong order, so reorder both arrays together.
const char* const kFriendlyNames[] = {
    "Alpha", "Basic Image", "Blur", "Chroma", "Compositor", "Drop Shadow", "Emboss", "Engrave", "Glow", "Light",
    "Mask Filter", "Matrix", "Motion Blur", "Shadow", "Wave", "Alpha Setter",
    "Barn", "Blinds", "Checkerboard", "Fade", "Gradient Wipe", "Inset", "Iris", "Pixelate", "Radial Wipe",
    "Random Bars", "Random Dissolve", "Slide", "Spiral", "Stretch", "Strips", "Wheel", "Zigzag", "SMPTE Wipe",
    "Compositor (two inputs)", "Key",
};
static_assert(sizeof(kFriendlyNames) / sizeof(kFriendlyNames[0]) == sizeof(kTable) / sizeof(kTable[0]),
              "a friendly name for every entry");

// The loop stops at the end of the shorter string, and the last comparison is true only if both
// ended there, so "Fade" does not match "Fader". The casts keep bytes above 127 from reaching
// tolower as negative values, which it does not accept.
bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// Class ids match with or without their braces.
bool SameClassId(const char* text, const char* classId)
{
    if (*text != '{') {
        size_t n = std::strlen(text);
        // Without braces an id has 36 characters against 38 in the table. Testing the length first
        // keeps i + 1 below from running past the closing brace.
        if (n != std::strlen(classId) - 2)
            return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(text[i])) !=
                std::tolower(static_cast<unsigned char>(classId[i + 1])))
                return false;
        }
        return true;
    }
    return EqualNoCase(text, classId);
}

// Only positive strides pass, so bits is the lowest address of the frame, which SameBits relies
// on. The product is widened to 64 bits because a large stride times 65536 rows would overflow 32.
bool ValidFrame(const CVideoFrameRef& f)
{
    return f.bits != nullptr && f.width > 0 && f.height > 0 && f.width <= 65536 && f.height <= 65536 &&
           f.stride >= f.width * 4 && static_cast<int64_t>(f.stride) * f.height < (int64_t(1) << 40);
}

bool SameSize(const CVideoFrameRef& a, const CVideoFrameRef& b)
{
    return a.width == b.width && a.height == b.height;
}

// An entry of the table gives its index by pointer arithmetic. A caller's own copy is looked up by
// class id, then by ProgID. kCount means not found, and callers must test for it before indexing.
size_t IndexOf(const CVideoEffectInfo& info)
{
    if (&info >= kTable && &info < kTable + kCount)
        return static_cast<size_t>(&info - kTable);
    const CVideoEffectInfo* found = info.classId ? FindVideoEffect(info.classId) : nullptr;
    if (!found && info.progId)
        found = FindVideoEffect(info.progId);
    return found ? static_cast<size_t>(found - kTable) : kCount;
}

} // namespace

// The whole ProgID has to match, including a ".1" at its end. The result points into the static
// table, so it stays valid and is not to be freed; null or empty text gives nullptr.
const CVideoEffectInfo* FindVideoEffect(const char* progIdOrClassId)
{
    if (!progIdOrClassId || !*progIdOrClassId)
        return nullptr;
    for (size_t i = 0; i < kCount; ++i) {
        if (EqualNoCase(progIdOrClassId, kTable[i].progId) || SameClassId(progIdOrClassId, kTable[i].classId))
            return &kTable[i];
    }
    return nullptr;
}

size_t VideoEffectCount()
{
    return kCount;
}

// An index past the end yields the last entry rather than failing, so a loop over the table has to
// stop at VideoEffectCount.
const CVideoEffectInfo& VideoEffectAt(size_t index)
{
    return kTable[index < kCount ? index : kCount - 1];
}

const char* VideoEffectFriendlyName(const CVideoEffectInfo& info)
{
    size_t i = IndexOf(info);
    return i < kCount ? kFriendlyNames[i] : "";
}

bool ApplyVideoEffect(const CVideoEffectInfo& info, const std::vector<CEffectProperty>& props, double progress,
                      const CVideoFrameRef& source, const CVideoFrameRef& target)
{
    size_t i = IndexOf(info);
    // The unknown index kCount is refused here along with the transitions. The range test is
    // written negated so that a NaN progress, which fails both comparisons, is refused too.
    if (i >= kEffectCount || !(progress >= 0.0 && progress <= 1.0))
        return false;
    if (!ValidFrame(source) || !ValidFrame(target) || !SameSize(source, target))
        return false;
    // Declared outside the if because in may point at its ref until the effect has returned.
    CFrameBuffer copy;
    const CVideoFrameRef* in = &source;
    // Effects such as MotionBlur read rows around the one they write, so working in place would
    // feed them pixels already changed. This has to follow ValidFrame, since the overlap test
    // trusts bits, stride and height.
    if (vfx::SameBits(source, target)) {
        vfx::CopyFrame(source, copy);
        in = &copy.ref;
    }
    return vfx::EffectAt(i)(props, progress, *in, target);
}

bool ApplyVideoTransition(const CVideoEffectInfo& info, const std::vector<CEffectProperty>& props, double progress,
                          const CVideoFrameRef& from, const CVideoFrameRef& to, const CVideoFrameRef& target)
{
    size_t i = IndexOf(info);
    if (i < kEffectCount || i >= kCount || !(progress >= 0.0 && progress <= 1.0))
        return false;
    if (!ValidFrame(from) || !ValidFrame(to) || !ValidFrame(target) || !SameSize(from, target) ||
        !SameSize(to, target))
        return false;
    CFrameBuffer fromCopy, toCopy;
    const CVideoFrameRef* a = &from;
    const CVideoFrameRef* b = &to;
    // Each input is checked against the target separately, so at most the overlapping ones cost a
    // copy.
    if (vfx::SameBits(from, target)) {
        vfx::CopyFrame(from, fromCopy);
        a = &fromCopy.ref;
    }
    if (vfx::SameBits(to, target)) {
        vfx::CopyFrame(to, toCopy);
        b = &toCopy.ref;
    }
    // Transitions are numbered from 0 in their own table: Fade, entry 19 here, becomes
    // TransitionAt(3).
    return vfx::TransitionAt(i - kEffectCount)(props, progress, *a, *b, target);
}

namespace vfx {

// The last finite value under the name wins, in any letter case. A NaN or infinity is skipped,
// leaving the earlier value: 5 followed by NaN gives 5.
double Prop(const std::vector<CEffectProperty>& props, const char* name, double fallback)
{
    double value = fallback;
    for (const CEffectProperty& p : props) {
        if (EqualNoCase(p.name.c_str(), name) && std::isfinite(p.value))
            value = p.value;
    }
    return value;
}

Rgb ColorProp(const std::vector<CEffectProperty>& props, const char* name, uint32_t fallback)
{
    double v = Prop(props, name, static_cast<double>(fallback));
    // The range is tested before the cast because converting a negative or too large double to
    // uint32_t is undefined. 16777215 is 0xFFFFFF; anything outside takes the fallback whole, and
    // a fraction is dropped.
    uint32_t c = v >= 0.0 && v <= 16777215.0 ? static_cast<uint32_t>(v) : fallback;
    // The top byte comes first, so 0x336699 splits into 0x33, 0x66 and 0x99.
    return Rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

void CopyFrame(const CVideoFrameRef& from, CFrameBuffer& copy)
{
    // Resize has to come first, as it sets up the rows that copy.ref describes. Copying row by row
    // lets the two strides differ and leaves the padding out.
    copy.Resize(from.width, from.height);
    const size_t rowBytes = static_cast<size_t>(from.width) * 4;
    for (int32_t y = 0; y < from.height; ++y)
        std::memcpy(Row(copy.ref, y), Row(from, y), rowBytes);
}

// Any overlap counts, so a target that shares rows with an input is copied too.
bool SameBits(const CVideoFrameRef& a, const CVideoFrameRef& b)
{
    // The ends are exclusive and count the last row's padding. With stride 400 and 100 rows, a
    // frame starting 40000 bytes later is separate, one at 39999 overlaps. Two side-by-side areas
    // of one wide buffer also count as overlapping, which costs only a copy.
    const uint8_t* aEnd = a.bits + static_cast<ptrdiff_t>(a.stride) * a.height;
    const uint8_t* bEnd = b.bits + static_cast<ptrdiff_t>(b.stride) * b.height;
    return a.bits < bEnd && b.bits < aEnd;
}

} // namespace vfx
