#include "image/codecs/PixImageJPG.h"

#include "image/codecs/CodecBytes.h"

#include "image/ImageIterator.h"
#include "image/PixIOFile.h"
#include "image/codecs/JpegLib.h"
#include "image/codecs/PixExifInfo.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define VL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VL_ASAN 1
#endif
#endif
#ifdef VL_ASAN
extern "C" void __asan_handle_no_return();
#endif

namespace {

const size_t kBlockSize = 4096;

// Error exit. libjpeg calls error_exit from deep inside its own frames.
// The run-time library's longjmp unwinds those frames through the system's
// unwinder on x86_64 Windows, which has crashed there; the compiler's own
// non-local jump only restores the registers saved at the jump target, so
// it neither needs nor uses unwind data of the libjpeg frames in between.
// No frame between the target and error_exit holds a C++ object.
struct JpegErrorMgr {
    jpeg_error_mgr pub;
    void* jump[5];
    char* text;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    JpegErrorMgr* err = reinterpret_cast<JpegErrorMgr*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    strncpy(err->text, message, 255);
    err->text[255] = 0;
#ifdef VL_ASAN
    __asan_handle_no_return();
#endif
    __builtin_longjmp(err->jump, 1);
}

// Warnings (such as a premature end of file) do not stop a decode and are
// not printed.
void OutputMessage(j_common_ptr) {}

// One object per decode or encode: both a libjpeg source and destination
// manager over a CPixFile, with one block buffer.
struct JpegStreamBridge {
    jpeg_source_mgr src;
    jpeg_destination_mgr dest;
    CPixFile* file;
    JOCTET* buffer;
    bool startOfFile;

    explicit JpegStreamBridge(CPixFile* f) : file(f), startOfFile(true)
    {
        memset(&src, 0, sizeof(src));
        memset(&dest, 0, sizeof(dest));
        buffer = static_cast<JOCTET*>(malloc(kBlockSize));
        src.init_source = InitSource;
        src.fill_input_buffer = FillInputBuffer;
        src.skip_input_data = SkipInputData;
        src.resync_to_restart = jpeg_resync_to_restart;
        src.term_source = TermSource;
        dest.init_destination = InitDestination;
        dest.empty_output_buffer = EmptyOutputBuffer;
        dest.term_destination = TermDestination;
    }
    ~JpegStreamBridge() { free(buffer); }
    JpegStreamBridge(const JpegStreamBridge&) = delete;
    JpegStreamBridge& operator=(const JpegStreamBridge&) = delete;

    static JpegStreamBridge* FromSource(j_decompress_ptr cinfo)
    {
        return reinterpret_cast<JpegStreamBridge*>(reinterpret_cast<char*>(cinfo->src) -
                                                   offsetof(JpegStreamBridge, src));
    }
    static JpegStreamBridge* FromDest(j_compress_ptr cinfo)
    {
        return reinterpret_cast<JpegStreamBridge*>(reinterpret_cast<char*>(cinfo->dest) -
                                                   offsetof(JpegStreamBridge, dest));
    }

    static void InitSource(j_decompress_ptr cinfo) { FromSource(cinfo)->startOfFile = true; }

    static JpegBool FillInputBuffer(j_decompress_ptr cinfo)
    {
        JpegStreamBridge* self = FromSource(cinfo);
        size_t nbytes = self->file->Read(self->buffer, 1, kBlockSize);
        if (nbytes == 0) {
            if (self->startOfFile)
                ERREXIT(cinfo, JERR_INPUT_EMPTY);
            WARNMS(cinfo, JWRN_JPEG_EOF);
            // Hand libjpeg an end-of-image marker so it finishes the picture
            // with what it has.
            self->buffer[0] = 0xFF;
            self->buffer[1] = JPEG_EOI;
            nbytes = 2;
        }
        self->src.next_input_byte = self->buffer;
        self->src.bytes_in_buffer = nbytes;
        self->startOfFile = false;
        return TRUE;
    }

