// The photo editor's signature text as the tracker shows it and as it is
// stamped into the picture. The tracker, its placement and the stamp go
// through these functions with one font, so the stamp has the lines, the
// font and the place the user saw: the tracker wraps a text too wide for
// the picture, and the stamp's text block breaks lines only where it is
// told to.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "edit/EditGeometry.h"
#include "framework/CString.h"
#include "image/PixImage.h"

// The lines `text` takes at `width` pixels in the font selected into dc:
// words go onto a line while they fit, a line breaks at a space (dropped)
// or beside a double-byte character, and a word longer than a whole line
// is cut where it no longer fits, as a multi-line edit control shows it.
// The text's own line breaks are kept. At least one line.
std::vector<CString> WrapSignatureText(HDC dc, const CString& text, int32_t width);

// The lines joined with "\r\n", the line break the stamp's text block
// understands.
CString JoinSignatureLines(const std::vector<CString>& lines);

// The text block the signature is stamped with: the text, the font, the
// signature colour, left-aligned, no background box (its colour white, not
// shown through), no outline, corner rounding 25.
void FillSignatureTextInfo(CPixImage::tagPixTextInfo& info, const CString& text, const LOGFONTA& font,
                           COLORREF colour);

// How the stamp lays out `text` shown in `shownFont` over `area`: the lines
// the tracker makes at its shown width, joined; the font scaled as the
// picture is, at the height whose lines ink as far as the tracker's times
// the scale, with the character set it really has; the text block's height.
// The ink lies inside the area and inside the block (the stamp draws no
// further than its block, so a last glyph reaching past it would be cut).
struct SignatureStampLayout {
    CString text;
    LOGFONTA font{};
    int32_t blockHeight = 0;
};
bool LayOutSignatureStamp(HFONT shownFont, const CString& text, const SignatureTextArea& area,
                          SignatureStampLayout* layout);

// How far right and down the text's drawing in dc's font inks pixels, from
// the top left of its block (box, from DT_CALCRECT), however far past the
// block that is.
bool SignatureInkExtent(HDC dc, const char* text, const RECT& box, int32_t* right, int32_t* bottom);

// Stamps `text` into `picture` as the tracker shows it in `shownFont`: the
// lines the tracker's area makes at its shown width, the font scaled as the
// picture is (the real size against the shown size) and with the character
// set it really has, the first line's top at the area's top, left-aligned,
// every pixel inside the area. False when there is nothing to stamp or the
// font cannot be made.
bool StampSignatureText(CPixImage& picture, HFONT shownFont, const CString& text, COLORREF colour,
                        const SignatureTextArea& area);
