/*
 * Turns versions that the caller has already found into decisions: each verdict returns the key of
 * a refusal message, or nullptr to let the start go on. A DirectX release is either known directly
 * or worked out from file versions by DXVersionFromFiles, and then goes to DirectXVerdict. The
 * Media Player text is judged separately, field by field. No state is kept between calls, so the
 * functions can be called in any order.
 */
#include "app/Prerequisites.h"

#include <cstdlib>

uint32_t PackDXVersion(const DXVersion& version)
{
    uint32_t packed = ((version.major * 256) + version.minor) * 256;
    // A blank or an upper-case letter adds nothing here, so "9.0C" would pack like plain 9.0.
    if (version.letter >= 'a' && version.letter <= 'z')
        packed += static_cast<uint32_t>(version.letter - 'a' + 1);
    return packed;
}

CString FormatDXVersion(const DXVersion& version)
{
    CString text;
    if (version.letter == ' ' || version.letter == '\0')
        text.Format("%u.%u", version.major, version.minor);
    else
        text.Format("%u.%u%c", version.major, version.minor, version.letter);
    return text;
}

const char* DirectXVerdict(bool found, const DXVersion& version)
{
    if (!found)
        return "DX_EXCEPTION_MSG";
    // Zero needs major and minor both 0 and no letter from a to z. This test must precede the age
    // test, which would report such a version as merely too old.
    if (PackDXVersion(version) == 0)
        return "DX_NODX_MSG";
    // A blank sorts below 'c', so 9.0 and 9.0b are refused while 9.0c, 9.1 and 10.0 pass.
    if (version.major < 9 || (version.major == 9 && version.minor == 0 && version.letter < 'c'))
        return "DX_ERROR_MSG";
    return nullptr;
}

const char* MediaPlayerVerdict(const char* playerVersion)
{
    if (!playerVersion || !*playerVersion)
        return "NOMEDIA_ERROR_MSG";
    static const unsigned long kRequired[4] = {9, 0, 0, 2980};
    const char* cursor = playerVersion;
    for (int field = 0; field < 4; ++field) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(cursor, &end, 10);
        // The first field that differs decides: "10,0" passes at once because 10 > 9, and
        // "9,0,0,2979" fails on the last field.
        if (value != kRequired[field])
            return value > kRequired[field] ? nullptr : "MEDIAPLAY_ERROR_MSG";
        // At the end of the text strtoul converts nothing and leaves end at cursor, so a short "9"
        // reads as 9, 0, 0, 0 and is refused.
        cursor = end;
        if (*cursor == ',' || *cursor == '.')
            ++cursor;
    }
    return nullptr;
}

namespace {
struct FileStep {
    uint64_t DXFileVersions::*file;
    uint64_t atLeast;  // 0: the file being there is enough
    DXVersion release;
};
}  // namespace

bool DXVersionFromFiles(const DXFileVersions& files, DXVersion* version)
{
    // The published file versions of each DirectX release, oldest first; the
    // last one that holds is the installed release.
    static const FileStep kSteps[] = {
        {&DXFileVersions::ddraw, FileVersion(4, 2, 0, 95), {1, 0, ' '}},
        {&DXFileVersions::ddraw, FileVersion(4, 3, 0, 1096), {2, 0, ' '}},
        {&DXFileVersions::ddraw, FileVersion(4, 4, 0, 68), {3, 0, ' '}},
        {&DXFileVersions::ddraw, FileVersion(4, 4, 0, 70), {3, 0, 'a'}},
        {&DXFileVersions::ddraw, FileVersion(4, 5, 0, 155), {5, 0, ' '}},
        {&DXFileVersions::d3drg8x, 0, {5, 0, ' '}},
        {&DXFileVersions::ddraw, FileVersion(4, 5, 1, 1998), {5, 2, ' '}},
        {&DXFileVersions::ddraw, FileVersion(4, 6, 0, 318), {6, 0, ' '}},
        {&DXFileVersions::ddraw, FileVersion(4, 6, 2, 436), {6, 1, ' '}},
        {&DXFileVersions::dplayx, FileVersion(4, 6, 3, 518), {6, 1, 'a'}},
        {&DXFileVersions::ddraw, FileVersion(4, 7, 0, 700), {7, 0, ' '}},
        {&DXFileVersions::dinput, FileVersion(4, 7, 0, 716), {7, 0, 'a'}},
        {&DXFileVersions::d3d8, 0, {8, 0, ' '}},
        {&DXFileVersions::ddraw, FileVersion(4, 8, 1, 881), {8, 1, ' '}},
        {&DXFileVersions::ddraw, FileVersion(4, 8, 1, 901), {8, 1, 'a'}},
        {&DXFileVersions::mpg2splt, FileVersion(6, 3, 1, 68), {8, 1, 'b'}},
        {&DXFileVersions::dpnet, FileVersion(4, 9, 0, 134), {8, 2, ' '}},
        {&DXFileVersions::d3d9, 0, {9, 0, ' '}},
        {&DXFileVersions::d3d9, FileVersion(4, 9, 0, 901), {9, 0, 'a'}},
        {&DXFileVersions::d3d9, FileVersion(4, 9, 0, 902), {9, 0, 'b'}},
        {&DXFileVersions::d3d9, FileVersion(4, 9, 0, 904), {9, 0, 'c'}},
    };
    bool found = false;
    for (const FileStep& step : kSteps) {
        const uint64_t have = files.*step.file;
        // The zero test keeps a missing file from meeting a step whose atLeast is 0.
        if (have != 0 && have >= step.atLeast) {
            *version = step.release;
            found = true;
        }
    }
    return found;
}
