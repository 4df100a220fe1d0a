#include "crypt/ContainerFile.h"

#include "crypt/CipherFactory.h"
#include "crypt/ContainerFormat.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <new>

using namespace vl_container;

namespace {

// Bytes handed to the body cipher at a time: a multiple of every block
// size of the library's fixed-size ciphers. Block sizes that do not divide
// it (the XOR256 block cipher's odd sizes) get the largest multiple of
// their own size below it, so no piece is ever a partial block.
const int32_t kPieceSize = 384;

// A container being read: a file or a buffer, consumed front to back.
class CContainerSource
{
public:
    virtual ~CContainerSource() {}
    // Reads exactly n bytes; false when fewer remain.
    virtual bool Read(uint8_t* out, size_t n) = 0;
    virtual bool Skip(uint64_t n) = 0;
    virtual uint64_t Remaining() const = 0;
};

class CMemorySource : public CContainerSource
{
public:
    CMemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_pos(0) {}

    bool Read(uint8_t* out, size_t n) override
    {
        if (n > m_size - m_pos)
            return false;
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }

    bool Skip(uint64_t n) override
    {
        if (n > m_size - m_pos)
            return false;
        m_pos += size_t(n);
        return true;
    }

    uint64_t Remaining() const override { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos;
};

// A file read with the C++ library, which gives 64-bit sizes on every
// platform (the C runtime's ftell is 32-bit on Windows).
class CFileSource : public CContainerSource
{
public:
    explicit CFileSource(const char* path) : m_remaining(0)
    {
        m_file.open(path, std::ios::in | std::ios::binary);
        if (!m_file.is_open())
            return;
        m_file.seekg(0, std::ios::end);
        std::streamoff size = m_file.tellg();
        m_file.seekg(0, std::ios::beg);
        if (size < 0 || !m_file) {
            m_file.close();
            return;
        }
        m_remaining = uint64_t(size);
    }

    bool IsOpen() const { return m_file.is_open(); }

    bool Read(uint8_t* out, size_t n) override
    {
        if (n > m_remaining)
            return false;
        m_file.read(reinterpret_cast<char*>(out), std::streamsize(n));
        if (size_t(m_file.gcount()) != n)
            return false;
        m_remaining -= n;
        return true;
    }

    bool Skip(uint64_t n) override
    {
        if (n > m_remaining)
            return false;
        m_file.seekg(std::streamoff(n), std::ios::cur);
        if (!m_file)
            return false;
        m_remaining -= n;
        return true;
    }

