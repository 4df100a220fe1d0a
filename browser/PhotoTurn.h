// Turning a stored photo file a quarter or over: the picture in it (a JPEG,
// or a photo container whose body is one) is read, turned and written to a
// file beside it, which replaces the photo only when it was written whole.
// A turn that cannot be saved therefore leaves the photo as it was, byte for
// byte. The JPEG's EXIF segment and a container's header text and ciphers
// go into the new file.
#pragma once

#include <memory>

#include "framework/CString.h"

class CPixImageJPG;

enum class PhotoTurnResult {
    kTurned,
    kUnknownCode,  // not "LR", "RR", "HR" or "VR"
    kUnreadable,   // missing, not a picture, or a container that will not open
    kUnwritable,   // the new file could not be written or put in place
};

// Turns the picture file at path by code ("LR" left, "RR" right, "HR"
// mirror, "VR" flip). On kTurned, *turned (may be null) receives the
// turned picture for the thumbnail and the size columns.
PhotoTurnResult TurnPhotoFile(const CString& path, const char* code, std::unique_ptr<CPixImageJPG>* turned);
