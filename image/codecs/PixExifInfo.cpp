/*
 * Reads the header sections of a JPEG into memory, decodes the camera data in them into a
 * tag_ExifInfo, and can write the sections back out as a JPEG. DecodeExif fills the Sections array
 * and hands EXIF, comment and frame sections to their decoders; process_EXIF settles the byte
 * order and ProcessExifDir then walks the TIFF directories recursively. Sections owns the buffers,
 * and the thumbnail pointer in the result points into one of them. EncodeExif works only after a
 * DecodeExif that was asked for the image data too, because it needs the scan section and what
 * follows it.
 */
#include "image/codecs/PixExifInfo.h"

#include "image/PixFile.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace {

// TIFF sizes of the twelve EXIF formats, index = format code.
const int kBytesPerFormat[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
// The highest format code accepted. The table above has thirteen entries because code 0 is a
// placeholder, so a code must be checked against 1..NUM_FORMATS before it is used as an index.
const int NUM_FORMATS = 12;

// The codes double as indexes into kBytesPerFormat, so the two must stay in step.
enum {
    FMT_BYTE = 1, FMT_STRING = 2, FMT_USHORT = 3, FMT_ULONG = 4, FMT_URATIONAL = 5, FMT_SBYTE = 6,
    FMT_UNDEFINED = 7, FMT_SSHORT = 8, FMT_SLONG = 9, FMT_SRATIONAL = 10, FMT_SINGLE = 11, FMT_DOUBLE = 12
};

enum {
    TAG_MAKE = 0x010F, TAG_MODEL = 0x0110, TAG_ORIENTATION = 0x0112, TAG_XRESOLUTION = 0x011A,
    TAG_YRESOLUTION = 0x011B, TAG_RESOLUTIONUNIT = 0x0128, TAG_THUMBNAIL_OFFSET = 0x0201,
    TAG_THUMBNAIL_LENGTH = 0x0202, TAG_EXPOSURETIME = 0x829A, TAG_FNUMBER = 0x829D,
    TAG_EXPOSURE_PROGRAM = 0x8822, TAG_ISO_EQUIVALENT = 0x8827, TAG_EXIF_OFFSET = 0x8769,
    TAG_EXIF_VERSION = 0x9000, TAG_DATETIME_ORIGINAL = 0x9003, TAG_COMPRESSION_LEVEL = 0x9102,
    TAG_SHUTTERSPEED = 0x9201, TAG_APERTURE = 0x9202, TAG_BRIGHTNESS = 0x9203, TAG_EXPOSURE_BIAS = 0x9204,
    TAG_MAXAPERTURE = 0x9205, TAG_SUBJECT_DISTANCE = 0x9206, TAG_METERING_MODE = 0x9207,
    TAG_WHITEBALANCE = 0x9208, TAG_FLASH = 0x9209, TAG_FOCALLENGTH = 0x920A, TAG_USERCOMMENT = 0x9286,
    TAG_EXIF_IMAGEWIDTH = 0xA002, TAG_EXIF_IMAGELENGTH = 0xA003, TAG_INTEROP_OFFSET = 0xA005,
    TAG_FOCALPLANEXRES = 0xA20E, TAG_FOCALPLANEYRES = 0xA20F, TAG_FOCALPLANEUNITS = 0xA210
};

// Unit codes of the resolution tags as factors to inches; other codes
// leave the factor as it was.
void ApplyUnit(int unit, float& factor)
{
    switch (unit) {
    case 1: factor = 1.0f; break;
    case 2: factor = 1.0f; break;
    case 3: factor = 0.3937008f; break;
    case 4: factor = 0.03937008f; break;
    case 5: factor = 0.00003937008f; break;
    default: break;
    }
}

// Copies at most `max` characters of a possibly unterminated value.
void CopyText(char* dst, size_t max, const BYTE* src, uint64_t available)
{
    // The terminator goes at dst[n] with n at most `max`, so the destination needs room for max +
    // 1 bytes.
    size_t n = 0;
    while (n < max && n < available && src[n])
        n++;
    memcpy(dst, src, n);
    dst[n] = 0;
}

// Numbers from a file can be anything: convert without overflowing.
int32_t ToInt32(double v)
{
    // Converting a double that does not fit to an integer is undefined in C++, so the limits are
    // tested first. The negated comparison also catches NaN, which fails every ordering test and
    // becomes 0.
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

uint32_t ToUInt32(double v)
{
    // Zero, negative numbers and NaN all fail v > 0 and give 0.
    if (!(v > 0))
        return 0;
    if (v >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

}  // namespace

// A structure passed in stays the caller's: it is neither cleared here nor freed by the
// destructor. Its old values matter, since the aperture and shutter tags only fill fields that are
// still 0. Without one, a zeroed structure is allocated and freeinfo marks it for deletion.
CPixImageJPG::CPixExifInfo::CPixExifInfo(tag_ExifInfo* info)
{
    if (info) {
        m_exifinfo = info;
        freeinfo = false;
    } else {
        m_exifinfo = new tag_ExifInfo;
        memset(m_exifinfo, 0, sizeof(tag_ExifInfo));
        freeinfo = true;
    }
    m_szLastError[0] = 0;
    ExifImageWidth = 0;
    MotorolaOrder = 0;
    SectionsRead = 0;
    // Null pointers in the unused slots let the destructor free the whole array without asking how
    // many sections were read.
    memset(Sections, 0, sizeof(Sections));
    m_nVisited = 0;
}

CPixImageJPG::CPixExifInfo::~CPixExifInfo()
{
    // Every slot is visited, not just the first SectionsRead; freeing a null pointer does nothing.
    // ThumbnailPointer in a caller's structure points into these buffers and must not be used
    // after this.
    for (int i = 0; i < MAX_SECTIONS; i++)
        free(Sections[i].Data);
    if (freeinfo)
        delete m_exifinfo;
}

void CPixImageJPG::CPixExifInfo::SetError(const char* text)
{
    // strncpy writes no terminator when the text fills the room, so the last byte is set by hand.
    strncpy(m_szLastError, text, sizeof(m_szLastError) - 1);
    m_szLastError[sizeof(m_szLastError) - 1] = 0;
}

// Needs at least one section. The slot is nulled as well as freed, or the destructor would free
// the same block again; any local copy of the pointer is dead after the call.
void CPixImageJPG::CPixExifInfo::DropLastSection()
{
    SectionsRead--;
    free(Sections[SectionsRead].Data);
    Sections[SectionsRead].Data = nullptr;
    Sections[SectionsRead].Size = 0;
    Sections[SectionsRead].Type = 0;
}

// Reads marker, length and body in turn until the scan header. Success is returned only there,
// because the coded data behind it has no length to step over. SectionsRead is not reset, so
// sections already held stay in front and new ones are appended.
bool CPixImageJPG::CPixExifInfo::DecodeExif(CPixFile* hFile, int nReadMode)
{
    if (!hFile)
        return false;
    int a = hFile->GetC();
    int b = hFile->GetC();
    if (a != 0xFF || b != 0xD8)
        return false;

    bool haveComment = false;
    for (;;) {
        // Tested before anything is read, so the store further down always has a free slot.
        if (SectionsRead >= MAX_SECTIONS) {
            SetError("Too many sections in jpg file");
            return false;
        }

        // A marker may be preceded by fill bytes of 0xFF. Up to six are skipped; a seventh in a
        // row, or the end of the file, ends the reading.
        int marker = 0;
        for (a = 0; a < 7; a++) {
            marker = hFile->GetC();
            if (marker != 0xFF)
                break;
        }
        if (marker == 0xFF || marker < 0)
            return false;

        int lh = hFile->GetC();
        int ll = hFile->GetC();
        if (lh < 0 || ll < 0) {
            SetError("Premature end of file?");
            return false;
        }
        // The length is big-endian and counts its own two bytes: 0x00 0x10 gives 16, of which 14
        // are still to be read. Anything below 2 would make itemlen - 2 wrap round.
        uint32_t itemlen = (static_cast<uint32_t>(lh) << 8) | static_cast<uint32_t>(ll);
        if (itemlen < 2) {
            SetError("invalid marker");
            return false;
        }

        BYTE* Data = static_cast<BYTE*>(malloc(itemlen));
        if (!Data) {
            SetError("Could not allocate memory");
            return false;
        }
        // The length bytes are kept at the front of the buffer, so EncodeExif can write a section
        // back as marker plus Data. The decoders therefore find the body at offset 2.
        Data[0] = static_cast<BYTE>(lh);
        Data[1] = static_cast<BYTE>(ll);
        if (hFile->Read(Data + 2, 1, itemlen - 2) != itemlen - 2) {
            free(Data);
            SetError("Premature end of file?");
            return false;
        }
        // From here the array owns the buffer, so the returns below need not free it.
        Sections[SectionsRead].Data = Data;
        Sections[SectionsRead].Size = itemlen;
        Sections[SectionsRead].Type = marker;
        SectionsRead++;

        switch (marker) {
        case M_SOS:
            if (nReadMode & EXIF_READ_IMAGE) {
                // The image data takes a slot of its own, and the scan header may just have used
                // the last one.
                if (SectionsRead >= MAX_SECTIONS) {
                    SetError("Too many sections in jpg file");
                    return false;
                }
                // The size of the rest is found by going to the end and back; the position must be
                // restored before the read.
                int32_t cp = hFile->Tell();
                hFile->Seek(0, SEEK_END);
                int32_t ep = hFile->Tell();
                hFile->Seek(cp, SEEK_SET);
                if (cp < 0 || ep < cp) {
                    SetError("could not read the rest of the image");
                    return false;
                }
                uint32_t size = static_cast<uint32_t>(ep - cp);
                // malloc(0) may return null, which would be taken for a lack of memory, so at
                // least one byte is asked for.
                BYTE* rest = static_cast<BYTE*>(malloc(size ? size : 1));
                if (!rest) {
                    SetError("could not allocate data for entire image");
                    return false;
                }
                if (hFile->Read(rest, 1, size) != size) {
                    free(rest);
                    SetError("could not read the rest of the image");
                    return false;
                }
                // The coded data has no marker or length of its own. M_PSEUDO labels it, and it is
                // always the last section, which FindSection and EncodeExif rely on.
                Sections[SectionsRead].Data = rest;
                Sections[SectionsRead].Size = size;
                Sections[SectionsRead].Type = M_PSEUDO;
                SectionsRead++;
            }
            return true;

        case M_EOI:
            return false;

        case M_COM:
            // Only the first comment of this read is decoded and kept; later ones are dropped, as
            // are all of them when EXIF was not asked for.
            if ((nReadMode & EXIF_READ_EXIF) && !haveComment) {
                process_COM(Data, itemlen);
                haveComment = true;
            } else {
                DropLastSection();
            }
            break;

        case M_JFIF:
            DropLastSection();
            break;

        case M_EXIF:
            // Other data can travel under the same marker, so the name is compared as well. Six
            // bytes are the two of the length and the four of "Exif". A section with the right
            // name stays even if decoding it fails.
            if ((nReadMode & EXIF_READ_EXIF) && itemlen >= 6 && memcmp(Data + 2, "Exif", 4) == 0) {
                m_exifinfo->IsExif = process_EXIF(Data + 2, itemlen - 2);
            } else {
                DropLastSection();
            }
            break;

        // The frame headers. 0xC4, 0xC8 and 0xCC lie in the same range but are not frame headers,
        // so they go to the default case.
        case 0xC0: case 0xC1: case 0xC2: case 0xC3:
        case 0xC5: case 0xC6: case 0xC7:
        case 0xC9: case 0xCA: case 0xCB:
        case 0xCD: case 0xCE: case 0xCF:
            process_SOFn(Data, itemlen, marker);
            break;

        // Sections not decoded here, such as tables, stay in the array so that EncodeExif can
        // write them back.
        default:
            break;
        }
    }
}

// CharBuf starts at the "Exif" name, with the TIFF header six bytes on. The byte order must be set
// before the first Get16u or Get32u, since both depend on it. The buffer must outlive the result,
// which may point at a thumbnail inside it.
bool CPixImageJPG::CPixExifInfo::process_EXIF(const BYTE* CharBuf, uint32_t length)
{
    m_exifinfo->FlashUsed = 0;
    m_exifinfo->Comments[0] = 0;
    ExifImageWidth = 0;
    // The list of visited directories is shared by both walks below, so it is cleared once per
    // EXIF block and not per walk.
    m_nVisited = 0;

    static const BYTE ExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    // The EXIF header, the TIFF header and its first offset must all fit.
    if (length < 6 + 8 || memcmp(CharBuf, ExifHeader, 6) != 0) {
        SetError("Incorrect Exif header");
        return false;
    }
    if (memcmp(CharBuf + 6, "II", 2) == 0) {
        MotorolaOrder = 0;
    } else if (memcmp(CharBuf + 6, "MM", 2) == 0) {
        MotorolaOrder = 1;
    } else {
        SetError("Invalid Exif alignment marker.");
        return false;
    }
    if (Get16u(CharBuf + 8) != 0x2A) {
        SetError("Invalid Exif start (1)");
        return false;
    }
    uint32_t FirstOffset = Get32u(CharBuf + 10);
    // TIFF offsets count from the byte order mark, so base and ExifLength both leave out the
    // six-byte name.
    const BYTE* base = CharBuf + 6;
    uint32_t ExifLength = length - 6;

    // Offset 8 is the first byte after the TIFF header and the usual place of the first directory.
    // It is walked first; a header that gives 8 needs no second walk, and a larger offset is
    // followed below.
    if (!ProcessExifDir(8, base, ExifLength, 0, true))
        return false;
    if (FirstOffset > 8) {
        if (FirstOffset >= ExifLength) {
            SetError("Illegal subdirectory link");
            return false;
        }
        if (!ProcessExifDir(FirstOffset, base, ExifLength, 0, true))
            return false;
    }

    // Pixels divided by pixels per unit, times the unit in inches, gives the width in inches: 4000
    // pixels at 2000 per centimetre are 4000 * 0.3937008 / 2000, about 0.79. The test avoids
    // dividing by zero when the resolution tag is absent.
    if (m_exifinfo->FocalplaneXRes != 0)
        m_exifinfo->CCDWidth = static_cast<float>(ExifImageWidth * m_exifinfo->FocalplaneUnits /
                                                  m_exifinfo->FocalplaneXRes);
    return true;
}

// Decodes one directory, then follows its links to others. An entry is twelve bytes: tag (2),
// format (2), item count (4), and the value itself or its offset (4). On false, fields decoded
// before the bad entry keep their values. ofPhoto passes down to subdirectories, but is false for
// the next directory in the chain.
bool CPixImageJPG::CPixExifInfo::ProcessExifDir(uint32_t DirOffset, const BYTE* OffsetBase, uint32_t ExifLength,
                                               int depth, bool ofPhoto)
{
    // A directory that links to itself or an ancestor ends the walk here.
    if (depth > MAX_DIR_DEPTH)
        return false;
    for (int i = 0; i < m_nVisited; i++) {
        if (m_visited[i] == DirOffset)
            return false;
    }
    // Depth alone does not bound the work, as each directory can link to several others; this caps
    // the total and keeps the index within m_visited.
    if (m_nVisited >= MAX_DIRS)
        return false;
    m_visited[m_nVisited++] = DirOffset;

    // The sum is done in 64 bits, as an offset close to the 32-bit limit would wrap and pass the
    // test.
    if (static_cast<uint64_t>(DirOffset) + 2 > ExifLength) {
        SetError("Illegally sized directory");
        return false;
    }
    const BYTE* DirStart = OffsetBase + DirOffset;
    uint32_t NumDirEntries = static_cast<uint32_t>(Get16u(DirStart));
    // A directory at 8 with two entries ends at 8 + 2 + 24 = 34. With this checked once, the loop
    // can read each entry without further tests.
    uint64_t dirEnd = static_cast<uint64_t>(DirOffset) + 2 + 12ull * NumDirEntries;
    if (dirEnd > ExifLength) {
        SetError("Illegally sized directory");
        return false;
    }

    uint32_t ThumbnailOffset = 0;
    uint32_t ThumbnailSize = 0;

    for (uint32_t de = 0; de < NumDirEntries; de++) {
        const BYTE* DirEntry = DirStart + 2 + 12 * de;
        int Tag = Get16u(DirEntry);
        int Format = Get16u(DirEntry + 2);
        uint32_t Components = Get32u(DirEntry + 4);

        if (Format < 1 || Format > NUM_FORMATS) {
            SetError("Illegal format code in EXIF dir");
            return false;
        }
        // The count comes from the file and can be near 2^32, so the product needs 64 bits.
        uint64_t ByteCount = static_cast<uint64_t>(Components) * kBytesPerFormat[Format];

        const BYTE* ValuePtr;
        // Values of up to four bytes sit in the entry itself. One USHORT takes 2 and is read in
        // place; one URATIONAL takes 8, so the field holds an offset, checked against the block
        // together with the size.
        if (ByteCount > 4) {
            uint32_t OffsetVal = Get32u(DirEntry + 8);
            if (static_cast<uint64_t>(OffsetVal) + ByteCount > ExifLength) {
                SetError("Illegal pointer offset value in EXIF.");
                return false;
            }
            ValuePtr = OffsetBase + OffsetVal;
        } else {
            ValuePtr = DirEntry + 8;
        }
        // A value needs at least one whole item to be converted.
        bool hasNumber = ByteCount >= static_cast<uint64_t>(kBytesPerFormat[Format]) && Components > 0;
        // Every entry is converted, text included, and each case takes what it needs. An entry
        // with no items gives 0.
        double number = hasNumber ? ConvertAnyFormat(ValuePtr, Format) : 0.0;

        switch (Tag) {
        case TAG_MAKE:
            CopyText(m_exifinfo->CameraMake, 31, ValuePtr, ByteCount);
            break;
        case TAG_MODEL:
            CopyText(m_exifinfo->CameraModel, 39, ValuePtr, ByteCount);
            break;
        case TAG_EXIF_VERSION:
            CopyText(m_exifinfo->Version, 4, ValuePtr, ByteCount);
            break;
        case TAG_DATETIME_ORIGINAL:
            CopyText(m_exifinfo->DateTime, 19, ValuePtr, ByteCount);
            break;
        case TAG_USERCOMMENT: {
            char text[200];
            size_t n = static_cast<size_t>(ByteCount < 199 ? ByteCount : 199);
            memcpy(text, ValuePtr, n);
            text[n] = 0;
            // Trailing blanks are padding, not part of the comment.
            uint64_t len = ByteCount;
            // Blanks are counted back from the end of the whole value, not from the 199 bytes
            // copied, so n shrinks only when the padding reaches into the copied part.
            while (len > 0 && ValuePtr[len - 1] == ' ')
                len--;
            if (len < n)
                n = static_cast<size_t>(len);
            text[n] = 0;
            size_t start = 0;
            // The text may start with a character code name padded to eight bytes. For "ASCII",
            // three zero bytes and "Hello", the scan from index 5 stops at 8 and "Hello" is
            // copied. If indexes 5 to 9 hold only padding, start stays at n and the comment is
            // empty.
            if (n >= 5 && memcmp(text, "ASCII", 5) == 0) {
                start = n;
                for (size_t a = 5; a < 10 && a < n; a++) {
                    if (text[a] != 0 && text[a] != ' ') {
                        start = a;
                        break;
                    }
                }
            }
            CopyText(m_exifinfo->Comments, 199, reinterpret_cast<const BYTE*>(text) + start, n - start);
            break;
        }
        case TAG_FNUMBER:
            m_exifinfo->ApertureFNumber = static_cast<float>(number);
            break;
        case TAG_APERTURE:
        case TAG_MAXAPERTURE:
            // These tags hold a base-2 logarithm: the f-number is 2^(number / 2), so 4 gives f/4
            // and 5 about f/5.7. They only fill a gap, while TAG_FNUMBER assigns regardless, so
            // the direct value wins in either order.
            if (m_exifinfo->ApertureFNumber == 0)
                m_exifinfo->ApertureFNumber = static_cast<float>(exp(number * log(2.0) * 0.5));
            break;
        case TAG_BRIGHTNESS:
            m_exifinfo->Brightness = static_cast<float>(number);
            break;
        case TAG_FOCALLENGTH:
            m_exifinfo->FocalLength = static_cast<float>(number);
            break;
        case TAG_SUBJECT_DISTANCE:
            m_exifinfo->Distance = static_cast<float>(number);
            break;
        case TAG_EXPOSURETIME:
            m_exifinfo->ExposureTime = static_cast<float>(number);
            break;
        case TAG_SHUTTERSPEED:
            // The exposure time is 1 / 2^number seconds, so 7 gives 1/128. As with the aperture, a
            // directly stated time takes precedence.
            if (m_exifinfo->ExposureTime == 0)
                m_exifinfo->ExposureTime = static_cast<float>(1 / exp(number * log(2.0)));
            break;
        case TAG_FLASH:
            // Set when any of the lowest three bits is: 9 gives 1, while 16 gives 0.
            m_exifinfo->FlashUsed = (static_cast<int64_t>(ToInt32(number)) & 7) ? 1 : 0;
            break;
        case TAG_ORIENTATION:
            // The thumbnail's directory may carry an orientation of its own
            // (often plain 1 for a thumbnail already turned): only the
            // photo's directory turns the photo.
            if (!ofPhoto)
                break;
            m_exifinfo->Orientation = ToInt32(number);
            // A value outside 1..8 is stored as 0 and the walk goes on; it does not fail the
            // directory.
            if (m_exifinfo->Orientation < 1 || m_exifinfo->Orientation > 8) {
                SetError("Undefined rotation value");
                m_exifinfo->Orientation = 0;
            }
            break;
        case TAG_EXIF_IMAGELENGTH:
        case TAG_EXIF_IMAGEWIDTH: {
            int a = ToInt32(number);
            // Both dimensions come here and the larger is kept, so a 3000 x 4000 picture gives
            // 4000 whichever tag is first.
            if (ExifImageWidth < a)
                ExifImageWidth = a;
            break;
        }
        case TAG_FOCALPLANEXRES:
            m_exifinfo->FocalplaneXRes = static_cast<float>(number);
            break;
        case TAG_FOCALPLANEYRES:
            m_exifinfo->FocalplaneYRes = static_cast<float>(number);
            break;
        case TAG_RESOLUTIONUNIT:
            // Like the orientation, the resolution is the photo's, not the
            // thumbnail's (whose directory usually says 72 dpi).
            if (ofPhoto)
                ApplyUnit(ToInt32(number), m_exifinfo->ResolutionUnit);
            break;
        case TAG_FOCALPLANEUNITS:
            ApplyUnit(ToInt32(number), m_exifinfo->FocalplaneUnits);
            break;
        case TAG_EXPOSURE_BIAS:
            m_exifinfo->ExposureBias = static_cast<float>(number);
            break;
        case TAG_WHITEBALANCE:
            m_exifinfo->Whitebalance = ToInt32(number);
            break;
        case TAG_METERING_MODE:
            m_exifinfo->MeteringMode = ToInt32(number);
            break;
        case TAG_EXPOSURE_PROGRAM:
            m_exifinfo->ExposureProgram = ToInt32(number);
            break;
        case TAG_ISO_EQUIVALENT:
            m_exifinfo->ISOequivalent = ToInt32(number);
            if (m_exifinfo->ISOequivalent < 50)
                m_exifinfo->ISOequivalent *= 200;
            break;
        case TAG_COMPRESSION_LEVEL:
            m_exifinfo->CompressionLevel = ToInt32(number);
            break;
        case TAG_XRESOLUTION:
            if (ofPhoto)
                m_exifinfo->Xresolution = static_cast<float>(number);
            break;
        case TAG_YRESOLUTION:
            if (ofPhoto)
                m_exifinfo->Yresolution = static_cast<float>(number);
            break;
        case TAG_THUMBNAIL_OFFSET:
            // Offset and length are only noted here. They can come in either order and can be
            // checked only as a pair, which is done after the loop.
            ThumbnailOffset = ToUInt32(number);
            break;
        case TAG_THUMBNAIL_LENGTH:
            ThumbnailSize = ToUInt32(number);
            break;
        default:
            break;
        }

        if (Tag == TAG_EXIF_OFFSET || Tag == TAG_INTEROP_OFFSET) {
            if (ByteCount >= 4) {
                uint32_t SubdirOffset = Get32u(ValuePtr);
                // Offsets up to 8 are ignored: below 8 lies the TIFF header, and process_EXIF has
                // already walked the directory at 8.
                if (SubdirOffset > 8) {
                    if (SubdirOffset >= ExifLength) {
                        SetError("Illegal subdirectory link");
                        return false;
                    }
                    // The result is ignored on purpose of the walk: a damaged subdirectory costs
                    // its own fields, not the rest of this directory.
                    ProcessExifDir(SubdirOffset, OffsetBase, ExifLength, depth + 1, ofPhoto);
                }
            }
            continue;
        }
    }

    // The link to the next directory follows the entries, when it fits.
    if (dirEnd + 4 <= ExifLength) {
        uint32_t Offset = Get32u(DirStart + 2 + 12 * NumDirEntries);
        // Zero marks the end of the chain.
        if (Offset) {
            if (Offset >= ExifLength) {
                SetError("Illegal subdirectory link");
                return false;
            }
            // The next directory in the chain describes the thumbnail.
            ProcessExifDir(Offset, OffsetBase, ExifLength, depth + 1, false);
        }
    }

    if (ThumbnailSize && ThumbnailOffset &&
        static_cast<uint64_t>(ThumbnailOffset) + ThumbnailSize <= ExifLength) {
        // Points into the section's buffer without copying, and is set only when the whole
        // thumbnail lies inside the EXIF block.
        m_exifinfo->ThumbnailPointer = const_cast<BYTE*>(OffsetBase) + ThumbnailOffset;
        m_exifinfo->ThumbnailSize = ThumbnailSize;
    }
    return true;
}

// Returns the first item of a value as a double. The caller must make sure that one whole item of
// the format is readable at ValuePtr, up to eight bytes.
double CPixImageJPG::CPixExifInfo::ConvertAnyFormat(const BYTE* ValuePtr, int Format)
{
    double Value = 0;
    switch (Format) {
    case FMT_SBYTE: Value = static_cast<int8_t>(*ValuePtr); break;
    case FMT_BYTE: Value = *ValuePtr; break;
    case FMT_USHORT: Value = Get16u(ValuePtr); break;
    case FMT_SSHORT: Value = static_cast<int16_t>(Get16u(ValuePtr)); break;
    case FMT_ULONG: Value = Get32u(ValuePtr); break;
    case FMT_SLONG: Value = Get32s(ValuePtr); break;
    case FMT_URATIONAL:
    case FMT_SRATIONAL: {
        int32_t Num = Get32s(ValuePtr);
        int32_t Den = Get32s(ValuePtr + 4);
        // A zero denominator gives 0 instead of a division by zero.
        Value = Den == 0 ? 0 : static_cast<double>(Num) / Den;
        break;
    }
    case FMT_SINGLE: {
        uint32_t bits = Get32u(ValuePtr);
        float f;
        // The bits are copied, not read through a cast pointer, which would break C++'s aliasing
        // rules.
        memcpy(&f, &bits, sizeof(f));
        Value = f;
        break;
    }
    case FMT_DOUBLE: {
        uint64_t lo = Get32u(ValuePtr), hi = Get32u(ValuePtr + 4);
        // Get32u has already ordered the bytes within each half, so only the order of the halves
        // is left: in Motorola order the first word read, `lo`, is the upper one.
        uint64_t bits = MotorolaOrder ? (lo << 32) | hi : (hi << 32) | lo;
        double d;
        memcpy(&d, &bits, sizeof(d));
        Value = d;
        break;
    }
    default: break;
    }
    // Integer fields take this value truncated: keep it representable.
    if (!std::isfinite(Value))
        Value = 0;
    return Value;
}

// Copies the comment as plain ASCII, at most 1000 characters. The length counts its own two bytes
// and must be at least 2, which DecodeExif has checked. process_EXIF clears the same Comments
// field, so whichever section comes later in the file decides the text.
void CPixImageJPG::CPixExifInfo::process_COM(const BYTE* Data, uint32_t length)
{
    char Comment[1001];
    int nch = 0;
    uint32_t len = length - 2;
    if (len > 1000)
        len = 1000;
    for (uint32_t a = 2; a < len + 2; a++) {
        int ch = Data[a];
        // The CR of a CR LF pair is dropped, leaving the LF. A CR on its own falls through and
        // becomes '?', as does each byte from 0x7F up.
        if (ch == '\r' && a + 1 < len + 2 && Data[a + 1] == '\n')
            continue;
        if ((ch >= 0x20 && ch < 0x7F) || ch == '\n' || ch == '\t')
            Comment[nch++] = static_cast<char>(ch);
        else
            Comment[nch++] = '?';
    }
    Comment[nch] = 0;
    memcpy(m_exifinfo->Comments, Comment, static_cast<size_t>(nch) + 1);
}

void CPixImageJPG::CPixExifInfo::process_SOFn(const BYTE* Data, uint32_t length, int marker)
{
    if (length < 8)
        return;
    // After the length (2 bytes) and sample precision (1) come the height at 3, the width at 5 and
    // the component count at 7, hence the minimum of 8 bytes. Get16m is used because JPEG's own
    // fields are big-endian whatever order the EXIF block chose.
    m_exifinfo->Height = Get16m(Data + 3);
    m_exifinfo->Width = Get16m(Data + 5);
    m_exifinfo->IsColor = Data[7] == 3 ? 1 : 0;
    m_exifinfo->Process = marker;
}

CPixImageJPG::CPixExifInfo::Section_t* CPixImageJPG::CPixExifInfo::FindSection(int SectionType)
{
    // The last section is left out of the search. EncodeExif depends on this: a scan header in
    // last place means the image data behind it was not read, so it counts as not found.
    for (int a = 0; a < SectionsRead - 1; a++) {
        if (Sections[a].Type == SectionType)
            return &Sections[a];
    }
    return nullptr;
}

// Writes the start marker, the sections in array order and then the image data. After
// DiscardAllButExif it refuses until another DecodeExif has read a scan with its data.
bool CPixImageJPG::CPixExifInfo::EncodeExif(CPixFile* hFile)
{
    if (!FindSection(M_SOS)) {
        SetError("Can't write exif : didn't read all");
        return false;
    }
    hFile->PutC(0xFF);
    hFile->PutC(0xD8);
    // DecodeExif drops JFIF sections, so a fixed one is written unless the first section is EXIF
    // or JFIF.
    if (Sections[0].Type != M_EXIF && Sections[0].Type != M_JFIF) {
        static const BYTE JfifHead[18] = {0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00,
                                          0x01, 0x01, 0x01, 0x01, 0x2C, 0x01, 0x2C, 0x00, 0x00};
        hFile->Write(JfifHead, sizeof(JfifHead), 1);
    }
    for (int a = 0; a < SectionsRead - 1; a++) {
        hFile->PutC(0xFF);
        hFile->PutC(static_cast<unsigned char>(Sections[a].Type));
        hFile->Write(Sections[a].Data, Sections[a].Size, 1);
    }
    // The image data goes out as it was read, without a marker or length in front.
    hFile->Write(Sections[SectionsRead - 1].Data, Sections[SectionsRead - 1].Size, 1);
    return true;
}

// Keeps the first EXIF and the first comment section and frees the rest. The kept buffers change
// slots without being copied, and EXIF ends up before the comment whatever their order was.
void CPixImageJPG::CPixExifInfo::DiscardAllButExif()
{
    Section_t ExifKeeper = {nullptr, 0, 0};
    Section_t CommentKeeper = {nullptr, 0, 0};
    for (int a = 0; a < SectionsRead; a++) {
        if (Sections[a].Type == M_EXIF && !ExifKeeper.Type) {
            ExifKeeper = Sections[a];
        } else if (Sections[a].Type == M_COM && !CommentKeeper.Type) {
            CommentKeeper = Sections[a];
        } else {
            free(Sections[a].Data);
        }
        // Each slot is emptied even when its buffer was kept, so no block is left in two slots for
        // the destructor to free twice.
        Sections[a].Data = nullptr;
        Sections[a].Type = 0;
        Sections[a].Size = 0;
    }
    SectionsRead = 0;
    if (ExifKeeper.Type)
        Sections[SectionsRead++] = ExifKeeper;
    if (CommentKeeper.Type)
        Sections[SectionsRead++] = CommentKeeper;
}

int CPixImageJPG::CPixExifInfo::Get16m(const BYTE* Short) { return (Short[0] << 8) | Short[1]; }

// Reads in the EXIF block's order: bytes 01 02 give 258 in Motorola order and 513 otherwise.
int CPixImageJPG::CPixExifInfo::Get16u(const BYTE* Short)
{
    if (MotorolaOrder)
        return (Short[0] << 8) | Short[1];
    return (Short[1] << 8) | Short[0];
}

// The same 32 bits taken as signed, so FF FF FF FF gives -1.
int32_t CPixImageJPG::CPixExifInfo::Get32s(const BYTE* Long) { return static_cast<int32_t>(Get32u(Long)); }

uint32_t CPixImageJPG::CPixExifInfo::Get32u(const BYTE* Long)
{
    // Each byte is widened to unsigned before the shift; a plain int would overflow for a top byte
    // of 0x80 or more.
    if (MotorolaOrder)
        return (static_cast<uint32_t>(Long[0]) << 24) | (static_cast<uint32_t>(Long[1]) << 16) |
               (static_cast<uint32_t>(Long[2]) << 8) | Long[3];
    return (static_cast<uint32_t>(Long[3]) << 24) | (static_cast<uint32_t>(Long[2]) << 16) |
           (static_cast<uint32_t>(Long[1]) << 8) | Long[0];
}
