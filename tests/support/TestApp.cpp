/*
 * Prepares one application object before the tests run, pumps messages through it and swaps the
 * message box handler for a recording one while a scoped object lives. The rest saves a window's
 * screen pixels as a PNG without an image library. The pixel rows go into stored deflate blocks
 * between a zlib header and a checksum, and that stream goes into a chunk with its own CRC.
 */
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "tests/support/TestAppIds.h"
#include "tests/support/TestWindows.h"

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_CMD_APP, &CTestApp::OnAppCommand)
END_MESSAGE_MAP()

namespace {

CTestApp theApp;

// Fills in the instance and names before any test runs, as the entry does.
class FrameworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_HIDE);
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        // No test may ever wait for a person: an unexpected box fails.
        AfxSetMessageBoxHandler([](HWND, const char* text, const char*, UINT) {
            // The failure does not stop the test, so the code that opened the box still needs an
            // answer: it gets Cancel and carries on.
            ADD_FAILURE() << "unexpected message box: " << text;
            return IDCANCEL;
        });
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

}  // namespace

CTestApp& TestApp() { return theApp; }

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    MSG msg;
    while (!done()) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!theApp.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

void PumpPending()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!theApp.PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

ScopedMessageBoxAnswer::ScopedMessageBoxAnswer(int answer)
{
    // The handler holds a pointer to this object, which must therefore outlive its use. Nested
    // scopes must end in reverse order, since each puts back the handler it found.
    previous = AfxSetMessageBoxHandler([this, answer](HWND, const char* text, const char* caption, UINT) {
        texts.push_back(text);
        captions.push_back(caption);
        return answer;
    });
}

ScopedMessageBoxAnswer::~ScopedMessageBoxAnswer() { AfxSetMessageBoxHandler(previous); }

namespace {

// CRC-32 bit by bit: 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so
// the polynomial is applied without a branch. The inversions at both ends let an earlier result be
// passed as crc to continue it.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone while the CRC covers type and data, hence the joined body. The
// type must have four characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutBE32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, Crc32(body.data(), body.size()));
}

}  // namespace

bool SaveWindowImage(HWND hWnd, const char* name)
{
    RECT r;
    if (!::GetWindowRect(hWnd, &r))
        return false;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return false;
    const std::vector<DWORD> pixels = ScreenPixels(r);
    if (pixels.empty())
        return false;
    // Rows of RGB behind a filter byte, in stored (uncompressed) deflate blocks.
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const DWORD p = pixels[static_cast<size_t>(y) * w + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block's length has 16 bits, so 70000 raw bytes make a block of 65535 with final
    // flag 0 and one of 4465 with flag 1.
    for (size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z.push_back(pos + n >= raw.size() ? 1 : 0);
        // The length goes low byte first, then its complement: 4465 is 0x1171 and gives 71 11 8E
        // EE.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        if (n == 0)
            break;
    }
    // Adler-32 covers the raw rows, not the block headers, and is stored high byte first, unlike
    // the block lengths.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBE32(header, static_cast<uint32_t>(w));
    PutBE32(header, static_cast<uint32_t>(h));
    // Eight bits per channel, colour type 2 (RGB without alpha), then the standard compression and
    // filter methods and no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    // The name goes into the tree's build folder, found from the test's own path.
    char module[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string folder(module);
    // The last match counts, so a parent folder that is also called build does no harm.
    const size_t at = folder.rfind("\\build\\");
    if (at == std::string::npos)
        return false;
    const std::string file = folder.substr(0, at) + "\\build\\" + name;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // The file is closed even after a short write, and a failed close counts too, because buffered
    // bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}
