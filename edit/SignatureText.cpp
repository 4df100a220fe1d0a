#include "edit/SignatureText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The code page the font in dc turns the text's bytes into characters
// with: the one of its real character set.
UINT FontCodePage(HDC dc)
{
    CHARSETINFO info{};
    const UINT charset = static_cast<UINT>(::GetTextCharset(dc));
    if (::TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(charset)), &info, TCI_SRCCHARSET))
        return info.ciACP;
    return CP_ACP;
}

int32_t TextWidth(HDC dc, const char* text, int length)
{
    SIZE size{};
    if (length <= 0 || !::GetTextExtentPoint32A(dc, text, length, &size))
        return 0;
    return size.cx;
}

// One paragraph (no line breaks) into lines.
void WrapParagraph(HDC dc, UINT codePage, const char* text, int length, int32_t width, std::vector<CString>& lines)
{
    // Where each character starts (and, last, the end), and whether it is
    // a double-byte one.
    std::vector<int> starts;
    std::vector<bool> wide;
    for (int i = 0; i < length;) {
        const bool lead = ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) && i + 1 < length;
        starts.push_back(i);
        wide.push_back(lead);
        i += lead ? 2 : 1;
    }
    const int count = static_cast<int>(starts.size());
    starts.push_back(length);
    auto isSpace = [&](int c) { return !wide[static_cast<size_t>(c)] && text[starts[static_cast<size_t>(c)]] == ' '; };
    auto span = [&](int from, int to) {
        return TextWidth(dc, text + starts[static_cast<size_t>(from)],
                         starts[static_cast<size_t>(to)] - starts[static_cast<size_t>(from)]);
    };
    auto piece = [&](int from, int to) {
        return CString(text + starts[static_cast<size_t>(from)],
                       starts[static_cast<size_t>(to)] - starts[static_cast<size_t>(from)]);
    };
    if (count == 0) {
        lines.push_back(CString());
        return;
    }
    int first = 0;
    while (first < count) {
        if (span(first, count) <= width) {
            lines.push_back(piece(first, count));
            return;
        }
        // The most characters that fit, at least one.
        int low = first + 1, high = count - 1;
        int fit = first + 1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (span(first, mid) <= width) {
                fit = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        // The last place at or before it where a line may break: before a
        // space, or beside a double-byte character.
        int end = -1;
        for (int b = fit; b > first; --b)
            if (isSpace(b) || wide[static_cast<size_t>(b)] || wide[static_cast<size_t>(b - 1)]) {
                end = b;
                break;
            }
        int last = end;
        while (last > first && isSpace(last - 1))
            --last;
        if (end < 0 || last == first) {
            // One word longer than the line: cut where it no longer fits.
            lines.push_back(piece(first, fit));
            first = fit;
            continue;
        }
        lines.push_back(piece(first, last));
        first = end;
        while (first < count && isSpace(first))
            ++first;
    }
}

}  // namespace

bool SignatureInkExtent(HDC dc, const char* text, const RECT& box, int32_t* right, int32_t* bottom)
{
    *right = *bottom = 0;
    if (box.right <= 0 || box.bottom <= 0)
        return false;
    // Room past the block for a last glyph that reaches out of it.
    const int32_t width = box.right + box.bottom, height = box.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return false;
    HGDIOBJ original = ::SelectObject(dc, bitmap);
    std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const COLORREF ink = ::SetTextColor(dc, RGB(255, 255, 255));
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    RECT block{0, 0, width, height};
    ::DrawTextA(dc, text, -1, &block, DT_LEFT | DT_NOPREFIX);
    ::GdiFlush();
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF) {
                *right = std::max(*right, x + 1);
                *bottom = y + 1;
            }
    ::SetBkMode(dc, mode);
    ::SetTextColor(dc, ink);
    ::SelectObject(dc, original);
    ::DeleteObject(bitmap);
    return *right > 0;
}

std::vector<CString> WrapSignatureText(HDC dc, const CString& text, int32_t width)
{
    std::vector<CString> lines;
    const UINT codePage = FontCodePage(dc);
    const char* s = text;
    const int length = text.GetLength();
    int from = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && s[i] != '\r' && s[i] != '\n')
            continue;
        WrapParagraph(dc, codePage, s + from, i - from, width, lines);
        if (i < length && s[i] == '\r' && i + 1 < length && s[i + 1] == '\n')
            ++i;
        from = i + 1;
    }
    return lines;
}

CString JoinSignatureLines(const std::vector<CString>& lines)
{
    CString joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            joined += "\r\n";
        joined += lines[i];
    }
    return joined;
}

void FillSignatureTextInfo(CPixImage::tagPixTextInfo& info, const CString& text, const LOGFONTA& font,
                           COLORREF colour)
{
    std::memset(&info, 0, sizeof(info));
    std::strncpy(info.text, text, sizeof(info.text) - 1);
    info.lfont = font;
    info.fcolor = colour;
    info.align = 0;
    info.opaque = 0;
    info.bcolor = RGB(255, 255, 255);
    info.b_opacity = 0.0f;
    info.b_outline = 0;
    info.b_round = 25;
}

