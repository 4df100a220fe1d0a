#include "image/codecs/JpegDataCheck.h"

#include "image/codecs/JpegLib.h"

#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define VL_CHECK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VL_CHECK_ASAN 1
#endif
#endif
#ifdef VL_CHECK_ASAN
extern "C" void __asan_handle_no_return();
#endif

namespace {

const size_t kCheckBlockSize = 65536;

// As the codec's decode, the error exit jumps with the compiler's own
// non-local jump (see PixImageJPG.cpp); no frame in between holds a C++
// object.
struct CheckErrorMgr {
    jpeg_error_mgr pub;
    void* jump[5];
    bool damaged;
};

[[noreturn]] void CheckErrorExit(j_common_ptr cinfo)
{
#ifdef VL_CHECK_ASAN
    __asan_handle_no_return();
#endif
    __builtin_longjmp(reinterpret_cast<CheckErrorMgr*>(cinfo->err)->jump, 1);
}

// libjpeg goes on past damaged data with a warning; these are the warnings
// that say the coded data is not what the headers promise. Others (an odd
// JFIF revision, an unusual colour transform) leave the picture whole.
void CheckEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_TOO_MUCH_DATA:
    case JWRN_BOGUS_PROGRESSION:
        reinterpret_cast<CheckErrorMgr*>(cinfo->err)->damaged = true;
        break;
    default:
        break;
    }
}

void CheckOutputMessage(j_common_ptr) {}

// A libjpeg source over a file read in large blocks.
struct CheckSource {
    jpeg_source_mgr pub;
    FILE* file;
    JOCTET* buffer;

    static CheckSource* Of(j_decompress_ptr cinfo) { return reinterpret_cast<CheckSource*>(cinfo->src); }

    static void Init(j_decompress_ptr) {}

    static JpegBool Fill(j_decompress_ptr cinfo)
    {
        CheckSource* self = Of(cinfo);
        size_t got = fread(self->buffer, 1, kCheckBlockSize, self->file);
        if (got == 0) {
            // libjpeg's own answer to a file that ends early: a warning and
            // an end-of-image marker, so that the walk ends.
            WARNMS(cinfo, JWRN_JPEG_EOF);
            self->buffer[0] = 0xFF;
            self->buffer[1] = JPEG_EOI;
            got = 2;
        }
        self->pub.next_input_byte = self->buffer;
        self->pub.bytes_in_buffer = got;
        return TRUE;
    }

    static void Skip(j_decompress_ptr cinfo, long count)
    {
        CheckSource* self = Of(cinfo);
        while (count > static_cast<long>(self->pub.bytes_in_buffer)) {
            count -= static_cast<long>(self->pub.bytes_in_buffer);
            Fill(cinfo);
        }
        if (count > 0) {
            self->pub.next_input_byte += count;
            self->pub.bytes_in_buffer -= static_cast<size_t>(count);
        }
    }

    static void Term(j_decompress_ptr) {}
};

// The walk itself; false on a fatal error or a warning of damage.
bool WalkCodedData(FILE* file, JOCTET* buffer)
{
    jpeg_decompress_struct cinfo;
    CheckErrorMgr err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = CheckErrorExit;
    err.pub.emit_message = CheckEmitMessage;
    err.pub.output_message = CheckOutputMessage;
    err.damaged = false;
    CheckSource source;
    memset(&source, 0, sizeof(source));
    source.file = file;
    source.buffer = buffer;
    source.pub.init_source = CheckSource::Init;
    source.pub.fill_input_buffer = CheckSource::Fill;
    source.pub.skip_input_data = CheckSource::Skip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = CheckSource::Term;
    if (__builtin_setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &source.pub;
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The smallest scale, and no output at all: skipping the rows still
    // reads every coded block (it has to, to find the next), but turns none
    // into pixels.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&cinfo);
    // The last row is read, not skipped: a skip to the bottom would take
    // the end of the data as given without reading it.
    if (cinfo.output_height > 1)
        jpeg_skip_scanlines(&cinfo, cinfo.output_height - 1);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * cinfo.output_components, 1);
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, row, 1);
    jpeg_finish_decompress(&cinfo);
    const bool whole = !err.damaged;
    jpeg_destroy_decompress(&cinfo);
    return whole;
}

}  // namespace

bool IsJpegDataWhole(const char* path)
{
    if (!path)
        return false;
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    JOCTET* buffer = new JOCTET[kCheckBlockSize];
    const bool whole = WalkCodedData(file, buffer);
    delete[] buffer;
    fclose(file);
    return whole;
}