    static void SkipInputData(j_decompress_ptr cinfo, long num_bytes)
    {
        JpegStreamBridge* self = FromSource(cinfo);
        if (num_bytes <= 0)
            return;
        while (num_bytes > static_cast<long>(self->src.bytes_in_buffer)) {
            num_bytes -= static_cast<long>(self->src.bytes_in_buffer);
            FillInputBuffer(cinfo);
        }
        self->src.next_input_byte += num_bytes;
        self->src.bytes_in_buffer -= static_cast<size_t>(num_bytes);
    }

    static void TermSource(j_decompress_ptr) {}

    static void InitDestination(j_compress_ptr cinfo)
    {
        JpegStreamBridge* self = FromDest(cinfo);
        self->dest.next_output_byte = self->buffer;
        self->dest.free_in_buffer = kBlockSize;
    }

    static JpegBool EmptyOutputBuffer(j_compress_ptr cinfo)
    {
        JpegStreamBridge* self = FromDest(cinfo);
        if (self->file->Write(self->buffer, 1, kBlockSize) != kBlockSize)
            ERREXIT(cinfo, JERR_FILE_WRITE);
        self->dest.next_output_byte = self->buffer;
        self->dest.free_in_buffer = kBlockSize;
        return TRUE;
    }

    static void TermDestination(j_compress_ptr cinfo)
    {
        JpegStreamBridge* self = FromDest(cinfo);
        size_t datacount = kBlockSize - self->dest.free_in_buffer;
        if (datacount > 0 && self->file->Write(self->buffer, 1, datacount) == 0)
            ERREXIT(cinfo, JERR_FILE_WRITE);
        self->file->Flush();
        if (self->file->Error())
            ERREXIT(cinfo, JERR_FILE_WRITE);
    }
};

// A resolution from the file, truncated, kept inside what a DPI can hold.
int32_t DpiOf(double v)
{
    if (!(v > 0))
        return 0;
    return v >= 1000000.0 ? 1000000 : static_cast<int32_t>(v);
}

void SetupErrorManager(JpegErrorMgr& jerr, char* text)
{
    jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = ErrorExit;
    jerr.pub.output_message = OutputMessage;
    jerr.text = text;
}

}  // namespace

CPixImageJPG::CPixImageJPG() : CPixImage(PIXIMAGE_FORMAT_JPG)
{
    memset(&m_exifinfo, 0, sizeof(m_exifinfo));
}

CPixImageJPG::CPixImageJPG(const char* filename) : CPixImage(PIXIMAGE_FORMAT_JPG)
{
    memset(&m_exifinfo, 0, sizeof(m_exifinfo));
    Load(filename);
}

CPixImageJPG::CPixImageJPG(const CPixImageJPG& src) : CPixImage(src)
{
    m_exifinfo = src.m_exifinfo;
    // The thumbnail lies inside the source's reader, which this copy does
    // not share.
    m_exifinfo.ThumbnailPointer = nullptr;
    m_exifinfo.ThumbnailSize = 0;
    m_nSmoothing = src.m_nSmoothing;
    m_nDither = src.m_nDither;
}

CPixImageJPG& CPixImageJPG::operator=(const CPixImageJPG& src)
{
    if (this == &src)
        return *this;
    CPixImage::operator=(src);
    delete m_exif;
    m_exif = nullptr;
    m_exifinfo = src.m_exifinfo;
    m_exifinfo.ThumbnailPointer = nullptr;
    m_exifinfo.ThumbnailSize = 0;
    m_nSmoothing = src.m_nSmoothing;
    m_nDither = src.m_nDither;
    return *this;
}

CPixImageJPG::~CPixImageJPG() { delete m_exif; }

bool CPixImageJPG::Load(const char* filename)
{
    CPixIOFile file;
    if (!filename || !file.Open(filename, "rb"))
        return false;
    return Decode(&file);
}

