// The DirectX and Media Player checks of the start-up.
#include <gtest/gtest.h>

#include "app/Prerequisites.h"

namespace {
// MediaPlayerVerdict returns null for an accepted version. Mapping that to "ok" lets the table
// hold plain strings and EXPECT_STREQ compare every row the same way.
const char* Verdict(const char* text) { const char* v = MediaPlayerVerdict(text); return v ? v : "ok"; }
}

TEST(Prerequisites, DirectXVersionsPackAndRead)
{
    struct Case {
        DXVersion version;
        // Major sits above bit 16, minor in bits 8 to 15 and the letter in the low byte as its
        // place in the alphabet, with a blank as 0: 8.1b packs to 0x00080102. So packed values
        // order like versions, and 9.1 (0x00090100) ranks above 9.0c (0x00090003).
        uint32_t packed;
        const char* text;
        const char* verdict;  // "ok" when accepted
    } cases[] = {
        {{9, 0, 'c'}, 0x00090003, "9.0c", "ok"},
        {{9, 0, 'b'}, 0x00090002, "9.0b", "DX_ERROR_MSG"},
        {{9, 0, ' '}, 0x00090000, "9.0", "DX_ERROR_MSG"},
        {{9, 1, ' '}, 0x00090100, "9.1", "ok"},
        {{10, 0, ' '}, 0x000A0000, "10.0", "ok"},
        {{8, 1, 'b'}, 0x00080102, "8.1b", "DX_ERROR_MSG"},
        {{0, 0, ' '}, 0, "0.0", "DX_NODX_MSG"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.packed, PackDXVersion(c.version)) << c.text;
        EXPECT_STREQ(c.text, FormatDXVersion(c.version));
        const char* verdict = DirectXVerdict(true, c.version);
        EXPECT_STREQ(c.verdict, verdict ? verdict : "ok") << c.text;
    }
    // A failed reading gets its own message, distinct from the DX_NODX_MSG that a successful
    // reading of 0.0 gets.
    EXPECT_STREQ("DX_EXCEPTION_MSG", DirectXVerdict(false, DXVersion()));
}

// Commas and dots both separate fields, and the first differing field decides: 9,0,1,0 passes
// despite its last 0, while 9,0,0,300 fails because 300 is below 2980 as a number.
TEST(Prerequisites, MediaPlayerVersionsCompareFieldByField)
{
    struct Case {
        const char* version;
        const char* verdict;
    } cases[] = {
        {"9,0,0,2980", "ok"},
        {"10,0,0,3646", "ok"},
        {"12.0.7601.17514", "ok"},
        {"9,0,0,2700", "MEDIAPLAY_ERROR_MSG"},
        {"9,0,1,0", "ok"},
        {"8,99,99,9999", "MEDIAPLAY_ERROR_MSG"},
        {"9", "MEDIAPLAY_ERROR_MSG"},
        {"", "NOMEDIA_ERROR_MSG"},
        // A reading as one decimal number took these the wrong way.
        {"9,0,0,300", "MEDIAPLAY_ERROR_MSG"},
        {"9,0,0,10000", "ok"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.verdict, Verdict(c.version)) << c.version;
    EXPECT_STREQ("NOMEDIA_ERROR_MSG", MediaPlayerVerdict(nullptr));
}

TEST(Prerequisites, DirectXFromFileVersions)
{
    struct Case {
        const char* name;
        DXFileVersions files;
        bool found;
        DXVersion version;
    };
    DXFileVersions none;
    DXFileVersions dx7;
    dx7.ddraw = FileVersion(4, 7, 0, 700);
    DXFileVersions dx81;
    dx81.ddraw = FileVersion(4, 8, 1, 881);
    dx81.d3d8 = FileVersion(4, 8, 1, 881);
    // Keeps the older files' versions, as the newest file present must decide the result.
    DXFileVersions dx90b = dx81;
    dx90b.d3d9 = FileVersion(4, 9, 0, 902);
    DXFileVersions dx90c = dx81;
    // The second field is 3 here, so 9.0c cannot be read off it as 9.0 can from 4.9.0.902.
    dx90c.d3d9 = FileVersion(5, 3, 2600, 5512);
    const Case cases[] = {
        {"none", none, false, {}},
        {"7.0", dx7, true, {7, 0, ' '}},
        {"8.1", dx81, true, {8, 1, ' '}},
        {"9.0b", dx90b, true, {9, 0, 'b'}},
        {"9.0c", dx90c, true, {9, 0, 'c'}},
    };
    for (const Case& c : cases) {
        DXVersion version;
        ASSERT_EQ(c.found, DXVersionFromFiles(c.files, &version)) << c.name;
        // Without a found version there are no fields to compare.
        if (!c.found)
            continue;
        EXPECT_EQ(c.version.major, version.major) << c.name;
        EXPECT_EQ(c.version.minor, version.minor) << c.name;
        EXPECT_EQ(c.version.letter, version.letter) << c.name;
    }
}

#ifdef _WIN32
// The outcome depends on the machine: it needs a DirectX and a Media Player that the verdicts
// accept.
TEST(Prerequisites, ThisSystemPassesTheRealCheck)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    DXVersion version;
    ASSERT_EQ(S_OK, GetDXVersion(&version));
    EXPECT_EQ(nullptr, DirectXVerdict(true, version)) << FormatDXVersion(version);
    const CString player = GetMediaPlayerVersion();
    EXPECT_EQ(nullptr, MediaPlayerVerdict(player)) << player;
    CoUninitialize();
}
#endif
