// The photo editor's edit interpreter on small pictures with known pixels:
// what each action does to them, which actions a grey picture refuses, the
// messages of the refusals, and the crop to a mapped tracker rectangle.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "edit/PhotoEditActions.h"
#include "image/PixImage.h"

namespace {

// stored (x, y) -> a colour of its own: red 10x+1, green 10y+2, blue 100.
RGBQUAD ColourAt(int x, int y)
{
    RGBQUAD c{};
    c.rgbRed = static_cast<BYTE>(10 * x + 1);
    c.rgbGreen = static_cast<BYTE>(10 * y + 2);
    c.rgbBlue = 100;
    return c;
}

CPixImage ColourPicture(int W = 4, int H = 3)
{
    CPixImage p;
    p.Create(W, H, 24);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            p.SetPixelColor(x, y, ColourAt(x, y));
    return p;
}

CPixImage GreyPicture()
{
    CPixImage p;
    p.Create(4, 3, 8);
    p.SetGrayPalette();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            p.SetPixelIndex(x, y, static_cast<BYTE>(40 * x + 10 * y + 5));
    return p;
}

bool SamePixels(CPixImage& a, CPixImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp())
        return false;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x) {
            RGBQUAD p = a.GetPixelColor(x, y, false), q = b.GetPixelColor(x, y, false);
            if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue)
                return false;
        }
    return true;
}

struct EditRun {
    std::vector<std::string> messages;
    EditOutcome outcome;
};

EditRun Apply(CPixImage& picture, const char* action, const char* value, TrackerMapping at = {})
{
    EditRun run{};
    PhotoEditContext context;
    context.picture = &picture;
    context.placement = at;
    context.showMessage = [&run](const char* text) { run.messages.push_back(text); };
    run.outcome = ApplyPhotoEdit(context, action, value);
    return run;
}

TEST(EditActions, TurnsMoveTheCornersWhereThePersonExpects)
{
    // On screen the top-left pixel is stored (0, H-1).
    const RGBQUAD topLeft = ColourAt(0, 2);
    struct Case {
        const char* value;
        uint32_t width, height;
        int x, y;  // where the old top-left pixel is stored afterwards
    } const cases[] = {
        {"Right", 3, 4, 2, 3},   // clockwise: to the top-right
        {"Left", 3, 4, 0, 0},    // counter-clockwise: to the bottom-left
        {"Mirror", 4, 3, 3, 2},  // left to right: to the top-right
        {"Flip", 4, 3, 0, 0},    // upside down: to the bottom-left
    };
    for (const Case& c : cases) {
        CPixImage p = ColourPicture();
        EXPECT_EQ(Apply(p, "Rotate", c.value).outcome, EditOutcome::kDone) << c.value;
        EXPECT_EQ(p.GetWidth(), c.width) << c.value;
        EXPECT_EQ(p.GetHeight(), c.height) << c.value;
        const RGBQUAD moved = p.GetPixelColor(c.x, c.y, false);
        EXPECT_EQ(moved.rgbRed, topLeft.rgbRed) << c.value;
        EXPECT_EQ(moved.rgbGreen, topLeft.rgbGreen) << c.value;
    }
}

TEST(EditActions, RefusalsLeaveThePictureAndSayWhy)
{
    struct Case {
        const char* action;
        const char* value;
        const char* message;  // null: refused without a message
    } const cases[] = {
        {"Rotate", "left", "Invalid value for Rotate"},
        {"Gamma", "-100", "Invalid value for Gamma"},
        {"Gamma", "-250", "Invalid value for Gamma"},
        {"Tint", "10,20", nullptr},
        {"Tint", "Purple", nullptr},
        {"Sharpen", "", "Invalid edit action"},
        {"SaveCutPicture", "", nullptr},  // no rectangle placed
        {"AddSign", "", nullptr},         // no signature picture
        {"AddText", "", nullptr},         // no way to draw text here
    };
    for (const Case& c : cases) {
        CPixImage p = ColourPicture(), before = ColourPicture();
        const EditRun run = Apply(p, c.action, c.value);
        EXPECT_EQ(run.outcome, EditOutcome::kRefused) << c.action << " " << c.value;
        EXPECT_TRUE(SamePixels(p, before)) << c.action << " " << c.value;
        if (c.message) {
            ASSERT_EQ(run.messages.size(), 1u) << c.action;
            EXPECT_EQ(run.messages[0], c.message);
        } else {
            EXPECT_TRUE(run.messages.empty()) << c.action << " " << c.value;
        }
    }
}

