/*
 * Turns an action name and its value into one operation on the working picture and reports what
 * became of it. ApplyPhotoEdit refuses a missing or invalid picture, then compares the action name
 * by name and either calls the picture directly or goes through a helper or hook. The placed edits
 * take their rectangle from the context's placement, and edits that need colours turn a grey
 * picture away before touching it.
 */
#include "edit/PhotoEditActions.h"

#include <cstdlib>

#include "base/TextHelpers.h"
#include "image/PixImage.h"

namespace {

EditOutcome Outcome(bool succeeded)
{
    return succeeded ? EditOutcome::kDone : EditOutcome::kFailed;
}

void Tell(PhotoEditContext& context, const char* text)
{
    if (context.showMessage)
        context.showMessage(text);
}

// "r,g,b" with atoi's reading of each part; false with fewer than two commas.
bool ParseTint(const CString& value, int32_t& r, int32_t& g, int32_t& b)
{
    // For "10,-20,30" the commas are at 2 and 6, so the parts are "10", Mid(3, 3) = "-20" and
    // "30". A part that is no number reads as 0.
    const int first = value.Find(',');
    if (first < 0)
        return false;
    const int second = value.Find(',', first + 1);
    if (second < 0)
        return false;
    r = std::atoi(value.Left(first));
    g = std::atoi(value.Mid(first + 1, second - first - 1));
    b = std::atoi(value.Mid(second + 1));
    return true;
}

// Negative and Relievo come before the general grey check because they also run on a grey picture.
// Past that check a grey picture gives kNotForGrey for whatever value is left, even an unreadable
// one.
EditOutcome ApplyTint(CPixImage& picture, bool grey, const CString& value)
{
    if (value == "Negative")
        return Outcome(picture.Negative());
    // A grey picture is monochrome already: the tint would change nothing.
    if (value == "Monochrome")
        return grey ? EditOutcome::kNotForGrey : Outcome(picture.GrayScale());
    if (value == "Relievo") {
        // The weights -1 and 1 sit in opposite corners and add up to zero, so equal neighbours
        // cancel out and only differences along that diagonal count.
        int32_t kernel[9] = {0, 0, -1, 0, 0, 0, 1, 0, 0};
        return Outcome(picture.Filter(kernel, 3, 0, 127));
    }
    if (grey)
        return EditOutcome::kNotForGrey;
    struct Shift {
        const char* name;
        int32_t r, g, b;
    } static const kShifts[] = {
        {"Reminiscence", 50, 20, -50}, {"Pink", 60, 26, 46}, {"Red", 30, 0, 0}, {"Green", 0, 30, 0},
        {"Blue", 0, 0, 30},
    };
    for (const Shift& shift : kShifts)
        if (value == shift.name)
            return Outcome(picture.ShiftRGB(shift.r, shift.g, shift.b));
    int32_t r = 0, g = 0, b = 0;
    if (!ParseTint(value, r, g, b))
        return EditOutcome::kRefused;
    return Outcome(picture.ShiftRGB(r, g, b));
}

EditOutcome ApplySignature(PhotoEditContext& context)
{
    CPixImage& picture = *context.picture;
    if (!context.signature || !context.signature->IsValid())
        return EditOutcome::kRefused;
    CPixImage& signature = *context.signature;
    const TrackerMapping& at = context.placement;
    // A zero width or height keeps the signature at its own size. Otherwise the context's
    // signature itself is resized, not a copy, and this happens before the picture is touched.
    if (at.width != 0 && at.height != 0 &&
        (static_cast<uint32_t>(at.width) != signature.GetWidth() ||
         static_cast<uint32_t>(at.height) != signature.GetHeight()) &&
        !signature.Resample(at.width, at.height, 1))
        return EditOutcome::kFailed;
    // The placement goes in negated: a signature placed at x 40, y 25 is passed as -40, -25.
    picture.Mix(signature, CPixImage::MixSourceKey, -at.x, -at.y, true);
    return EditOutcome::kDone;
}

EditOutcome ApplyRedEye(PhotoEditContext& context)
{
    CPixImage& picture = *context.picture;
    const TrackerMapping& at = context.placement;
    RECT area{at.x, at.y, at.x + at.width, at.y + at.height};
    if (!picture.SelectionAddRect(area))
        return EditOutcome::kFailed;
    const bool removed = picture.RedEyeRemove();
    // The selection is removed whether or not the removal worked, so it cannot stay behind and
    // restrict a later edit.
    picture.SelectionDelete();
    return Outcome(removed);
}

}  // namespace

EditOutcome ApplyPhotoEdit(PhotoEditContext& context, const CString& action, const CString& value)
{
    // The helpers dereference context.picture without a check of their own and rely on this one.
    if (!context.picture || !context.picture->IsValid())
        return EditOutcome::kRefused;
    CPixImage& picture = *context.picture;
    const bool grey = picture.IsGrayScale();

    if (action == "Rotate") {
        if (value == "Left")
            return Outcome(picture.RotateLeft());
        if (value == "Right")
            return Outcome(picture.RotateRight());
        if (value == "Mirror")
            return Outcome(picture.Mirror());
        if (value == "Flip")
            return Outcome(picture.Flip());
        Tell(context, "Invalid value for Rotate");
        return EditOutcome::kRefused;
    }
    if (action == "Light")
        return grey ? EditOutcome::kNotForGrey : Outcome(picture.Light(StringToInt(value, 0), 0));
    if (action == "Contrast")
        return grey ? EditOutcome::kNotForGrey : Outcome(picture.Light(0, StringToInt(value, 0)));
    if (action == "AddSign")
        return ApplySignature(context);
    if (action == "AddText") {
        if (!context.drawText)
            return EditOutcome::kRefused;
        return Outcome(context.drawText(picture));
    }
    if (action == "Tint")
        return ApplyTint(picture, grey, value);
    if (action == "RedEye")
        return grey ? EditOutcome::kNotForGrey : ApplyRedEye(context);
    // Repair leaves a grey picture as it was: no step for it.
    if (action == "Repair")
        return grey ? EditOutcome::kNotForGrey : Outcome(picture.Repair(0.25f, 2, 0));
    if (action == "Gamma") {
        if (grey)
            return EditOutcome::kNotForGrey;
        // A gamma of zero or below makes no picture: every level would go
        // to black or overflow.
        const float gamma = static_cast<float>(StringToInt(value, 0) * 0.01 + 1.0);
        // The value is in hundredths added to 1: "50" gives 1.5, "-60" gives 0.4, and "-100" gives
        // 0 and is refused.
        if (!(gamma > 0.0f)) {
            Tell(context, "Invalid value for Gamma");
            return EditOutcome::kRefused;
        }
        return Outcome(picture.Gamma(gamma));
    }
    if (action == "SaveCutPicture") {
        const TrackerMapping& at = context.placement;
        // Crop takes edges, not a size: x 10 with width 200 ends at 210. The working picture
        // itself is cut down, and an empty rectangle is refused without a message.
        if (at.width <= 0 || at.height <= 0)
            return EditOutcome::kRefused;
        return Outcome(picture.Crop(at.x, at.y, at.x + at.width, at.y + at.height));
    }
    Tell(context, "Invalid edit action");
    return EditOutcome::kRefused;
}
