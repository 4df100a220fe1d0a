// CPixImageGIF: GIF 87a/89a pictures (format id 2). Decodes one chosen frame
// of an animation composed over the frames before it (disposal, transparent
// index, interlace); writes palette images directly, 24-bit images as a
// mosaic of small palette frames, and animations with a loop extension.
// The codec option of format 2 selects the encoder: 1 plain codes, 2 runs,
// anything else LZW.
#pragma once

#include "image/PixImage.h"

#include <cstdint>
#include <cstdio>

class CPixImageGIF : public CPixImage {
public:
    struct tag_gifgce {
        BYTE flags;
        uint16_t delaytime;
        BYTE transpcolindex;
    };

    // The run-length coder's state. It keeps no string table: it follows the
    // table a decoder builds, so it knows which codes stand for runs of one
    // pixel and how wide the next code is.
    struct tag_RLE {
        int32_t rl_pixel;        // pixel of the run being gathered
        int32_t rl_basecode;     // code of the first run of two
        int64_t rl_count;        // length of the run being gathered
        int32_t rl_table_pixel;  // pixel whose runs the decoder's table holds
        int32_t rl_table_max;    // longest such run
        bool just_cleared;
        int32_t out_bits;
        int32_t out_bits_init;
        int32_t out_count;  // codes since the last clear
        int32_t out_bump;
        int32_t out_bump_init;
        int32_t out_clear;
        int32_t out_clear_init;
        int32_t max_ocodes;
        int32_t code_clear;
        int32_t code_eof;
        uint32_t obuf;
        int32_t obits;
        CPixFile* ofile;
        BYTE oblock[256];
        int32_t oblen;
    };

    CPixImageGIF();
    CPixImageGIF(const CPixImageGIF& src);
    CPixImageGIF& operator=(const CPixImageGIF& src);
    ~CPixImageGIF() override = default;

    using CPixImage::Decode;
    using CPixImage::Encode;

    bool Decode(CPixFile* fp);
    bool Decode(FILE* fp);
    bool Encode(CPixFile* fp);
    bool Encode(FILE* fp);
    // An animation of pagecount images; the first gives the header and the
    // global palette, the others a local one when bLocalColorMap is set.
    bool Encode(CPixFile* fp, CPixImage** pImages, int pagecount, bool bLocalColorMap = false);
    bool Encode(FILE* fp, CPixImage** pImages, int pagecount, bool bLocalColorMap = false);

    void SetLoops(int loops) { m_loops = loops; }
    int GetLoops() const { return m_loops; }
    void SetDisposalMethod(int dm) { m_dispmeth = dm; }
    int GetDisposalMethod() const { return m_dispmeth; }
    // At most 255 characters are kept.
    void SetComment(const char* sz_comment_in);
    void GetComment(char* sz_comment_out) const;

protected:
    struct GifSource;

    bool DecodeExtension(GifSource& src);
    int32_t CountFrames(GifSource src, int32_t width, int32_t height);
    bool SkipFrameData(GifSource& src, bool localTable, int32_t tableCount);
    int32_t DecodeFrameData(GifSource& src, bool interlaced);
    void OutLine(const BYTE* line, int32_t row);
    void GifMix(CPixImage& canvas, int32_t left, int32_t top);

    void EncodeHeader(CPixFile* fp);
    void EncodeExtension(CPixFile* fp);
    void EncodeLoopExtension(CPixFile* fp);
    void EncodeComment(CPixFile* fp);
    bool EncodeRGB(CPixFile* fp);
    void EncodeBody(CPixFile* fp, bool bLocalColorMap = false);
    int GifNextPixel();
    void Putword(int w, CPixFile* fp);
    void StartCodes(int init_bits, CPixFile* outfile);
    void compressNONE(int init_bits, CPixFile* outfile);
    void compressLZW(int init_bits, CPixFile* outfile);
    void compressRLE(int init_bits, CPixFile* outfile);
    void rle_clear(tag_RLE* rle);
    void rle_flush(tag_RLE* rle);
    void rle_output_plain(int c, tag_RLE* rle);
    void rle_flush_fromclear(int64_t count, tag_RLE* rle);
    void rle_reset_out_clear(tag_RLE* rle);
    void rle_flush_withtable(int64_t count, tag_RLE* rle);
    void rle_flush_clearorrep(int64_t count, tag_RLE* rle);
    static int64_t rle_compute_triangle_count(int64_t count, int64_t nrepcodes);
    static int64_t rle_isqrt(int64_t x);
    void rle_output(int val, tag_RLE* rle);
    void rle_output_flush(tag_RLE* rle);
    void rle_block_out(BYTE c, tag_RLE* rle);
    void rle_block_flush(tag_RLE* rle);
    void rle_write_block(tag_RLE* rle);
    void output(int code);
    void cl_hash(int32_t hsize);
    void char_out(int c);
    void flush_char();

    char m_comment[256];
    int m_loops = 0;
    int m_dispmeth = 0;
    tag_gifgce gifgce;

    // Decoder tables.
    BYTE m_stack[4096];
    BYTE m_suffix[4096];
    uint16_t m_prefix[4096];
    int32_t m_interlacePass = 0;
    int32_t m_interlaceRow = 0;
    int32_t m_interlaceStep = 8;

    // Encoder state.
    int32_t curx = 0, cury = 0;
    int32_t CountDown = 0;
    uint32_t cur_accum = 0;
    int32_t cur_bits = 0;
    int32_t a_count = 0;
    int32_t g_init_bits = 0;
    int32_t n_bits = 0;
    int32_t maxcode = 0;
    int32_t ClearCode = 0;
    int32_t EOFCode = 0;
    int32_t free_ent = 0;
    bool clear_flg = false;
    CPixFile* g_outfile = nullptr;
    int32_t htab[5003];
    uint16_t codetab[5003];
    char accum[256];
    tag_RLE m_rle;
};
