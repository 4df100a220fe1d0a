/*
 * Forwards stream calls to the C run-time, with a fixed result in place of the call when there is
 * no FILE*. An ownership flag decides who closes: a successful Open sets it, and a stream passed
 * to the constructor leaves it clear, so Close, which the destructor also calls, does not touch
 * that stream.
 */
#include "image/PixIOFile.h"

CPixIOFile::CPixIOFile(FILE* fp) : m_fp(fp), m_bCloseFile(fp == nullptr) {}

CPixIOFile::~CPixIOFile() { Close(); }

bool CPixIOFile::Open(const char* filename, const char* mode)
{
    if (m_fp)
        return false;
    m_fp = fopen(filename, mode);
    if (!m_fp)
        return false;
    m_bCloseFile = true;
    return true;
}

bool CPixIOFile::Close()
{
    // Clearing the pointer after fclose makes a second Close, such as the destructor's, a plain
    // success and lets Open be used again.
    if (m_fp && m_bCloseFile) {
        int rc = fclose(m_fp);
        m_fp = nullptr;
        return rc == 0;
    }
    return true;
}

size_t CPixIOFile::Read(void* buffer, size_t size, size_t count)
{
    if (!m_fp || !buffer)
        return 0;
    return fread(buffer, size, count, m_fp);
}

size_t CPixIOFile::Write(const void* buffer, size_t size, size_t count)
{
    if (!m_fp || !buffer)
        return 0;
    return fwrite(buffer, size, count, m_fp);
}

bool CPixIOFile::Seek(int32_t offset, int origin)
{
    if (!m_fp)
        return false;
    return fseek(m_fp, offset, origin) == 0;
}

int32_t CPixIOFile::Tell()
{
    if (!m_fp)
        return 0;
    return static_cast<int32_t>(ftell(m_fp));
}

int32_t CPixIOFile::Size()
{
    if (!m_fp)
        return -1;
    // Measuring moves the stream to its end, so the old position is saved and put back for the
    // caller's next read.
    long pos = ftell(m_fp);
    fseek(m_fp, 0, SEEK_END);
    long size = ftell(m_fp);
    fseek(m_fp, pos, SEEK_SET);
    return static_cast<int32_t>(size);
}

bool CPixIOFile::Flush() { return m_fp && fflush(m_fp) == 0; }

bool CPixIOFile::Eof() { return !m_fp || feof(m_fp) != 0; }

int32_t CPixIOFile::Error() { return m_fp ? ferror(m_fp) : -1; }

bool CPixIOFile::PutC(unsigned char c) { return m_fp && fputc(c, m_fp) == c; }

int32_t CPixIOFile::GetC() { return m_fp ? getc(m_fp) : -1; }
