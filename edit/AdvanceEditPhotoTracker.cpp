// The photo editor's tracker: placing it for the edit mode, keeping it on
// its spot of the picture across layouts, drawing it over the picture and
// moving it with the mouse.
#include "edit/AdvanceEditPhotoFormView.h"

#include <cstring>

#include "edit/SignatureText.h"
#include "image/codecs/PixImageJPG.h"

namespace {
// Under the signature picture where it leaves the tracker's rectangle
// uncovered: the editor's own background.
const COLORREF kSignatureBackdrop = RGB(0xE7, 0xE7, 0xE7);
}  // namespace

// Reads the tracker's rectangle, the edit mode and m_bNotify before resetting them. The mode must
// still be the one the tracker was drawn in: once it has changed, the signature text's larger area
// is left out of the repaint.
void CAdvanceEditPhotoFormView::ClearTracker()
{
    // The tracker and its text were drawn on the view over its children,
    // and a text taller than the picture reaches past the picture box: all
    // they covered is painted anew, not the box alone.
    if (m_pictureBox.m_bNotify && m_tracker.m_rect.Width() > 0 && m_tracker.m_rect.Height() > 0 && GetSafeHwnd()) {
        CRect covered;
        // GetTrueRect also takes in the resize handles, which lie outside m_rect unless the style
        // puts them inside.
        m_tracker.GetTrueRect(&covered);
        if (m_nEditMode == kEditModeSignatureText)
            covered.UnionRect(&covered, CRect(SignatureTextRect(m_tracker.m_rect)));
        covered.InflateRect(1, 1);
        ::RedrawWindow(m_hWnd, &covered, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    // This rectangle has zero width and height, so DrawTracker's size test stops on it.
    m_tracker.m_rect = CRect(-1, -1, -1, -1);
    m_rectTrackerShownOn.SetRectEmpty();
    // Cleared before the box is invalidated: the painting that follows ends in OnPicturePainted,
    // and DrawTracker must find nothing to draw there.
    m_pictureBox.m_bNotify = 0;
    if (m_pictureBox.GetSafeHwnd())
        m_pictureBox.Invalidate();
    if (m_btnTrackerOK.GetSafeHwnd()) {
        m_btnTrackerOK.ShowWindow(SW_HIDE);
        m_btnTrackerCancel.ShowWindow(SW_HIDE);
    }
}

BOOL CAdvanceEditPhotoFormView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Child windows pass WM_SETCURSOR up to their parent, so pWnd may be a child; the tracker sets
    // the cursor only over the view itself.
    if (pWnd == this && m_pictureBox.m_bNotify && m_tracker.SetCursor(this, nHitTest))
        return TRUE;
    return CFormView::OnSetCursor(pWnd, nHitTest, message);
}

CRect CAdvanceEditPhotoFormView::GetShownPictureRect() const
{
    if (!m_pictureBox.GetSafeHwnd())
        return CRect();
    CRect drawn = m_pictureBox.GetDrawRect();
    if (drawn.Width() <= 0 || drawn.Height() <= 0)
        return CRect();
    // The box's client origin differs from the view's, so the rectangle goes through screen
    // coordinates. With the box's client area starting at x = 200 in the view, a picture drawn at
    // x = 10 in the box comes out at 210.
    m_pictureBox.ClientToScreen(&drawn);
    ScreenToClient(&drawn);
    return drawn;
}

// Measures the item for the edit mode, places the tracker over the shown picture, records that
// place and only then turns the tracker on. When no picture is laid out it returns with the
// earlier tracker state untouched.
void CAdvanceEditPhotoFormView::ShowTrackerWithPlacement()
{
    const CRect shown = GetShownPictureRect();
    if (shown.IsRectEmpty())
        return;
    int32_t width = 0, height = 0;
    switch (m_nEditMode) {
    case kEditModeSignatureText: {
        if (m_strSignatureText.IsEmpty()) {
            ClearTracker();
            return;
        }
        CClientDC dc(this);
        // The font has to be selected before measuring. The text is measured once as a single line
        // and once as the number of lines it wraps to at the shown picture's width;
        // FitSignatureText takes both.
        HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), GetSignatureFont());
        const CSize extent = dc.GetTextExtent(m_strSignatureText, m_strSignatureText.GetLength());
        const size_t lines = WrapSignatureText(dc.GetSafeHdc(), m_strSignatureText, shown.Width()).size();
        ::SelectObject(dc.GetSafeHdc(), old);
        FitSignatureText(extent.cx, extent.cy, static_cast<int32_t>(lines), shown.Width(), width, height);
        m_tracker.m_sizeMin = CSize(10, 10);
        m_tracker.m_nStyle = CRectTracker::dottedLine;
        break;
    }
    case kEditModeSignaturePicture:
        if (!m_pSignature)
            return;
        FitSignatureSize(static_cast<int32_t>(m_pSignature->GetWidth()),
                         static_cast<int32_t>(m_pSignature->GetHeight()), width, height);
        m_tracker.m_sizeMin = CSize(10, 10);
        m_tracker.m_nStyle = CRectTracker::dottedLine;
        break;
    // Nothing is measured for a crop: width and height stay 0 when passed to PlaceTrackerRect.
    case kEditModeCrop:
        m_tracker.m_sizeMin = CSize(20, 20);
        m_tracker.m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeInside;
        break;
    default:
        return;
    }
    m_tracker.m_rectBounds = TrackerBounds(m_nEditMode, shown);
    m_tracker.m_rect = PlaceTrackerRect(m_nEditMode, shown, width, height);
    // Must follow the new m_rect, which it reads. It also marks the tracker as made for this
    // layout; otherwise FollowPicture, called by DrawTracker, could move it back to the previous
    // spot.
    KeepTrackerSpot();
    if (m_nEditMode == kEditModeSignatureText) {
        const CSize real = PictureSize();
        m_textPlaced = MapSignatureTextArea(m_tracker.m_rect, shown, real.cx, real.cy);
        m_textPlacedOn = shown.Size();
        // The scaled font and lines are cached by sizes alone, so a new text or font at the same
        // sizes would still be shown as the old one unless the cache is dropped here.
        FreeScaledSignatureFont();
    }
    m_btnTrackerOK.ShowWindow(SW_SHOW);
    m_btnTrackerCancel.ShowWindow(SW_SHOW);
    // Set before the call below, since DrawTracker returns at once while it is 0.
    m_pictureBox.m_bNotify = 1;
    DrawTracker();
}

