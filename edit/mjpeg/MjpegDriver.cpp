// vlmjpeg.dll: a Video for Windows codec driver for Motion-JPEG ('MJPG')
// over the program's JPEG frame coder. Installed as the system's video
// compressor "vidc.MJPG", it compresses 24-bit frames for any program that
// asks the system's compressors (DirectShow's AVI compressor among them)
// and decompresses such clips to 24-bit frames.
#include <windows.h>
#include <mmsystem.h>
#include <vfw.h>

#include <new>

#include "image/codecs/MjpegFrameCodec.h"

namespace {

const DWORD kMjpg = mmioFOURCC('M', 'J', 'P', 'G');
const DWORD kDefaultQuality = 8500;  // of ICQUALITY_HIGH (10000)

// The state of one opened driver. DRV_OPEN creates it and returns its address, the system hands
// that back as `id` with later messages, and DRV_CLOSE deletes it.
struct Instance {
    CMjpegFrameCodec codec;
    DWORD quality = kDefaultQuality;
};

// A null header is simply not a match. A negative height, which marks rows stored top-down, is
// accepted; its lower bound also keeps AbsHeight from negating a value that has no positive
// counterpart.
bool IsRgb24(const BITMAPINFOHEADER* h)
{
    return h && h->biCompression == BI_RGB && h->biBitCount == 24 && h->biPlanes == 1 && h->biWidth > 0 &&
           h->biHeight != 0 && h->biWidth <= 65500 && h->biHeight <= 65500 && h->biHeight >= -65500;
}

// Only positive heights pass, since the compressed side has no row direction; CompressGetFormat
// writes the absolute height for that reason.
bool IsMjpg(const BITMAPINFOHEADER* h)
{
    return h && h->biCompression == kMjpg && h->biWidth > 0 && h->biHeight > 0 && h->biWidth <= 65500 &&
           h->biHeight <= 65500;
}

const BITMAPINFOHEADER* Header(LPARAM p)
{
    return reinterpret_cast<const BITMAPINFOHEADER*>(p);
}

int AbsHeight(const BITMAPINFOHEADER* h)
{
    return h->biHeight < 0 ? -h->biHeight : h->biHeight;
}

// Without an output header the question is only whether the input can be compressed. With one, the
// sizes must agree regardless of row direction: 320 x -240 pairs with 320 x 240, as nothing is
// scaled.
LRESULT CompressQuery(const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out)
{
    if (!IsRgb24(in))
        return ICERR_BADFORMAT;
    if (out && (!IsMjpg(out) || out->biWidth != in->biWidth || out->biHeight != AbsHeight(in)))
        return ICERR_BADFORMAT;
    return ICERR_OK;
}

LRESULT CompressGetFormat(const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out)
{
    // A null output asks for the size of the format, so it is answered before the input is looked
    // at.
    if (!out)
        return sizeof(BITMAPINFOHEADER);
    if (!IsRgb24(in))
        return ICERR_BADFORMAT;
    ZeroMemory(out, sizeof(*out));
    out->biSize = sizeof(BITMAPINFOHEADER);
    out->biWidth = in->biWidth;
    out->biHeight = AbsHeight(in);
    out->biPlanes = 1;
    out->biBitCount = 24;
    out->biCompression = kMjpg;
    // An upper bound for one frame, the same figure that ICM_COMPRESS_GET_SIZE reports and that
    // Compress takes as its output capacity. The three must stay equal.
    out->biSizeImage = static_cast<DWORD>(CMjpegFrameCodec::MaxCompressedSize(out->biWidth, out->biHeight));
    return ICERR_OK;
}

LRESULT Compress(Instance* self, ICCOMPRESS* icc)
{
    if (!icc || CompressQuery(icc->lpbiInput, icc->lpbiOutput) != ICERR_OK || !icc->lpInput || !icc->lpOutput)
        return ICERR_BADFORMAT;
    const BITMAPINFOHEADER* in = icc->lpbiInput;
    // The default marker is the largest DWORD, so it has to be recognised before the limit below;
    // otherwise it would turn into the highest quality.
    DWORD quality = icc->dwQuality == static_cast<DWORD>(ICQUALITY_DEFAULT) ? self->quality : icc->dwQuality;
    if (quality > ICQUALITY_HIGH)
        quality = ICQUALITY_HIGH;
    // Scales the system's 0..10000 to the codec's range: 8500 becomes 85, while 50 divides to 0
    // and is raised to 1.
    self->codec.SetQuality(static_cast<int>(quality / 100 > 0 ? quality / 100 : 1));
    // The output buffer is as large as the format the caller was given.
    const size_t capacity = CMjpegFrameCodec::MaxCompressedSize(in->biWidth, AbsHeight(in));
    // A positive height means the rows run bottom-up, which the codec is told through the flag
    // after the height.
    const size_t size = self->codec.Compress(static_cast<const uint8_t*>(icc->lpInput), in->biWidth, AbsHeight(in),
                                             in->biHeight > 0, static_cast<uint8_t*>(icc->lpOutput), capacity);
    if (size == 0)
        return ICERR_ERROR;
    // Replaces the upper bound with the real length of this frame, which is how the caller learns
    // how many bytes to store.
    icc->lpbiOutput->biSizeImage = static_cast<DWORD>(size);
    // Each frame is a JPEG picture of its own and needs no earlier one, so each is a key frame.
    if (icc->lpdwFlags)
        *icc->lpdwFlags = AVIIF_KEYFRAME;
    // The AVI chunk name for compressed video of stream 0.
    if (icc->lpckid)
        *icc->lpckid = mmioFOURCC('0', '0', 'd', 'c');
    return ICERR_OK;
}

// The counterpart of CompressQuery: the output may be bottom-up or top-down, but must have the
// width and absolute height of the clip.
LRESULT DecompressQuery(const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out)
{
    if (!IsMjpg(in))
        return ICERR_BADFORMAT;
    if (out && (!IsRgb24(out) || out->biWidth != in->biWidth || AbsHeight(out) != in->biHeight))
        return ICERR_BADFORMAT;
    return ICERR_OK;
}

LRESULT DecompressGetFormat(const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out)
{
    if (!out)
        return sizeof(BITMAPINFOHEADER);
    if (!IsMjpg(in))
        return ICERR_BADFORMAT;
    ZeroMemory(out, sizeof(*out));
    out->biSize = sizeof(BITMAPINFOHEADER);
    out->biWidth = in->biWidth;
    out->biHeight = in->biHeight;
    out->biPlanes = 1;
    out->biBitCount = 24;
    out->biCompression = BI_RGB;
    // Whole rows as RowBytes counts them, not simply width * 3.
    out->biSizeImage =
        static_cast<DWORD>(CMjpegFrameCodec::RowBytes(in->biWidth) * static_cast<size_t>(in->biHeight));
    return ICERR_OK;
}

LRESULT Decompress(Instance* self, ICDECOMPRESS* icd)
{
    if (!icd || DecompressQuery(icd->lpbiInput, icd->lpbiOutput) != ICERR_OK || !icd->lpInput || !icd->lpOutput)
        return ICERR_BADFORMAT;
    const BITMAPINFOHEADER* out = icd->lpbiOutput;
    // The length of the compressed data comes from the input header's biSizeImage, so the caller
    // has to set it for the frame at hand.
    const bool ok = self->codec.Decompress(static_cast<const uint8_t*>(icd->lpInput), icd->lpbiInput->biSizeImage,
                                           out->biWidth, AbsHeight(out), out->biHeight > 0,
                                           static_cast<uint8_t*>(icd->lpOutput));
    return ok ? ICERR_OK : ICERR_ERROR;
}

LRESULT GetInfo(ICINFO* info, DWORD size)
{
    // Returning 0 tells the caller that nothing was filled in; success returns the size of the
    // structure.
    if (!info || size < sizeof(ICINFO))
        return 0;
    ZeroMemory(info, sizeof(ICINFO));
    info->dwSize = sizeof(ICINFO);
    info->fccType = ICTYPE_VIDEO;
    info->fccHandler = kMjpg;
    info->dwFlags = VIDCF_QUALITY;
    info->dwVersion = 0x00010000;
    info->dwVersionICM = ICVERSION;
    // lstrcpynW takes its limit in characters, not bytes, and always terminates, so a longer name
    // would be cut to fit.
    lstrcpynW(info->szName, L"VLMJPEG", sizeof(info->szName) / sizeof(WCHAR));
    lstrcpynW(info->szDescription, L"Vellumar Motion-JPEG", sizeof(info->szDescription) / sizeof(WCHAR));
    return sizeof(ICINFO);
}

}  // namespace

