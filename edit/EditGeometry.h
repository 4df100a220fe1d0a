// The photo editor's placement rectangle as plain arithmetic: how the
// crop and placement tracker keeps its rectangle on the shown picture, where
// it is first placed for each edit mode, and how it maps onto the picture's
// own pixels. Portable, so the rules are tested without windows.
#pragma once

#include <cstdint>

#include "image/PixTypes.h"

// The editor's edit modes.
enum EditMode : int32_t {
    kEditModeNone = 0,
    kEditModeSignatureText = 1,
    kEditModeSignaturePicture = 2,
    kEditModeCrop = 3,
    kEditModeRedEye = 4,
};

// Keeps r inside bounds and no smaller than minWidth x minHeight for the
// tracker handle being dragged (0-3 corners from top-left clockwise, 4 top,
// 5 right, 6 bottom, 7 left; 8 and any other value move the whole
// rectangle, keeping its size).
void AdjustTrackerRect(int handle, RECT& r, const RECT& bounds, int32_t minWidth, int32_t minHeight);

// The rectangle the tracker may not leave while the editor shows `picture`
// (view client coordinates) in `mode`. A crop reaches every edge pixel, so
// its bounds are the picture itself; the placed items keep one pixel off
// the edges.
RECT TrackerBounds(int32_t mode, const RECT& picture);

// The tracker rectangle in the picture's own pixels.
struct TrackerMapping {
    int32_t displayWidth;
    int32_t displayHeight;
    int32_t width;
    int32_t height;
    int32_t x;
    // Signature text: from the picture's top to the rectangle's bottom edge;
    // signature picture and red eye: stored rows from the picture's bottom;
    // crop: from the picture's top to the rectangle's top edge.
    int32_t y;
};
// `picture` is where the picture is shown (view client coordinates);
// realWidth x realHeight its own size.
TrackerMapping MapTrackerToPicture(int32_t mode, const RECT& tracker, const RECT& picture, int32_t realWidth,
                                   int32_t realHeight);

// A tracker rectangle in the picture's own pixels, y from the top, in
// fractions of a pixel. The editor keeps its tracker in this form between
// layouts: it names the same spot of the picture wherever and however large
// the picture is shown, and comes back to the same screen pixels while the
// picture is shown as before.
struct PictureRect {
    double left;
    double top;
    double right;
    double bottom;
};

// The spot of the picture `tracker` covers while the picture (realWidth x
// realHeight) is shown at `picture` (view client coordinates).
PictureRect TrackerOnPicture(const RECT& tracker, const RECT& picture, int32_t realWidth, int32_t realHeight);

// Where `spot` is while the picture is shown at `picture`, inside mode's
// tracker bounds there: moved back in keeping its size, and cut to them
// where it is larger (a pixel of rounding).
RECT TrackerOnScreen(int32_t mode, const PictureRect& spot, const RECT& picture, int32_t realWidth,
                     int32_t realHeight);

// The size of the signature picture's first rectangle: its own size fitted
// into 125 x 100, keeping its shape.
void FitSignatureSize(int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight);

// The signature text's first rectangle size: the text's width when it fits
// the picture's width, else the picture's width; as high as the
// `wrappedLines` lines of lineHeight the text is wrapped into at that width
// (a word that does not fit moves down whole, so a text may need more lines
// than its width alone says).
void FitSignatureText(int32_t textWidth, int32_t lineHeight, int32_t wrappedLines, int32_t pictureWidth,
                      int32_t& outWidth, int32_t& outHeight);

// The area the signature text is drawn in: the tracker rectangle grown by
// the pixel its dotted line takes on each side. The rectangle is placed one
// pixel inside the text's measured extent, so this is the extent itself.
RECT SignatureTextRect(const RECT& tracker);

// The signature text's area where it is shown and in the picture's own
// pixels.
struct SignatureTextArea {
    // The area's size where it is shown: the text is wrapped at this width.
    int32_t shownWidth;
    int32_t shownHeight;
    // The picture's own size against its shown size.
    double scaleX;
    double scaleY;
    // In the picture's pixels, y from the top: the area's top-left corner
    // and size, inside the picture.
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
// `tracker` and `picture` (where the picture is shown) in view client
// coordinates; realWidth x realHeight the picture's own size.
SignatureTextArea MapSignatureTextArea(const RECT& tracker, const RECT& picture, int32_t realWidth,
                                       int32_t realHeight);

// The signature text's area once the picture is shown at another size than
// when the text was placed: the corner where the tracker lies now (`now`,
// mapped from the tracker as it is), and from the placement (`placed`) the
// size, the width the lines were wrapped at and the scale the font grows
// by, so that the text keeps its lines and its size on the picture. The
// size is cut at the picture's edges. Without a placement, `now`.
SignatureTextArea MoveSignatureTextArea(const SignatureTextArea& placed, const SignatureTextArea& now,
                                        int32_t realWidth, int32_t realHeight);

// How the placed signature text is shown in the tracker's `area` (its size
// in view pixels) while the picture is shown shownWidth x shownHeight: the
// lines of the placement, grown by how much larger the picture is shown
// now than then. Laid out by the stamp's own rules, this is the stamp as
// the screen shows it.
SignatureTextArea ShownSignatureTextArea(const SignatureTextArea& placed, int32_t areaWidth, int32_t areaHeight,
                                         int32_t shownWidth, int32_t shownHeight, int32_t realWidth,
                                         int32_t realHeight);

// The first tracker rectangle of `mode` over `picture`; contentWidth x
// contentHeight is the text or signature size from the helpers above
// (unused for a crop). An empty rectangle (-1, -1, -1, -1) for the other
// modes.
RECT PlaceTrackerRect(int32_t mode, const RECT& picture, int32_t contentWidth, int32_t contentHeight);
