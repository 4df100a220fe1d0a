#include "image/codecs/MjpegFrameCodec.h"

#include <csetjmp>
#include <cstring>

#include "image/codecs/JpegLib.h"

namespace {
struct ErrorExit {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info)
{
    ErrorExit* exit = reinterpret_cast<ErrorExit*>(info->err);
    (*info->err->format_message)(info, exit->message);
    longjmp(exit->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}

// A destination of fixed room: running out of it is an error, not a
// reallocation, so a frame never writes past its output buffer.
struct FixedDestination {
    jpeg_destination_mgr manager;
    uint8_t* start;
    size_t capacity;
    bool overflow;
};

void InitDestination(j_compress_ptr info)
{
    FixedDestination* dest = reinterpret_cast<FixedDestination*>(info->dest);
    dest->manager.next_output_byte = dest->start;
    dest->manager.free_in_buffer = dest->capacity;
    dest->overflow = false;
}

JpegBool EmptyOutput(j_compress_ptr info)
{
    FixedDestination* dest = reinterpret_cast<FixedDestination*>(info->dest);
    dest->overflow = true;
    ERREXIT(info, JERR_BUFFER_SIZE);
    return FALSE;
}

void TermDestination(j_compress_ptr) {}

struct MemorySource {
    jpeg_source_mgr manager;
    const uint8_t* data;
    size_t size;
};

void InitSource(j_decompress_ptr) {}

JpegBool FillInput(j_decompress_ptr info)
{
    // Past the end: an end-of-image marker, so a cut picture ends with a
    // warning rather than reading beyond the buffer.
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kEnd;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    while (count > static_cast<long>(info->src->bytes_in_buffer)) {
        count -= static_cast<long>(info->src->bytes_in_buffer);
        FillInput(info);
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}
}  // namespace

struct CMjpegFrameCodec::State {
    jpeg_compress_struct compress;
    ErrorExit compressError;
    FixedDestination destination;
    bool compressReady = false;
    jpeg_decompress_struct decompress;
    ErrorExit decompressError;
    MemorySource source;
    bool decompressReady = false;

    ~State()
    {
        if (compressReady)
            jpeg_destroy_compress(&compress);
        if (decompressReady)
            jpeg_destroy_decompress(&decompress);
    }
};

CMjpegFrameCodec::CMjpegFrameCodec() : m_state(new State) {}

CMjpegFrameCodec::~CMjpegFrameCodec() = default;

size_t CMjpegFrameCodec::MaxCompressedSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Far above what baseline coding of 8-bit samples can produce, plus
    // the headers and tables.
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 3 + 2048;
}

void CMjpegFrameCodec::SetQuality(int quality)
{
    m_quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

size_t CMjpegFrameCodec::Compress(const uint8_t* bits, int width, int height, bool bottomUp, uint8_t* out,
                                  size_t capacity)
{
    if (!bits || !out || width <= 0 || height <= 0 || width > 65500 || height > 65500) {
        m_lastError = "not a frame size JPEG can carry";
        return 0;
    }
    State& s = *m_state;
    if (!s.compressReady) {
        s.compress.err = jpeg_std_error(&s.compressError.manager);
        s.compressError.manager.error_exit = OnJpegError;
        s.compressError.manager.emit_message = OnJpegMessage;
        jpeg_create_compress(&s.compress);
        s.destination.manager.init_destination = InitDestination;
        s.destination.manager.empty_output_buffer = EmptyOutput;
        s.destination.manager.term_destination = TermDestination;
        s.compress.dest = &s.destination.manager;
        s.compressReady = true;
    }
    s.destination.start = out;
    s.destination.capacity = capacity;
    if (setjmp(s.compressError.jump)) {
        m_lastError = s.compressError.message;
        jpeg_abort_compress(&s.compress);
        return 0;
    }
    s.compress.image_width = static_cast<JDIMENSION>(width);
    s.compress.image_height = static_cast<JDIMENSION>(height);
    s.compress.input_components = 3;
    s.compress.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&s.compress);
    jpeg_set_quality(&s.compress, m_quality, TRUE);
    s.compress.dct_method = JDCT_ISLOW;
    // Tables fitted to each frame: about a tenth smaller for one more pass
    // over coefficients already in memory.
    s.compress.optimize_coding = TRUE;
    jpeg_start_compress(&s.compress, TRUE);
    const size_t stride = RowBytes(width);
    while (s.compress.next_scanline < s.compress.image_height) {
        const JDIMENSION line = s.compress.next_scanline;
        const size_t row = bottomUp ? static_cast<size_t>(height) - 1 - line : line;
        JSAMPROW rows[1] = {const_cast<JSAMPROW>(bits + row * stride)};
        jpeg_write_scanlines(&s.compress, rows, 1);
    }
    jpeg_finish_compress(&s.compress);
    return capacity - s.destination.manager.free_in_buffer;
}

bool CMjpegFrameCodec::ReadSize(const uint8_t* data, size_t size, int* width, int* height)
{
    State& s = *m_state;
    if (!data || size < 4) {
        m_lastError = "no picture";
        return false;
    }
    if (!s.decompressReady) {
        s.decompress.err = jpeg_std_error(&s.decompressError.manager);
        s.decompressError.manager.error_exit = OnJpegError;
        s.decompressError.manager.emit_message = OnJpegMessage;
        jpeg_create_decompress(&s.decompress);
        s.source.manager.init_source = InitSource;
        s.source.manager.fill_input_buffer = FillInput;
        s.source.manager.skip_input_data = SkipInput;
        s.source.manager.resync_to_restart = jpeg_resync_to_restart;
        s.source.manager.term_source = TermSource;
        s.decompress.src = &s.source.manager;
        s.decompressReady = true;
    }
    // A picture read only for its size, or one that failed, is let go.
    jpeg_abort_decompress(&s.decompress);
    s.source.manager.next_input_byte = data;
    s.source.manager.bytes_in_buffer = size;
    if (setjmp(s.decompressError.jump)) {
        m_lastError = s.decompressError.message;
        jpeg_abort_decompress(&s.decompress);
        return false;
    }
    jpeg_read_header(&s.decompress, TRUE);
    *width = static_cast<int>(s.decompress.image_width);
    *height = static_cast<int>(s.decompress.image_height);
    return true;
}

bool CMjpegFrameCodec::Decompress(const uint8_t* data, size_t size, int width, int height, bool bottomUp,
                                  uint8_t* bits)
{
    int shownWidth = 0, shownHeight = 0;
    if (!bits || !ReadSize(data, size, &shownWidth, &shownHeight))
        return false;
    State& s = *m_state;
    if (shownWidth != width || shownHeight != height) {
        m_lastError = "the picture is not of the clip's size";
        jpeg_abort_decompress(&s.decompress);
        return false;
    }
    if (setjmp(s.decompressError.jump)) {
        m_lastError = s.decompressError.message;
        jpeg_abort_decompress(&s.decompress);
        return false;
    }
    s.decompress.out_color_space = JCS_EXT_BGR;
    s.decompress.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&s.decompress);
    const size_t stride = RowBytes(width);
    while (s.decompress.output_scanline < s.decompress.output_height) {
        const JDIMENSION line = s.decompress.output_scanline;
        const size_t row = bottomUp ? static_cast<size_t>(height) - 1 - line : line;
        JSAMPROW rows[1] = {bits + row * stride};
        jpeg_read_scanlines(&s.decompress, rows, 1);
    }
    jpeg_finish_decompress(&s.decompress);
    return true;
}
