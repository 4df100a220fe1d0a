// CPreviewScreen: the video editor's preview area. While the preview plays,
// the video renderer's window covers it; while nothing plays it shows the
// still frame it was given itself, so the picture survives any repaint
// (the system's renderer draws a frame once and keeps no picture of it once
// its graph stops).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Afx.h"

class CPreviewScreen : public CStatic {
public:
    // Takes the frame (top-down rows of 0x00RRGGBB) and repaints with it,
    // stretched over the whole area.
    void SetFrame(std::vector<uint32_t> pixels, int32_t width, int32_t height);
    // Back to the plain screen.
    void ClearFrame();
    bool HasFrame() const { return m_width > 0 && m_height > 0; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<uint32_t> m_pixels;
    int32_t m_width = 0, m_height = 0;
};
