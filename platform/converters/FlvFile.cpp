/*
 * Walks an FLV file once, front to back, and records where each tag lies without copying payloads.
 * Parse checks the header, then steps from tag to tag by their declared sizes, testing every size
 * against the bytes left before reading further. The first broken rule ends the walk through Fail,
 * which leaves a reason and no tags.
 */
#include "platform/converters/FlvFile.h"

#include <cstring>

namespace {

uint32_t ReadBig24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }

uint32_t ReadBig32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | ReadBig24(p + 1); }

std::string At(uint64_t offset) { return " at byte " + std::to_string(offset); }

// A script tag's payload starts with its name as an AMF0 string: the type
// byte 2, a 16-bit length and the characters.
bool NamedOnMetaData(const uint8_t* payload, uint32_t size)
{
    static const char kName[] = "onMetaData";
    const uint32_t length = sizeof(kName) - 1;
    // The size test comes first, so a payload under 13 bytes (3 + 10) is never read past its end.
    return size >= 3 + length && payload[0] == 2 && payload[1] == 0 && payload[2] == length &&
           std::memcmp(payload + 3, kName, length) == 0;
}

}  // namespace

bool CFlvFile::Fail(const std::string& reason)
{
    m_error = reason;
    // Drops the tags read before the fault, so a failed parse never offers a partial list.
    m_tags.clear();
    return false;
}

bool CFlvFile::Parse(const uint8_t* data, size_t size)
{
    m_data = data;
    m_size = size;
    m_headerSize = 0;
    m_tags.clear();
    m_error.clear();
    if (size < kFlvHeaderSize)
        return Fail("the file is shorter than an FLV header");
    if (data[0] != 'F' || data[1] != 'L' || data[2] != 'V')
        return Fail("the file does not start with the FLV signature");
    if (data[3] != 1)
        return Fail("unknown FLV version " + std::to_string(data[3]));
    const uint32_t headerSize = ReadBig32(data + 5);
    if (headerSize < kFlvHeaderSize)
        return Fail("the header's data offset " + std::to_string(headerSize) + " is shorter than the header");
    // The first back-pointer (always 0) follows the header.
    if (uint64_t(headerSize) + kFlvBackPointerSize > size)
        return Fail("the header's data offset " + std::to_string(headerSize) + " lies past the end of the file");
    m_headerSize = headerSize;
    // With the usual 9-byte header the first tag starts at byte 13.
    uint64_t offset = uint64_t(headerSize) + kFlvBackPointerSize;
    while (offset < size) {
        const uint64_t left = size - offset;
        if (left < kFlvTagHeaderSize)
            return Fail("a tag header is cut off" + At(offset));
        const uint8_t* head = data + offset;
        // The whole first byte: its top bits are reserved and the filter
        // bit marks an enciphered payload, which has no readable codec.
        const uint8_t type = head[0];
        if (type != kFlvAudioTag && type != kFlvVideoTag && type != kFlvScriptTag)
            return Fail("unknown tag type " + std::to_string(type) + At(offset));
        SFlvTag tag = {};
        tag.offset = offset;
        tag.type = type;
        tag.dataSize = ReadBig24(head + 1);
        // The fourth byte holds the top eight bits: 00 00 10 01 gives 0x01000010.
        tag.timestamp = ReadBig24(head + 4) | (uint32_t(head[7]) << 24);
        if (ReadBig24(head + 8) != 0)
            return Fail("a tag has a stream id other than 0" + At(offset));
        // This must precede the name test below, which reads the payload. The sum is 64-bit, so a
        // huge data size cannot wrap.
        if (tag.TotalSize() > left)
            return Fail("a tag runs past the end of the file" + At(offset));
        tag.isMetadata = type == kFlvScriptTag && NamedOnMetaData(Payload(tag), tag.dataSize);
        m_tags.push_back(tag);
        // Even an empty tag advances 15 bytes, so the loop ends.
        offset += tag.TotalSize();
    }
    return true;
}