CSize CAdvanceEditPhotoFormView::PictureSize() const
{
    if (!m_pPicture)
        return CSize(0, 0);
    return CSize(static_cast<int>(m_pPicture->GetWidth()), static_cast<int>(m_pPicture->GetHeight()));
}

// Needed after each change of the tracker's rectangle made by placing or dragging. Without it the
// next layout change would return the tracker to its earlier spot.
void CAdvanceEditPhotoFormView::KeepTrackerSpot()
{
    const CRect shown = GetShownPictureRect();
    const CSize real = PictureSize();
    m_trackerSpot = TrackerOnPicture(m_tracker.m_rect, shown, real.cx, real.cy);
    m_rectTrackerShownOn = shown;
}

// The screen rectangle is computed from m_trackerSpot, which stays unchanged here, and not from
// the previous screen rectangle, so rounding does not add up over repeated resizing.
void CAdvanceEditPhotoFormView::FollowPicture()
{
    if (!m_pictureBox.m_bNotify || m_rectTrackerShownOn.IsRectEmpty())
        return;
    const CRect shown = GetShownPictureRect();
    // Position counts as well as size: a picture that only moved still takes the tracker along.
    // While nothing is laid out, the old rectangle is kept for a later call.
    if (shown.IsRectEmpty() || shown == m_rectTrackerShownOn)
        return;
    const CSize real = PictureSize();
    m_tracker.m_rect = TrackerOnScreen(m_nEditMode, m_trackerSpot, shown, real.cx, real.cy);
    m_tracker.m_rectBounds = TrackerBounds(m_nEditMode, shown);
    m_rectTrackerShownOn = shown;
}