TEST(EditActions, TintsShiftTheChannels)
{
    struct Case {
        const char* value;
        int dr, dg, db;
    } const cases[] = {
        {"Red", 30, 0, 0},   {"Green", 0, 30, 0},  {"Blue", 0, 0, 30},
        {"Pink", 60, 26, 46}, {"Reminiscence", 50, 20, -50}, {"10,-2,7", 10, -2, 7},
    };
    for (const Case& c : cases) {
        CPixImage p = ColourPicture();
        EXPECT_EQ(Apply(p, "Tint", c.value).outcome, EditOutcome::kDone) << c.value;
        const RGBQUAD was = ColourAt(1, 1), now = p.GetPixelColor(1, 1, false);
        EXPECT_EQ(now.rgbRed, was.rgbRed + c.dr) << c.value;
        EXPECT_EQ(now.rgbGreen, was.rgbGreen + c.dg) << c.value;
        EXPECT_EQ(now.rgbBlue, was.rgbBlue + c.db) << c.value;
    }
    CPixImage p = ColourPicture();
    EXPECT_EQ(Apply(p, "Tint", "Negative").outcome, EditOutcome::kDone);
    EXPECT_EQ(p.GetPixelColor(2, 1, false).rgbRed, 255 - ColourAt(2, 1).rgbRed);
    EXPECT_EQ(Apply(p, "Tint", "Monochrome").outcome, EditOutcome::kDone);
    EXPECT_TRUE(p.IsGrayScale());
}

TEST(EditActions, LightContrastAndGammaTakeTheirNumbers)
{
    // A value that is no number is brightness 0: done, nothing changes.
    CPixImage p = ColourPicture(), before = ColourPicture();
    EXPECT_EQ(Apply(p, "Light", "bright").outcome, EditOutcome::kDone);
    EXPECT_TRUE(SamePixels(p, before));

    struct Case {
        const char* action;
        const char* value;
        std::function<bool(CPixImage&)> same;
    } const cases[] = {
        {"Light", "10", [](CPixImage& q) { return q.Light(10, 0); }},
        {"Contrast", "-10", [](CPixImage& q) { return q.Light(0, -10); }},
        {"Gamma", "-10", [](CPixImage& q) { return q.Gamma(0.9f); }},
        {"Gamma", "10", [](CPixImage& q) { return q.Gamma(1.1f); }},
    };
    for (const Case& c : cases) {
        CPixImage edited = ColourPicture(), expected = ColourPicture();
        EXPECT_EQ(Apply(edited, c.action, c.value).outcome, EditOutcome::kDone) << c.action << c.value;
        ASSERT_TRUE(c.same(expected));
        EXPECT_TRUE(SamePixels(edited, expected)) << c.action << c.value;
        EXPECT_FALSE(SamePixels(edited, before)) << c.action << c.value;
    }
}

TEST(EditActions, GreyPicturesRefuseTheColourEditsOnly)
{
    struct Case {
        const char* action;
        const char* value;
        EditOutcome outcome;
        bool changes;
    } const cases[] = {
        {"Tint", "Blue", EditOutcome::kNotForGrey, false},
        {"Tint", "1,2,3", EditOutcome::kNotForGrey, false},
        {"Tint", "Monochrome", EditOutcome::kNotForGrey, false},
        {"Light", "10", EditOutcome::kNotForGrey, false},
        {"Contrast", "10", EditOutcome::kNotForGrey, false},
        {"Gamma", "10", EditOutcome::kNotForGrey, false},
        {"RedEye", "", EditOutcome::kNotForGrey, false},
        {"Repair", "", EditOutcome::kNotForGrey, false},
        {"Tint", "Negative", EditOutcome::kDone, true},
        {"Rotate", "Mirror", EditOutcome::kDone, true},
    };
    for (const Case& c : cases) {
        CPixImage p = GreyPicture(), before = GreyPicture();
        EXPECT_EQ(Apply(p, c.action, c.value).outcome, c.outcome) << c.action << " " << c.value;
        EXPECT_EQ(!SamePixels(p, before), c.changes) << c.action << " " << c.value;
    }
}

