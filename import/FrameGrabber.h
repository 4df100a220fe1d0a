// CFrameGrabber: one frame of a video file as a JPEG picture file, for the
// thumbnails of imported and recorded clips and the editor's frame
// captures.
//
// A grabber belongs to the thread that makes it: the constructor
// initialises COM for that thread and the destructor uninitialises it.
#pragma once

#include <windows.h>

#include <cstdint>

class CFrameGrabber {
public:
    CFrameGrabber();
    ~CFrameGrabber();
    CFrameGrabber(const CFrameGrabber&) = delete;
    CFrameGrabber& operator=(const CFrameGrabber&) = delete;

    // Writes the frame at `seconds` of videoPath as JPEG under picturePath
    // with its extension replaced by "jpg" (callers pass a ".bmp" name; no
    // bitmap file is left behind). Returns S_OK, or the failing code with no
    // file written (VFW_E_INVALIDMEDIATYPE when the file has no video
    // stream of a plain video format).
    HRESULT GrabFrame(const char* videoPath, const char* picturePath, int32_t seconds);
    // The video's size, as the last grab that found a video stream read it.
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }

private:
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    HRESULT m_hrCom;
};
