// CPixIOFile: a CPixFile over a run-time library FILE*.
//
// A stream handed in by the caller is never closed by this object; one it
// opened itself is closed on Close or destruction.
#pragma once

#include "image/PixFile.h"

#include <cstdio>

class CPixIOFile : public CPixFile {
public:
    explicit CPixIOFile(FILE* fp = nullptr);
    ~CPixIOFile() override;
    CPixIOFile(const CPixIOFile&) = delete;
    CPixIOFile& operator=(const CPixIOFile&) = delete;

    bool Open(const char* filename, const char* mode);
    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool Eof() override;
    int32_t Error() override;
    bool PutC(unsigned char c) override;
    int32_t GetC() override;

protected:
    FILE* m_fp;
    bool m_bCloseFile;
};