bool LayOutSignatureStamp(HFONT shownFont, const CString& text, const SignatureTextArea& area,
                          SignatureStampLayout* layout)
{
    if (text.IsEmpty() || !shownFont || area.width <= 0 || area.height <= 0 || area.shownWidth <= 0)
        return false;
    // Measured as the stamp's text block measures: in a memory context of
    // the screen.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ original = ::SelectObject(dc, shownFont);
    const std::vector<CString> shownLines = WrapSignatureText(dc, text, area.shownWidth);
    const CString joined = JoinSignatureLines(shownLines);
    // The stamp draws no further right than its text block, which ends
    // where the longest line's last character advances to; a glyph can ink
    // a pixel past that. Each stamped line ends in a space, which inks
    // nothing and leaves that room.
    std::vector<CString> roomyLines = shownLines;
    for (CString& line : roomyLines)
        line += " ";
    const CString stamped = JoinSignatureLines(roomyLines);
    LOGFONTA font{};
    ::GetObjectA(shownFont, sizeof(font), &font);
    // The text's bytes become characters in the font's own character set;
    // a stored "default" set would be resolved again, perhaps otherwise.
    font.lfCharSet = static_cast<BYTE>(::GetTextCharset(dc));
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    RECT shownBox{0, 0, 0, 0};
    ::DrawTextA(dc, joined, -1, &shownBox, DT_CALCRECT | DT_NOPREFIX);
    int32_t shownInkRight = 0, shownInkBottom = 0;
    SignatureInkExtent(dc, joined, shownBox, &shownInkRight, &shownInkBottom);
    ::SelectObject(dc, original);

    // The lines grow as the picture does. A font's widths do not follow its
    // height exactly (each size is rounded its own way), nor its asked
    // width (a character's width is a few pixels, so one more is a tenth
    // longer): of the heights near the shown line height times the scale,
    // the stamp takes the one whose lines ink as far as the tracker's did
    // times the scale, its ink within the area (a block a little taller
    // than the area only leaves room under its last line); a chosen
    // character width grows with the height.
    const LONG shownWidth = font.lfWidth;
    struct Trial {
        RECT box{0, 0, 0, 0};
        int32_t inkRight = 0, inkBottom = 0;
    };
    auto measure = [&](LONG height, Trial* trial) {
        font.lfHeight = height;
        font.lfWidth = shownWidth ? static_cast<LONG>(std::lround(static_cast<double>(shownWidth) * height /
                                                                  (metrics.tmHeight > 0 ? metrics.tmHeight : 1)))
                                  : 0;
        *trial = Trial();
        HFONT made = ::CreateFontIndirectA(&font);
        if (!made)
            return false;
        HGDIOBJ previous = ::SelectObject(dc, made);
        ::DrawTextA(dc, stamped, -1, &trial->box, DT_CALCRECT | DT_NOPREFIX);
        const bool inked = SignatureInkExtent(dc, stamped, trial->box, &trial->inkRight, &trial->inkBottom);
        ::SelectObject(dc, previous);
        ::DeleteObject(made);
        return inked;
    };
    auto fits = [&](const Trial& trial) { return trial.inkRight <= area.width && trial.inkBottom <= area.height; };
    // The stamp draws no further right than its block (half a line more for
    // an italic font): a size whose last glyph reaches past it would lose
    // that glyph's edge, and is taken only when no other fits.
    const int32_t lines = static_cast<int32_t>(shownLines.size());
    auto cut = [&](const Trial& trial) {
        const int32_t room = font.lfItalic ? trial.box.bottom / 2 / std::max<int32_t>(lines, 1) : 0;
        return trial.inkRight > trial.box.right + room;
    };
    const double wanted = shownInkRight * area.scaleX;
    const LONG start = std::max<LONG>(1, static_cast<LONG>(std::floor(metrics.tmHeight * area.scaleY)));
    LONG best = 0;
    double bestMiss = 0;
    bool bestCut = false;
    int32_t textHeight = 0;
    LOGFONTA chosen = font;
    for (LONG height = std::max<LONG>(1, start - 3); height <= start + 3; ++height) {
        Trial trial;
        if (!measure(height, &trial) || !fits(trial))
            continue;
        const double miss = std::fabs(trial.inkRight - wanted);
        const bool isCut = cut(trial);
        if (best == 0 || (bestCut && !isCut) ||
            (isCut == bestCut && (miss < bestMiss ||
                                  (miss == bestMiss && std::labs(height - start) < std::labs(best - start))))) {
            best = height;
            bestMiss = miss;
            bestCut = isCut;
            textHeight = trial.box.bottom;
            chosen = font;
        }
    }
    // None near it fits (a text the tracker was made smaller for): smaller
    // until it does.
    for (LONG height = start - 4; best == 0 && height >= 1; --height) {
        Trial trial;
        if (measure(height, &trial) && fits(trial)) {
            best = height;
            textHeight = trial.box.bottom;
            chosen = font;
        }
    }
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    if (textHeight <= 0)
        return false;
    layout->text = stamped;
    layout->font = chosen;
    layout->blockHeight = textHeight;
    return true;
}

bool StampSignatureText(CPixImage& picture, HFONT shownFont, const CString& text, COLORREF colour,
                        const SignatureTextArea& area)
{
    SignatureStampLayout layout;
    if (!LayOutSignatureStamp(shownFont, text, area, &layout))
        return false;
    auto info = std::make_unique<CPixImage::tagPixTextInfo>();
    FillSignatureTextInfo(*info, layout.text, layout.font, colour);
    // The text block is placed by its bottom row: the first line's top
    // comes to the area's top, as the tracker draws it.
    return picture.DrawStringEx(nullptr, area.x, area.y + layout.blockHeight - 1, info.get(), true) == 1;
}
