#include "edit/SignatureText.h"

#include <cmath>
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

bool StampSignatureText(CPixImage& picture, HFONT shownFont, const CString& text, COLORREF colour,
                        const SignatureTextArea& area)
{
    if (text.IsEmpty() || !shownFont || area.width <= 0 || area.height <= 0 || area.shownWidth <= 0)
        return false;
    // Measured as the stamp's text block measures: in a memory context of
    // the screen.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ original = ::SelectObject(dc, shownFont);
    const CString joined = JoinSignatureLines(WrapSignatureText(dc, text, area.shownWidth));
    LOGFONTA font{};
    ::GetObjectA(shownFont, sizeof(font), &font);
    // The text's bytes become characters in the font's own character set;
    // a stored "default" set would be resolved again, perhaps otherwise.
    font.lfCharSet = static_cast<BYTE>(::GetTextCharset(dc));
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    RECT shownBox{0, 0, 0, 0};
    ::DrawTextA(dc, joined, -1, &shownBox, DT_CALCRECT | DT_NOPREFIX);
    ::SelectObject(dc, original);

    // The lines grow as the picture does: the shown line height times the
    // scale, rounded down, then smaller while the text would leave the area.
    font.lfHeight = static_cast<LONG>(std::floor(metrics.tmHeight * area.scaleY));
    font.lfWidth = static_cast<LONG>(std::floor(font.lfWidth * area.scaleX));
    // A font's widths do not follow its height exactly (nor its asked width,
    // where the system maps it to another face): on a scaled picture the
    // character width is corrected until the lines are as long as the
    // tracker showed them, times the scale.
    if (std::fabs(area.scaleX - 1.0) > 1e-6 && shownBox.right > 0) {
        const double wanted = shownBox.right * area.scaleX;
        for (int round = 0; round < 3; ++round) {
            HFONT trial = ::CreateFontIndirectA(&font);
            if (!trial)
                break;
            HGDIOBJ previous = ::SelectObject(dc, trial);
            RECT box{0, 0, 0, 0};
            ::DrawTextA(dc, joined, -1, &box, DT_CALCRECT | DT_NOPREFIX);
            TEXTMETRICA trialMetrics{};
            ::GetTextMetricsA(dc, &trialMetrics);
            ::SelectObject(dc, previous);
            ::DeleteObject(trial);
            if (box.right <= 0 || std::fabs(box.right - wanted) <= std::fmax(1.0, wanted * 0.01))
                break;
            const LONG width = font.lfWidth ? font.lfWidth : trialMetrics.tmAveCharWidth;
            const LONG corrected = static_cast<LONG>(std::lround(width * wanted / box.right));
            if (corrected < 1 || corrected == width)
                break;
            font.lfWidth = corrected;
        }
    }
    int32_t textHeight = 0;
    while (font.lfHeight >= 1) {
        HFONT scaled = ::CreateFontIndirectA(&font);
        if (!scaled)
            break;
        HGDIOBJ previous = ::SelectObject(dc, scaled);
        RECT box{0, 0, 0, 0};
        ::DrawTextA(dc, joined, -1, &box, DT_CALCRECT | DT_NOPREFIX);
        ::SelectObject(dc, previous);
        ::DeleteObject(scaled);
        if (box.right <= area.width && box.bottom <= area.height) {
            textHeight = box.bottom;
            break;
        }
        const double shrink = std::fmin(static_cast<double>(area.width) / (box.right > 0 ? box.right : 1),
                                        static_cast<double>(area.height) / (box.bottom > 0 ? box.bottom : 1));
        const LONG smaller = static_cast<LONG>(std::floor(font.lfHeight * shrink));
        font.lfHeight = smaller < font.lfHeight ? smaller : font.lfHeight - 1;
        if (font.lfWidth)
            font.lfWidth = static_cast<LONG>(std::floor(font.lfWidth * shrink));
    }
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    if (textHeight <= 0)
        return false;

    auto info = std::make_unique<CPixImage::tagPixTextInfo>();
    FillSignatureTextInfo(*info, joined, font, colour);
    // The text block is placed by its bottom row: the first line's top
    // comes to the area's top, as the tracker draws it.
    return picture.DrawStringEx(nullptr, area.x, area.y + textHeight - 1, info.get(), true) == 1;
}
