// The frame grabber on AVI files written here through the system's AVIFile
// functions: the first frame's pixels and size, and files it must refuse.
#include <gtest/gtest.h>

#include <windows.h>
#include <vfw.h>

#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "image/PixImage.h"
#include "import/FrameGrabber.h"
#include "tests/import/AviFixture.h"

namespace {

// The tick count in the name keeps the files of one run apart from those an earlier run left. It
// also makes the path differ from call to call, so a test keeps the returned path instead of
// asking for the same name again. The folder from GetTempPathA ends in a backslash, so the name
// follows it directly.
CString TempPath(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    CString path;
    path.Format("%svl-grab-%lu-%s", folder, GetTickCount(), name);
    return path;
}

TEST(FrameGrabber, WritesTheFirstFrameAsJpegAndReportsTheVideoSize)
{
    const CString video = TempPath("clip.avi");
    ASSERT_TRUE(WriteQuadrantAvi(video, 320, 240, 5));
    const CString bitmap = TempPath("clip.bmp");
    // The grabber is given only the .bmp path; its JPEG is expected under the same name with the
    // extension changed, and the bitmap itself must be gone afterwards.
    const CString jpeg = PathWithExtension(bitmap, "jpg");
    {
        CFrameGrabber grabber;
        ASSERT_EQ(S_OK, grabber.GrabFrame(video, bitmap, 0));
        EXPECT_EQ(320, grabber.GetWidth());
        EXPECT_EQ(240, grabber.GetHeight());
    }
    EXPECT_FALSE(IsExistingFile(bitmap));
    CPixImage frame;
    ASSERT_TRUE(frame.Load(jpeg, PIXIMAGE_FORMAT_JPG));
    ASSERT_EQ(320u, frame.GetWidth());
    ASSERT_EQ(240u, frame.GetHeight());
    // Each quadrant's middle, in the picture's own orientation (y counts
    // from the bottom row).
    struct Probe {
        long x, y;
        RGBQUAD expected;
    };
    for (const Probe& p : {Probe{80, 180, kTopLeft}, Probe{240, 180, kTopRight}, Probe{80, 60, kBottomLeft},
                           Probe{240, 60, kBottomRight}}) {
        const RGBQUAD got = frame.GetPixelColor(p.x, p.y);
        // JPEG is lossy, so each channel may be up to 24 off the colour written into the clip.
        EXPECT_NEAR(p.expected.rgbRed, got.rgbRed, 24) << p.x << "," << p.y;
        EXPECT_NEAR(p.expected.rgbGreen, got.rgbGreen, 24) << p.x << "," << p.y;
        EXPECT_NEAR(p.expected.rgbBlue, got.rgbBlue, 24) << p.x << "," << p.y;
    }
    DeleteFileA(jpeg);
    DeleteFileA(video);
}

TEST(FrameGrabber, AFileWithoutVideoFailsAndWritesNothing)
{
    const CString notVideo = TempPath("notes.avi");
    HANDLE file = CreateFileA(notVideo, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    // The 16 is the length of the text without its closing null.
    WriteFile(file, "no video in here", 16, &written, nullptr);
    CloseHandle(file);
    const CString bitmap = TempPath("none.bmp");
    CFrameGrabber grabber;
    EXPECT_TRUE(FAILED(grabber.GrabFrame(notVideo, bitmap, 0)));
    EXPECT_FALSE(IsExistingFile(bitmap));
    EXPECT_FALSE(IsExistingFile(PathWithExtension(bitmap, "jpg")));
    DeleteFileA(notVideo);
}

}  // namespace
