// The photo editor's edit interpreter: one named edit (action and value,
// compared case-sensitively) becomes one image operation on the working
// picture. Portable; the only Windows piece, drawing the signature text,
// comes in as a hook from the editor.
#pragma once

#include <cstdint>
#include <functional>

#include "edit/EditGeometry.h"
#include "framework/CString.h"

class CPixImage;

// What became of an edit.
enum class EditOutcome {
    kDone,     // the picture changed (or the edit counts as done): record a step
    kRefused,  // nothing was done; the picture is as it was
    // nothing was done: the edit works on colours and the picture is grey
    // (the person is to be told; the picture is as it was)
    kNotForGrey,
    kFailed,   // the operation failed part-way; the picture may be disturbed
};

struct PhotoEditContext {
    CPixImage* picture = nullptr;    // the working picture
    CPixImage* signature = nullptr;  // the signature picture, may be null
    // The tracker rectangle in picture pixels, for the placed edits.
    TrackerMapping placement{};
    // Shows a plain message to the user.
    std::function<void(const char* text)> showMessage;
    // Stamps the signature text into the picture where and as the tracker
    // shows it; true when drawn. Empty where text cannot be drawn.
    std::function<bool(CPixImage& picture)> drawText;
};

// Applies the edit; see EditOutcome.
EditOutcome ApplyPhotoEdit(PhotoEditContext& context, const CString& action, const CString& value);