    uint64_t Remaining() const override { return m_remaining; }

private:
    std::ifstream m_file;
    uint64_t m_remaining;
};

uint8_t* Fail(int32_t* outLength, char** outHeaderText)
{
    *outLength = 0;
    if (outHeaderText)
        *outHeaderText = nullptr;
    return nullptr;
}

uint8_t* DecryptContainer(CContainerSource& source, int32_t* outLength, char** outHeaderText, bool wantHeaderText)
{
    uint8_t header[HeaderSize];
    if (!source.Read(header, sizeof(header)))
        return Fail(outLength, outHeaderText);

    // The header and the header text are one CBC stream under the header
    // cipher; the text is deciphered together with the header so the chain
    // runs on.
    HeaderFields fields;
    {
        uint8_t plain[HeaderSize];
        std::memcpy(plain, header, sizeof(header));
        DecipherHeaderArea(plain, sizeof(plain));
        ParseHeader(plain, &fields);
    }

    if (fields.payloadLength < 0 || fields.payloadLength > INT32_MAX - 1)
        return Fail(outLength, outHeaderText);
    const int64_t textArea = EncipheredTextSize(fields.textLength);
    if (uint64_t(textArea) > source.Remaining())
        return Fail(outLength, outHeaderText);

    std::unique_ptr<char[]> text;
    if (textArea > 0 && wantHeaderText) {
        // The whole rounded area is deciphered; the text is its first L
        // bytes, then a terminator.
        std::unique_ptr<uint8_t[]> area(new (std::nothrow) uint8_t[size_t(HeaderSize + textArea)]);
        text.reset(new (std::nothrow) char[size_t(fields.textLength) + 1]);
        if (!area || !text)
            return Fail(outLength, outHeaderText);
        std::memcpy(area.get(), header, HeaderSize);
        if (!source.Read(area.get() + HeaderSize, size_t(textArea)))
            return Fail(outLength, outHeaderText);
        DecipherHeaderArea(area.get(), size_t(HeaderSize + textArea));
        std::memcpy(text.get(), area.get() + HeaderSize, size_t(fields.textLength));
        text[size_t(fields.textLength)] = 0;
    } else if (textArea > 0) {
        if (!source.Skip(uint64_t(textArea)))
            return Fail(outLength, outHeaderText);
    }

    uint8_t bodyKey[BodyKeySize];
    DeriveBodyKey(fields.keyMaterial, bodyKey);
    std::unique_ptr<CCipher> cipher(CreateCipher(fields.cipherType, bodyKey, BodyKeySize, fields.keyLength,
                                                 fields.blockSize, fields.mode, fields.padding));
    if (!cipher || !cipher->IsInitialised())
        return Fail(outLength, outHeaderText);

    // The body holds the payload rounded up to whole blocks; anything after
    // that is ignored.
    const int64_t unit = cipher->GetBlockSize() > 0 ? cipher->GetBlockSize() : 1;
    const int64_t payloadLength = fields.payloadLength;
    const int64_t bodyLength = (payloadLength + unit - 1) / unit * unit;
    if (uint64_t(bodyLength) > source.Remaining())
        return Fail(outLength, outHeaderText);

    std::unique_ptr<uint8_t[]> payload(new (std::nothrow) uint8_t[size_t(payloadLength) + 1]);
    if (!payload)
        return Fail(outLength, outHeaderText);

    const int32_t pieceSize = unit >= kPieceSize ? int32_t(unit) : kPieceSize - kPieceSize % int32_t(unit);
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[size_t(pieceSize)]);
    if (!piece)
        return Fail(outLength, outHeaderText);
    cipher->ResetChain();
    for (int64_t done = 0; done < bodyLength;) {
        const int32_t n = int32_t(bodyLength - done < pieceSize ? bodyLength - done : pieceSize);
        // Whole pieces are deciphered in place in the payload; only the
        // last one, whose fill-up bytes lie past N, goes through the scratch.
        const bool fits = done + n <= payloadLength;
        uint8_t* target = fits ? payload.get() + done : piece.get();
        if (!source.Read(target, size_t(n)) || !cipher->Decrypt(target, target, n))
            return Fail(outLength, outHeaderText);
        if (!fits)
            std::memcpy(payload.get() + done, piece.get(), size_t(payloadLength - done));
        done += n;
    }
    payload[size_t(payloadLength)] = 0;

    *outLength = int32_t(payloadLength);
    if (outHeaderText)
        *outHeaderText = text.release();
    return payload.release();
}

} // namespace

uint8_t* DecryptContainerFile(const char* path, int32_t* outLength, char** outHeaderText, bool wantHeaderText)
{
    if (!path || !outLength)
        return nullptr;
    CFileSource source(path);
    if (!source.IsOpen())
        return nullptr;
    return DecryptContainer(source, outLength, outHeaderText, wantHeaderText);
}

uint8_t* DecryptContainerFileSimple(const char* path, int32_t* outLength)
{
    return DecryptContainerFile(path, outLength, nullptr, false);
}

uint8_t* DecryptContainerMemory(const uint8_t* data, size_t size, int32_t* outLength, char** outHeaderText,
                                bool wantHeaderText)
{
    if (!outLength || (!data && size > 0))
        return nullptr;
    CMemorySource source(data, size);
    return DecryptContainer(source, outLength, outHeaderText, wantHeaderText);
}