// Callers must not delete the returned font, nor hold it across a change of the signature font,
// when the cached copy is deleted and replaced. If no copy can be made, the base font itself is
// returned.
HFONT CAdvanceEditPhotoFormView::GetSignatureFont() const
{
    const bool chosen = m_pSignatureFont && m_pSignatureFont->GetSafeHandle();
    const HFONT base = chosen ? static_cast<HFONT>(m_pSignatureFont->GetSafeHandle())
                              : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA from{};
    if (::GetObjectA(base, sizeof(from), &from) != sizeof(from))
        return base;
    LOGFONTA system{};
    if (!chosen && ::GetObjectA(::GetStockObject(SYSTEM_FONT), sizeof(system), &system) == sizeof(system)) {
        // No font chosen: the dialog font's face, as tall as the system font
        // a device context starts with. That one is a bitmap font in a
        // single size, so a stamp on a photo shown smaller than its size
        // came out in another face and shorter than the tracker showed it;
        // nor does the default hang on what a context last drew with.
        from.lfHeight = system.lfHeight;
        // Zero lets the font mapper choose the width that suits the new height.
        from.lfWidth = 0;
    }
    if (m_hShownSignatureFont && std::memcmp(&from, &m_shownSignatureFrom, sizeof(from)) == 0)
        return m_hShownSignatureFont;
    LOGFONTA shown = from;
    shown.lfQuality = NONANTIALIASED_QUALITY;
    HFONT made = ::CreateFontIndirectA(&shown);
    if (!made)
        return base;
    // The old copy goes only after the new one exists, so a failed creation leaves the cached font
    // and its description matching.
    if (m_hShownSignatureFont)
        ::DeleteObject(m_hShownSignatureFont);
    m_hShownSignatureFont = made;
    // Stored without the changed quality, because the comparison above is made before that change.
    m_shownSignatureFrom = from;
    return made;
}