bool CPixImageJPG::Save(const char* filename)
{
    CPixIOFile file;
    if (!filename || !file.Open(filename, "w+b"))
        return false;
    if (!Encode(&file))
        return false;
    // The last buffered bytes reach the disk only here: a full disk shows
    // at the close, and a cut-short photo must not count as saved.
    if (!file.Close()) {
        SetLastError("the file could not be written to its end");
        return false;
    }
    return true;
}

bool CPixImageJPG::DecodeExif(CPixFile* hFile)
{
    delete m_exif;
    // Each decode describes its own file: nothing of an earlier file's
    // record may survive into this one.
    memset(&m_exifinfo, 0, sizeof(m_exifinfo));
    m_exif = new CPixExifInfo(&m_exifinfo);
    int32_t pos = hFile->Tell();
    m_exif->DecodeExif(hFile, CPixExifInfo::EXIF_READ_EXIF);
    hFile->Seek(pos, SEEK_SET);
    return m_exifinfo.IsExif;
}

bool CPixImageJPG::DecodeExif(FILE* hFile)
{
    CPixIOFile file(hFile);
    return DecodeExif(&file);
}

bool CPixImageJPG::Decode(FILE* hFile)
{
    CPixIOFile file(hFile);
    return Decode(&file);
}

bool CPixImageJPG::Encode(FILE* hFile)
{
    CPixIOFile file(hFile);
    return Encode(&file);
}

