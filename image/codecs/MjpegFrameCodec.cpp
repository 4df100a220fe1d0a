#include "image/codecs/MjpegFrameCodec.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include "image/codecs/JpegBlockTransform.h"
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

// The steps of MPEG-1's default intra matrix (natural order), for
// brightness and colour alike. Measured on video against libjpeg's tables
// at equal fidelity (PSNR over all three components, and over brightness
// alone), they take about a quarter fewer bytes: video spends its bits on
// grain in the middle frequencies, which these steps treat evenly.
const unsigned int kSteps[DCTSIZE2] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
    22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// Where a level rounds up: below a half step, so the grain's many small
// coefficients fall to zero (measured: 0.25 to 0.4 all save about a fifth
// at equal PSNR; 0.3 sits in the middle).
const float kAcRounding = 0.3f;

// The percentage of kSteps for a quality: libjpeg's mapping, times 3/2 so a
// quality keeps about the brightness fidelity libjpeg's own tables gave it
// (85 gives 45 % of the matrix).
int StepScale(int quality)
{
    return jpeg_quality_scaling(quality) * 3 / 2;
}
}  // namespace

// A frame's levels, kept between frames. The library's own coefficient
// arrays would be allocated and freed with every frame, and the memory
// they take is given back to the system each time, so every frame would
// fault in two megabytes anew (measured: more than half the time of a
// 640x480 frame).
struct CoefficientImage {
    std::vector<JCOEF> levels;
    std::vector<JBLOCKROW> rows;
};

struct CMjpegFrameCodecState {
    jpeg_compress_struct compress;
    ErrorExit compressError;
    FixedDestination destination;
    bool compressReady = false;
    JpegBlockTransform::Planes planes;
    CoefficientImage components[3];
    // The memory manager's own access to virtual arrays, for any array
    // that is not one of ours.
    JBLOCKARRAY (*accessArray)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, JpegBool) = nullptr;
    jpeg_decompress_struct decompress;
    ErrorExit decompressError;
    MemorySource source;
    bool decompressReady = false;

    ~CMjpegFrameCodecState()
    {
        if (compressReady)
            jpeg_destroy_compress(&compress);
        if (decompressReady)
            jpeg_destroy_decompress(&decompress);
    }
};

namespace {
// The library reads the levels through its memory manager's access to
// virtual arrays: the arrays handed to it are our components, answered
// from our memory.
JBLOCKARRAY AccessLevels(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION startRow, JDIMENSION rows,
                         JpegBool writable)
{
    auto* state = static_cast<CMjpegFrameCodecState*>(info->client_data);
    for (CoefficientImage& component : state->components)
        if (array == reinterpret_cast<jvirt_barray_ptr>(&component)) {
            if (startRow + rows > component.rows.size())
                ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
            return &component.rows[startRow];
        }
    return state->accessArray(info, array, startRow, rows, writable);
}
}  // namespace

CMjpegFrameCodec::CMjpegFrameCodec() : m_state(new CMjpegFrameCodecState) {}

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
    CMjpegFrameCodecState& s = *m_state;
    if (!s.compressReady) {
        s.compress.err = jpeg_std_error(&s.compressError.manager);
        s.compressError.manager.error_exit = OnJpegError;
        s.compressError.manager.emit_message = OnJpegMessage;
        jpeg_create_compress(&s.compress);
        s.destination.manager.init_destination = InitDestination;
        s.destination.manager.empty_output_buffer = EmptyOutput;
        s.destination.manager.term_destination = TermDestination;
        s.compress.dest = &s.destination.manager;
        s.compress.client_data = &s;
        s.accessArray = s.compress.mem->access_virt_barray;
        s.compress.mem->access_virt_barray = AccessLevels;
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
    s.compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s.compress);
    // Colour at full resolution, as ffmpeg codes RGB sources: halving it
    // saves bytes only by losing colour detail that full-resolution steps
    // keep for less (measured at equal PSNR over all three components).
    jpeg_component_info* components = s.compress.comp_info;
    components[0].h_samp_factor = components[0].v_samp_factor = 1;
    jpeg_add_quant_table(&s.compress, 0, kSteps, StepScale(m_quality), TRUE);
    components[1].quant_tbl_no = components[2].quant_tbl_no = 0;
    // Tables fitted to each frame: about a tenth smaller for one more pass
    // over coefficients already in memory.
    s.compress.optimize_coding = TRUE;

    // The levels the library codes from: whole blocks, which the padded
    // planes fill exactly.
    const int paddedWidth = (width + 7) / 8 * 8;
    const int paddedHeight = (height + 7) / 8 * 8;
    JpegBlockTransform::ToPlanes(bits, RowBytes(width), width, height, bottomUp, paddedWidth, paddedHeight, &s.planes);
    const size_t blockColumns = static_cast<size_t>(paddedWidth / 8);
    const size_t blockRows = static_cast<size_t>(paddedHeight / 8);
    uint16_t steps[DCTSIZE2];
    for (int k = 0; k < DCTSIZE2; ++k)
        steps[k] = s.compress.quant_tbl_ptrs[0]->quantval[k];
    JpegBlockTransform::Quantizer quantizer;
    JpegBlockTransform::MakeQuantizer(steps, kAcRounding, &quantizer);
    const size_t planeWidth = static_cast<size_t>(paddedWidth);
    jvirt_barray_ptr arrays[3];
    for (int c = 0; c < 3; ++c) {
        CoefficientImage& image = s.components[c];
        image.levels.resize(blockColumns * blockRows * DCTSIZE2);
        image.rows.resize(blockRows);
        const float* plane = (c == 0 ? s.planes.y : c == 1 ? s.planes.cb : s.planes.cr).data();
        for (size_t row = 0; row < blockRows; ++row) {
            image.rows[row] = reinterpret_cast<JBLOCKROW>(&image.levels[row * blockColumns * DCTSIZE2]);
            const float* band = plane + row * 8 * planeWidth;
            for (size_t column = 0; column < blockColumns; ++column) {
                float coefficients[DCTSIZE2];
                JpegBlockTransform::ForwardDct(band + column * 8, planeWidth, coefficients);
                JpegBlockTransform::Quantize(coefficients, quantizer, image.rows[row][column]);
            }
        }
        arrays[c] = reinterpret_cast<jvirt_barray_ptr>(&image);
    }
    jpeg_write_coefficients(&s.compress, arrays);
    jpeg_finish_compress(&s.compress);
    return capacity - s.destination.manager.free_in_buffer;
}

bool CMjpegFrameCodec::ReadSize(const uint8_t* data, size_t size, int* width, int* height)
{
    CMjpegFrameCodecState& s = *m_state;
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
    CMjpegFrameCodecState& s = *m_state;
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