// The single entry point through which the system drives the codec. The meaning of p1 and p2
// depends on the message. Format questions, information and the default quality need no instance,
// so they are answered even when `id` is 0; compressing and decompressing do need one.
extern "C" __declspec(dllexport) LRESULT WINAPI DriverProc(DWORD_PTR id, HDRVR driver, UINT message, LPARAM p1,
                                                           LPARAM p2)
{
    Instance* self = reinterpret_cast<Instance*>(id);
    // Nothing may escape into the caller's process: a failure is an error
    // code.
    try {
        switch (message) {
        // A nonzero answer lets the system go on loading the driver.
        case DRV_LOAD:
        case DRV_FREE:
        case DRV_ENABLE:
        case DRV_DISABLE:
            return 1;
        case DRV_OPEN: {
            // The system may open a driver without open data; an instance is then made without
            // checking the type. Any type other than video is refused with 0.
            const ICOPEN* open = reinterpret_cast<const ICOPEN*>(p2);
            if (open && open->fccType != ICTYPE_VIDEO)
                return 0;
            Instance* made = new (std::nothrow) Instance;
            // A zero result alone does not say why opening failed, so the reason is also left in
            // the caller's structure.
            if (open)
                const_cast<ICOPEN*>(open)->dwError = made ? ICERR_OK : ICERR_MEMORY;
            return reinterpret_cast<LRESULT>(made);
        }
        case DRV_CLOSE:
            delete self;
            return 1;
        // Zero says there is no configuration dialog.
        case DRV_QUERYCONFIGURE:
        case DRV_CONFIGURE:
            return 0;
        case ICM_GETINFO:
            return GetInfo(reinterpret_cast<ICINFO*>(p1), static_cast<DWORD>(p2));
        case ICM_GETDEFAULTQUALITY:
            if (p1)
                *reinterpret_cast<DWORD*>(p1) = kDefaultQuality;
            return ICERR_OK;
        case ICM_GETQUALITY:
            if (p1 && self)
                *reinterpret_cast<DWORD*>(p1) = self->quality;
            return ICERR_OK;
        case ICM_SETQUALITY:
            if (self)
                self->quality = static_cast<DWORD>(p1) > ICQUALITY_HIGH ? ICQUALITY_HIGH : static_cast<DWORD>(p1);
            return ICERR_OK;
        // Zero bytes of state: there is nothing for the caller to store or restore.
        case ICM_GETSTATE:
        case ICM_SETSTATE:
            return 0;
        case ICM_COMPRESS_QUERY:
            return CompressQuery(Header(p1), Header(p2));
        case ICM_COMPRESS_GET_FORMAT:
            return CompressGetFormat(Header(p1), reinterpret_cast<BITMAPINFOHEADER*>(p2));
        case ICM_COMPRESS_GET_SIZE:
            return IsRgb24(Header(p1)) ? static_cast<LRESULT>(CMjpegFrameCodec::MaxCompressedSize(
                                             Header(p1)->biWidth, AbsHeight(Header(p1))))
                                       : 0;
        // Beginning only checks the formats and prepares nothing, which is why the end messages
        // have nothing to release. Compress and Decompress check the formats again for each frame.
        case ICM_COMPRESS_BEGIN:
            return CompressQuery(Header(p1), Header(p2));
        case ICM_COMPRESS_END:
        case ICM_DECOMPRESS_END:
            return ICERR_OK;
        case ICM_COMPRESS:
            return self ? Compress(self, reinterpret_cast<ICCOMPRESS*>(p1)) : ICERR_BADHANDLE;
        case ICM_DECOMPRESS_QUERY:
            return DecompressQuery(Header(p1), Header(p2));
        case ICM_DECOMPRESS_GET_FORMAT:
            return DecompressGetFormat(Header(p1), reinterpret_cast<BITMAPINFOHEADER*>(p2));
        case ICM_DECOMPRESS_BEGIN:
            return DecompressQuery(Header(p1), Header(p2));
        case ICM_DECOMPRESS:
            return self ? Decompress(self, reinterpret_cast<ICDECOMPRESS*>(p1)) : ICERR_BADHANDLE;
        default:
            // Codec messages not handled above are reported as unsupported; ordinary driver
            // messages get the system's default handling.
            if (message >= ICM_USER)
                return ICERR_UNSUPPORTED;
            return DefDriverProc(id, driver, message, p1, p2);
        }
    } catch (...) {
        return ICERR_INTERNAL;
    }
}
