// An FLV file (Flash Video, version 1) read from its bytes: the header and
// the place, kind, size and time of every tag, checked against the format
// before anything trusts it. The tag payloads stay in the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The tag types an FLV file may hold.
enum EFlvTagType : uint8_t { kFlvAudioTag = 8, kFlvVideoTag = 9, kFlvScriptTag = 18 };

// Sizes of the fixed parts of the format.
constexpr uint32_t kFlvHeaderSize = 9;      // signature, version, flags, data offset
constexpr uint32_t kFlvTagHeaderSize = 11;  // type, data size, time stamp, stream id
constexpr uint32_t kFlvBackPointerSize = 4; // PreviousTagSize after each tag
constexpr uint32_t kMaxTagDataSize = 0xFFFFFF; // a tag's data size is 24 bits

// One tag as it lies in the file.
struct SFlvTag {
    uint64_t offset;    // of the tag header, from the start of the file
    uint8_t type;       // EFlvTagType
    uint32_t dataSize;  // of the payload after the 11-byte tag header
    uint32_t timestamp; // milliseconds, the extended byte included
    bool isMetadata;    // a script tag whose name is "onMetaData"

    // The tag's bytes with its back-pointer.
    uint64_t TotalSize() const { return uint64_t(kFlvTagHeaderSize) + dataSize + kFlvBackPointerSize; }
};

class CFlvFile {
public:
    // Reads the `size` bytes at `data`, which the caller keeps unchanged
    // while the object is used. True when they are an FLV file: the
    // signature, a header whose data offset lies in the file, and tags of
    // the three known types with stream id 0 that end, each with its
    // back-pointer, exactly at the end of the file. False otherwise, with
    // the reason in Error(). A back-pointer's value is not checked: the
    // tags themselves are intact and a rewrite writes it right.
    bool Parse(const uint8_t* data, size_t size);
    const std::string& Error() const { return m_error; }

    // The header's data offset: the header's own size with any extension.
    uint32_t HeaderSize() const { return m_headerSize; }
    const std::vector<SFlvTag>& Tags() const { return m_tags; }
    // The first byte of a tag's payload (dataSize bytes), or of the file.
    const uint8_t* Payload(const SFlvTag& tag) const { return m_data + tag.offset + kFlvTagHeaderSize; }
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    bool Fail(const std::string& reason);

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    uint32_t m_headerSize = 0;
    std::vector<SFlvTag> m_tags;
    std::string m_error;
};