bool CPixImageJPG::Decode(CPixFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    bool is_exif = DecodeExif(hFile);

    JpegStreamBridge bridge(hFile);
    if (!bridge.buffer) {
        SetLastError("CPixImage::Create can't allocate memory");
        return false;
    }
    jpeg_decompress_struct cinfo;
    JpegErrorMgr jerr;
    cinfo.err = &jerr.pub;
    SetupErrorManager(jerr, m_info.szLastError);
    if (__builtin_setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    jpeg_create_decompress(&cinfo);
    cinfo.src = &bridge.src;
    jpeg_read_header(&cinfo, TRUE);

    uint32_t opt = GetCodecOption(PIXIMAGE_FORMAT_JPG);
    bool quantize = (opt & DECODE_QUANTIZE) != 0;
    if (opt & DECODE_GRAYSCALE)
        cinfo.out_color_space = JCS_GRAYSCALE;
    if (quantize) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = GetJpegQuality();
    }
    if (opt & DECODE_DITHER)
        cinfo.dither_mode = static_cast<J_DITHER_MODE>(m_nDither);
    if (opt & DECODE_ONEPASS)
        cinfo.two_pass_quantize = FALSE;
    if (opt & DECODE_NOSMOOTH)
        cinfo.do_fancy_upsampling = FALSE;
    // 0 means "the library's default size"; handing libjpeg a zero
    // denominator would decode at the wrong size.
    if (GetJpegScale() != 0)
        cinfo.scale_denom = GetJpegScale();

#ifdef JCS_EXTENSIONS
    // Three-component pictures come out of libjpeg-turbo already in the
    // DIB's blue-green-red order, straight into the image rows.
    bool directBGR = !quantize && cinfo.num_components == 3 && cinfo.out_color_space == JCS_RGB;
    if (directBGR)
        cinfo.out_color_space = JCS_EXT_BGR;
#else
    const bool directBGR = false;
#endif

    if (GetEscape() == -1) {
        jpeg_calc_output_dimensions(&cinfo);
        m_head.biWidth = static_cast<LONG>(cinfo.output_width);
        m_head.biHeight = static_cast<LONG>(cinfo.output_height);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }

    // The frame header is a few bytes; the coded data after it must be able
    // to hold the picture it declares (libjpeg would fill a missing rest
    // with grey, a gigabyte from a file of a few hundred bytes).
    const int64_t streamLeft = StreamBytesLeft(hFile);
    const int64_t codedBytes =
        streamLeft < 0 ? -1 : streamLeft + static_cast<int64_t>(cinfo.src->bytes_in_buffer);
    if (!CheckDecodeSize(cinfo.image_width, cinfo.image_height, codedBytes, "Premature end of JPEG file")) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    jpeg_start_decompress(&cinfo);

    if (!Create(cinfo.output_width, cinfo.output_height, 8 * cinfo.output_components, PIXIMAGE_FORMAT_JPG)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    if (is_exif) {
        if (m_exifinfo.Xresolution != 0 && m_exifinfo.ResolutionUnit != 0)
            SetXDPI(DpiOf(m_exifinfo.Xresolution / m_exifinfo.ResolutionUnit));
        if (m_exifinfo.Yresolution != 0 && m_exifinfo.ResolutionUnit != 0)
            SetYDPI(DpiOf(m_exifinfo.Yresolution / m_exifinfo.ResolutionUnit));
    } else if (cinfo.saw_JFIF_marker) {
        // Files without a JFIF header carry no density at all; libjpeg's
        // placeholder of 1 is not a resolution.
        if (cinfo.density_unit == 2) {
            SetXDPI(static_cast<int32_t>(floor(cinfo.X_density * 2.54 + 0.5)));
            SetYDPI(static_cast<int32_t>(floor(cinfo.Y_density * 2.54 + 0.5)));
        } else {
            SetXDPI(cinfo.X_density);
            SetYDPI(cinfo.Y_density);
        }
    }

    if (cinfo.out_color_space == JCS_GRAYSCALE && !quantize) {
        SetGrayPalette();
    } else if (quantize) {
        // Only as many palette entries as libjpeg chose colours: the pixel
        // rows follow the shorter palette directly.
        uint32_t n = static_cast<uint32_t>(cinfo.actual_number_of_colors);
        if (n > 256)
            n = 256;
        m_head.biClrUsed = n;
        static_cast<BITMAPINFOHEADER*>(m_pDib)->biClrUsed = n;
        m_info.pImage = static_cast<BYTE*>(m_pDib) + sizeof(BITMAPINFOHEADER) + GetPaletteSize();
        if (cinfo.out_color_components == 1)
            SetPalette(n, cinfo.colormap[0]);
        else
            SetPalette(n, cinfo.colormap[0], cinfo.colormap[1], cinfo.colormap[2]);
    }

    CImageIterator iter(this);
    iter.MoveToTopRow();
    bool cmyk = cinfo.output_components == 4 && !quantize;
    JSAMPARRAY buffer = nullptr;
    if (!directBGR) {
        buffer = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                            cinfo.output_width * cinfo.output_components, 1);
    }
    uint32_t eff = GetEffWidth();
    while (cinfo.output_scanline < cinfo.output_height) {
        if (GetEscape()) {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        if (directBGR) {
            JSAMPROW row = GetBits(static_cast<uint32_t>(iter.GetRow()));
            jpeg_read_scanlines(&cinfo, &row, 1);
        } else {
            jpeg_read_scanlines(&cinfo, buffer, 1);
            if (cmyk) {
                BYTE* dst = GetBits(static_cast<uint32_t>(iter.GetRow()));
                const BYTE* src = buffer[0];
                uint32_t srcLen = cinfo.output_width * 4;
                for (uint32_t x3 = 0, x4 = 0; x3 + 2 < eff && x4 + 3 < srcLen; x3 += 3, x4 += 4) {
                    uint32_t k = src[x4 + 3];
                    dst[x3] = static_cast<BYTE>(k * src[x4 + 2] / 255);
                    dst[x3 + 1] = static_cast<BYTE>(k * src[x4 + 1] / 255);
                    dst[x3 + 2] = static_cast<BYTE>(k * src[x4] / 255);
                }
            } else {
                iter.WriteRow(buffer[0], static_cast<int>(cinfo.output_width * cinfo.output_components));
            }
        }
        iter.StepDownRow();
    }
    jpeg_finish_decompress(&cinfo);

    if (!directBGR && cinfo.num_components == 3 && !quantize && cinfo.output_components == 3) {
        for (uint32_t y = 0; y < GetHeight(); y++) {
            if (GetEscape()) {
                jpeg_destroy_decompress(&cinfo);
                return false;
            }
            RGBtoBGR(GetBits(y), static_cast<int>(3 * GetWidth()));
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool CPixImageJPG::Encode(CPixFile* hFile)
{
    if (EncodeSafeCheck(hFile))
        return false;

    // Only real 8-bit grey rows can be handed to libjpeg as one component:
    // a 1- or 4-bit image with a 0,1,... palette passes the palette test but
    // its rows are packed bits.
    bool grey = GetBpp() == 8 && IsGrayScale();
    if (GetNumColors() && !grey) {
        SetLastError("JPEG can save only RGB or GreyScale images");
        return false;
    }

    int32_t pos = hFile->Tell();

    JpegStreamBridge bridge(hFile);
    if (!bridge.buffer) {
        SetLastError("CPixImage::Create can't allocate memory");
        return false;
    }
    jpeg_compress_struct cinfo;
    JpegErrorMgr jerr;
    cinfo.err = &jerr.pub;
    SetupErrorManager(jerr, m_info.szLastError);
    if (__builtin_setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }

    jpeg_create_compress(&cinfo);
    cinfo.dest = &bridge.dest;
    cinfo.image_width = GetWidth();
    cinfo.image_height = GetHeight();
    if (grey) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else {
        cinfo.input_components = 3;
#ifdef JCS_EXTENSIONS
        // The rows go to libjpeg-turbo as they are stored, without a copy.
        cinfo.in_color_space = JCS_EXT_BGR;
#else
        cinfo.in_color_space = JCS_RGB;
#endif
    }
    jpeg_set_defaults(&cinfo);

    uint32_t opt = GetCodecOption(PIXIMAGE_FORMAT_JPG);
    if (opt & ENCODE_ARITHMETIC)
        cinfo.arith_code = TRUE;
    if (opt & ENCODE_GRAYSCALE)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (opt & ENCODE_OPTIMIZE)
        cinfo.optimize_coding = TRUE;
    if (opt & ENCODE_SMOOTHING)
        cinfo.smoothing_factor = m_nSmoothing;
    jpeg_set_quality(&cinfo, GetJpegQuality(), (opt & ENCODE_BASELINE) ? TRUE : FALSE);
    if (opt & ENCODE_PROGRESSIVE)
        jpeg_simple_progression(&cinfo);

    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(GetXDPI());
    cinfo.Y_density = static_cast<UINT16>(GetYDPI());

    jpeg_start_compress(&cinfo, TRUE);

#ifdef JCS_EXTENSIONS
    for (int32_t y = static_cast<int32_t>(GetHeight()) - 1; y >= 0; y--) {
        JSAMPROW row = GetBits(static_cast<uint32_t>(y));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
#else
    JSAMPARRAY buffer = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                   GetEffWidth() + 8, 1);
    CImageIterator iter(this);
    iter.MoveToTopRow();
    while (cinfo.next_scanline < cinfo.image_height) {
        iter.ReadRow(buffer[0], static_cast<int>(GetEffWidth()));
        if (!grey)
            RGBtoBGR(buffer[0], static_cast<int>(GetEffWidth()));
        jpeg_write_scanlines(&cinfo, buffer, 1);
        iter.StepDownRow();
    }
#endif

    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    // Carry the loaded file's EXIF segment and comment into the new file:
    // re-read what was just written and write it anew with them in front.
    if (m_exif && m_exifinfo.IsExif) {
        m_exif->DiscardAllButExif();
        hFile->Seek(pos, SEEK_SET);
        if (m_exif->DecodeExif(hFile, CPixExifInfo::EXIF_READ_IMAGE)) {
            hFile->Seek(pos, SEEK_SET);
            m_exif->EncodeExif(hFile);
        }
    }
    return true;
}
