// The components the video features need: DirectX 9.0c and Windows Media
// Player 9.0.0.2980 or later. The verdicts are plain functions of what was
// found, so they can be checked without the components; the Windows file
// finds the versions.
#pragma once

#include <cstdint>

#include "framework/CString.h"

// A DirectX release as the diagnostics provider reports it.
struct DXVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    char letter = ' ';  // lower case, or a blank for none
};

// ((major * 256) + minor) * 256 plus the letter's place in the alphabet
// (a = 1): 9.0c packs to 0x00090003.
uint32_t PackDXVersion(const DXVersion& version);
// "9.0c", or "9.0" without a letter.
CString FormatDXVersion(const DXVersion& version);

// The language key of the message that refuses the start, or nullptr when
// the component is good enough.
// found: whether a version could be found at all.
const char* DirectXVerdict(bool found, const DXVersion& version);
// playerVersion: the PlayerVersion text from the registry ("9,0,0,2980");
// fields are compared one by one as numbers, missing fields count as 0.
const char* MediaPlayerVerdict(const char* playerVersion);

// The release that the versions of the system's DirectX files imply, for
// systems without the diagnostics provider. Each field is the file's fixed
// version (ms, ls), or 0 when the file is missing.
struct DXFileVersions {
    uint64_t ddraw = 0, d3drg8x = 0, dplayx = 0, dinput = 0, d3d8 = 0, mpg2splt = 0, dpnet = 0, d3d9 = 0;
};
// False when nothing implies any release.
bool DXVersionFromFiles(const DXFileVersions& files, DXVersion* version);
// A fixed file version from its four fields.
constexpr uint64_t FileVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (static_cast<uint64_t>(a) << 48) | (static_cast<uint64_t>(b) << 32) | (static_cast<uint64_t>(c) << 16) | d;
}

#ifdef _WIN32
#include <windows.h>
// Finds the installed DirectX release: the diagnostics provider first, the
// system files after. E_FAIL when neither tells.
HRESULT GetDXVersion(DXVersion* version);
// The PlayerVersion text of the installed Media Player; empty when none.
CString GetMediaPlayerVersion();
#endif
