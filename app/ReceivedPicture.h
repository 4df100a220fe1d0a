// Filing a picture received from the web service (a ".vlw" container and
// its description) into the library.
#pragma once

#include <cstdint>

#include "framework/CString.h"

class CPixImage;
class CXmlAttributeSource;

// The library type of a received picture's Type attribute: "A" (also for
// "G") or "C"; empty for anything else, which is never filed.
CString ReceivedPictureType(const char* type);

// Files the picture into the album and category the description names
// (made when missing), through a database connection of its own: the row,
// the container copied into the album's folder and its thumbnail, all or
// nothing. A picture already in the library (same service id, type and
// size) is not added again. Either way the type's default branch, the
// category and the album then point at it. Returns the photo id, 0 on
// failure (unknown type, copy failed).
int32_t FileReceivedPicture(const CXmlAttributeSource& picture, CPixImage* image, const char* containerPath);