void CAdvanceEditPhotoFormView::DrawTracker()
{
    FollowPicture();
    if (!m_pictureBox.m_bNotify || m_tracker.m_rect.Width() <= 0 || m_tracker.m_rect.Height() <= 0)
        return;
    // The rectangle lies over the picture box: the view's own clipping of
    // its children is left out so that it shows there.
    HDC hdc = ::GetDCEx(m_hWnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    if (!hdc)
        return;
    CDC dc;
    // Attached only for the drawing: Detach at the end takes the handle back, so that CDC's
    // destructor does not delete a device context that ReleaseDC must return.
    dc.Attach(hdc);
    const CRect shown = GetShownPictureRect();
    // Only sizes are compared: a picture shown elsewhere at the same size still takes the direct
    // drawing below.
    if (m_nEditMode == kEditModeSignatureText && shown.Size() != m_textPlacedOn) {
        DrawScaledSignatureText(hdc, SignatureTextRect(m_tracker.m_rect), shown);
    } else if (m_nEditMode == kEditModeSignatureText) {
        HGDIOBJ old = ::SelectObject(hdc, GetSignatureFont());
        dc.SetTextColor(m_crSignatureColor);
        dc.SetBkMode(TRANSPARENT);
        // Drawn in the lines the stamp takes: the text's area, wrapped here
        // rather than by DrawText, whose breaks the stamp could not know.
        CRect text(SignatureTextRect(m_tracker.m_rect));
        const CString lines = JoinSignatureLines(WrapSignatureText(hdc, m_strSignatureText, text.Width()));
        dc.DrawText(lines, lines.GetLength(), &text, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        ::SelectObject(hdc, old);
    } else if (m_nEditMode == kEditModeSignaturePicture && m_pSignature) {
        const CRect r = m_tracker.m_rect;
        // Backdrop and signature are put together in memory and reach the screen in one copy. The
        // bitmap must be selected out again before it can be deleted.
        HDC memory = ::CreateCompatibleDC(dc.GetSafeHdc());
        HBITMAP bitmap = ::CreateCompatibleBitmap(dc.GetSafeHdc(), r.Width(), r.Height());
        HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
        HBRUSH fill = ::CreateSolidBrush(kSignatureBackdrop);
        RECT all{0, 0, r.Width(), r.Height()};
        ::FillRect(memory, &all, fill);
        ::DeleteObject(fill);
        m_pSignature->Draw(memory, 0, 0, r.Width(), r.Height());
        ::BitBlt(dc.GetSafeHdc(), r.left, r.top, r.Width(), r.Height(), memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    }
    // Drawn last, so the outline lies over the text or signature picture.
    m_tracker.Draw(&dc);
    ::ReleaseDC(m_hWnd, dc.Detach());
}

void CAdvanceEditPhotoFormView::DrawScaledSignatureText(HDC hdc, const CRect& area, const CRect& shown)
{
    // Moving the tracker keeps both sizes, so the cached font and lines serve again. The colour is
    // set at each drawing and needs no place in this test.
    if (!m_hScaledTextFont || m_scaledTextShown != shown.Size() || m_scaledTextArea != area.Size()) {
        FreeScaledSignatureFont();
        const CSize real = PictureSize();
        SignatureStampLayout layout;
        if (!LayOutSignatureStamp(GetSignatureFont(), m_strSignatureText,
                                  ShownSignatureTextArea(m_textPlaced, area.Width(), area.Height(), shown.Width(),
                                                         shown.Height(), real.cx, real.cy),
                                  &layout))
            return;
        m_hScaledTextFont = ::CreateFontIndirectA(&layout.font);
        if (!m_hScaledTextFont)
            return;
        m_strScaledText = layout.text;
        m_scaledTextShown = shown.Size();
        m_scaledTextArea = area.Size();
    }
    HGDIOBJ old = ::SelectObject(hdc, m_hScaledTextFont);
    ::SetTextColor(hdc, m_crSignatureColor);
    ::SetBkMode(hdc, TRANSPARENT);
    // The layout has already broken the text into lines, so DrawText gets no DT_WORDBREAK and
    // cannot break them differently.
    RECT text = area;
    ::DrawTextA(hdc, m_strScaledText, m_strScaledText.GetLength(), &text, DT_LEFT | DT_NOPREFIX);
    ::SelectObject(hdc, old);
}

void CAdvanceEditPhotoFormView::FreeScaledSignatureFont()
{
    if (m_hScaledTextFont)
        ::DeleteObject(m_hScaledTextFont);
    // A null font alone marks the cache as stale; the remembered sizes may stay.
    m_hScaledTextFont = nullptr;
    m_strScaledText.Empty();
}

LRESULT CAdvanceEditPhotoFormView::OnPicturePainted(WPARAM, LPARAM)
{
    // Painting the box covers what was drawn over it, so the tracker is drawn again after each
    // painting.
    DrawTracker();
    return 1;
}

void CAdvanceEditPhotoFormView::OnLButtonDown(UINT nFlags, CPoint point)
{
    const CRect shown = GetShownPictureRect();
    if (m_nEditMode == kEditModeRedEye) {
        if (!shown.PtInRect(point) || (m_pictureBox.m_bNotify && m_tracker.HitTest(point) != CRectTracker::hitNothing))
            return;
        CRectTracker band;
        if (!band.TrackRubberBand(this, point, FALSE))
            return;
        CRect r = band.m_rect;
        r.NormalizeRect();
        // The press was inside the picture but the drag may end beyond it. With a picture from 100
        // to 500, a band reaching 530 is cut to 499, the last column inside.
        if (r.right >= shown.right)
            r.right = shown.right - 1;
        if (r.bottom >= shown.bottom)
            r.bottom = shown.bottom - 1;
        m_tracker.m_rect = r;
        m_tracker.m_nStyle = CRectTracker::solidLine;
        KeepTrackerSpot();
        // On only while the frame is drawn and the command runs with the rectangle in place;
        // clearing it afterwards lets the box's next painting remove the frame.
        m_pictureBox.m_bNotify = 1;
        DrawTracker();
        DoCommand("RedEye", "");
        m_pictureBox.m_bNotify = 0;
        m_pictureBox.Invalidate();
        return;
    }
    if (m_pictureBox.m_bNotify && m_tracker.HitTest(point) != CRectTracker::hitNothing) {
        // Track returns false for a cancelled or unchanged drag, and the recorded spot then stays
        // valid.
        if (m_tracker.Track(this, point, TRUE))
            KeepTrackerSpot();
        m_pictureBox.Invalidate();
        // The box paints at once, wiping the old outline, so the drawing below is not covered by a
        // later painting of the box.
        m_pictureBox.UpdateWindow();
        DrawTracker();
        return;
    }
    CFormView::OnLButtonDown(nFlags, point);
}
