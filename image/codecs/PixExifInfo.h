// CPixImageJPG::CPixExifInfo: splits a JPEG file into its marker segments,
// decodes the EXIF segment and the first comment into the EXIF record, and
// writes a JPEG back from the kept segments.
//
// Every offset and count inside the EXIF block is checked against the
// block before it is read; directory links are followed with a visited set
// and a depth cap, so a malformed file can neither read outside its data nor
// loop.
#pragma once

#include "image/codecs/PixImageJPG.h"

class CPixImageJPG::CPixExifInfo {
public:
    enum { MAX_SECTIONS = 20 };
    enum { EXIF_READ_EXIF = 0x01, EXIF_READ_IMAGE = 0x02 };
    enum { M_SOS = 0xDA, M_EOI = 0xD9, M_JFIF = 0xE0, M_EXIF = 0xE1, M_COM = 0xFE, M_PSEUDO = 0x123 };

    explicit CPixExifInfo(tag_ExifInfo* info = nullptr);
    ~CPixExifInfo();
    CPixExifInfo(const CPixExifInfo&) = delete;
    CPixExifInfo& operator=(const CPixExifInfo&) = delete;

    bool DecodeExif(CPixFile* hFile, int nReadMode = EXIF_READ_EXIF);
    bool EncodeExif(CPixFile* hFile);
    void DiscardAllButExif();

    const char* GetLastError() const { return m_szLastError; }
    int GetSectionCount() const { return SectionsRead; }
    int GetSectionType(int i) const { return (i >= 0 && i < SectionsRead) ? Sections[i].Type : -1; }

protected:
    struct Section_t {
        BYTE* Data;
        int Type;
        uint32_t Size;
    };

    Section_t* FindSection(int SectionType);
    bool process_EXIF(const BYTE* CharBuf, uint32_t length);
    // ofPhoto: the directory describes the photo (the first directory and
    // its sub-directories), not the thumbnail linked after it.
    bool ProcessExifDir(uint32_t DirOffset, const BYTE* OffsetBase, uint32_t ExifLength, int depth, bool ofPhoto);
    double ConvertAnyFormat(const BYTE* ValuePtr, int Format);
    void process_COM(const BYTE* Data, uint32_t length);
    void process_SOFn(const BYTE* Data, uint32_t length, int marker);
    int Get16m(const BYTE* Short);
    int Get16u(const BYTE* Short);
    int32_t Get32s(const BYTE* Long);
    uint32_t Get32u(const BYTE* Long);
    void SetError(const char* text);
    void DropLastSection();

    tag_ExifInfo* m_exifinfo;
    char m_szLastError[256];
    int ExifImageWidth;
    int MotorolaOrder;
    Section_t Sections[MAX_SECTIONS];
    int SectionsRead;
    bool freeinfo;

    // Directory offsets already walked in this EXIF block.
    enum { MAX_DIRS = 64, MAX_DIR_DEPTH = 8 };
    uint32_t m_visited[MAX_DIRS];
    int m_nVisited;
};