TEST(EditActions, ReliefOfAFlatPictureIsMidGrey)
{
    RGBQUAD flat{};
    flat.rgbRed = flat.rgbGreen = flat.rgbBlue = 90;
    CPixImage p;
    p.Create(5, 5, 24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            p.SetPixelColor(x, y, flat);
    EXPECT_EQ(Apply(p, "Tint", "Relievo").outcome, EditOutcome::kDone);
    const RGBQUAD centre = p.GetPixelColor(2, 2, false);
    EXPECT_EQ(centre.rgbRed, 127);
    EXPECT_EQ(centre.rgbBlue, 127);
}

TEST(EditActions, CropKeepsExactlyTheRectangleShown)
{
    // Shown at its own size at (10, 20): the tracker over columns 1-2 and
    // the first two rows from the top keeps exactly those pixels.
    const RECT shown{10, 20, 14, 23};
    const RECT tracker{11, 20, 13, 22};
    CPixImage p = ColourPicture();
    EXPECT_EQ(Apply(p, "SaveCutPicture", "", MapTrackerToPicture(kEditModeCrop, tracker, shown, 4, 3)).outcome,
              EditOutcome::kDone);
    ASSERT_EQ(p.GetWidth(), 2u);
    ASSERT_EQ(p.GetHeight(), 2u);
    // The new top-left is the old (1, top row), stored y 2.
    EXPECT_EQ(p.GetPixelColor(0, 1, false).rgbRed, ColourAt(1, 2).rgbRed);
    EXPECT_EQ(p.GetPixelColor(0, 1, false).rgbGreen, ColourAt(1, 2).rgbGreen);
    EXPECT_EQ(p.GetPixelColor(1, 0, false).rgbRed, ColourAt(2, 1).rgbRed);
    EXPECT_EQ(p.GetPixelColor(1, 0, false).rgbGreen, ColourAt(2, 1).rgbGreen);

    // The whole shown picture keeps the whole picture, also when it is
    // shown at half its size.
    CPixImage big = ColourPicture(8, 6);
    const RECT half{0, 0, 4, 3};
    EXPECT_EQ(Apply(big, "SaveCutPicture", "", MapTrackerToPicture(kEditModeCrop, half, half, 8, 6)).outcome,
              EditOutcome::kDone);
    EXPECT_EQ(big.GetWidth(), 8u);
    EXPECT_EQ(big.GetHeight(), 6u);
}

TEST(EditActions, SignatureIsScaledToItsRectangleAndMixedIn)
{
    CPixImage picture = ColourPicture(6, 6);
    // Light pixels of a signature (at or above its key colour) let the
    // photo through; the dark ones are the signature.
    CPixImage signature;
    signature.Create(2, 2, 24);
    RGBQUAD key{};
    key.rgbRed = key.rgbGreen = key.rgbBlue = 200;
    signature.SetTransColor(key);
    RGBQUAD ink{}, paper{};
    ink.rgbBlue = 7;
    paper.rgbRed = paper.rgbGreen = paper.rgbBlue = 230;
    signature.SetPixelColor(0, 0, ink);
    signature.SetPixelColor(1, 0, ink);
    signature.SetPixelColor(0, 1, paper);
    signature.SetPixelColor(1, 1, paper);
    PhotoEditContext context;
    context.picture = &picture;
    context.signature = &signature;
    context.placement = TrackerMapping{6, 6, 4, 4, 1, 1};
    EXPECT_EQ(ApplyPhotoEdit(context, "AddSign", ""), EditOutcome::kDone);
    EXPECT_EQ(signature.GetWidth(), 4u);
    // Scaled to 4 x 4 at (1, 1): ink on stored rows 1-2, paper above it.
    EXPECT_EQ(picture.GetPixelColor(1, 1, false).rgbBlue, 7);
    EXPECT_EQ(picture.GetPixelColor(4, 2, false).rgbBlue, 7);
    EXPECT_EQ(picture.GetPixelColor(4, 4, false).rgbRed, ColourAt(4, 4).rgbRed);
    EXPECT_EQ(picture.GetPixelColor(0, 0, false).rgbRed, ColourAt(0, 0).rgbRed);
    EXPECT_EQ(picture.GetPixelColor(5, 5, false).rgbRed, ColourAt(5, 5).rgbRed);
}

}  // namespace
