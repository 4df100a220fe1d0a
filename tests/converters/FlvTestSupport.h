// What the converter tests read and write FLV files with, on their own and
// not through the code under test: FLV bytes built tag by tag, a walk over
// a file's tags that checks every back-pointer, and an AMF0 reader for the
// onMetaData tag.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// An FLV file built in memory.
class CFlvBytes {
public:
    // The 9-byte header (flags: 1 video, 4 audio) and any extension bytes
    // counted in its data offset, then the first back-pointer (0).
    explicit CFlvBytes(uint8_t flags = 5, const Bytes& extension = Bytes());
    // A tag with its back-pointer; `backPointer` replaces the right one.
    CFlvBytes& Tag(uint8_t type, uint32_t timestamp, const Bytes& payload, int64_t backPointer = -1);
    CFlvBytes& Raw(const Bytes& bytes);
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// A script tag's payload: the name "onMetaData" and an ECMA array holding
// one number property.
Bytes MetadataPayload(const std::string& name = "onMetaData");
// A video tag's payload: frame type (1 key, 2 inter) and codec in the first
// byte, then `rest`.
Bytes VideoPayload(uint8_t frameType, uint8_t codec, const Bytes& rest = Bytes(8, 0x55));
// An MP3 audio tag at 22050 Hz, 16-bit mono: the flags byte and an MPEG-2
// layer III frame header.
Bytes Mp3Payload();

// A tag as the walk found it.
struct SWalkedTag {
    uint64_t offset;
    uint8_t type;
    uint32_t timestamp;
    Bytes payload;
};

// The tags of `file` in order; false with `error` set when the file is not
// a run of tags each followed by its right back-pointer, ending exactly at
// the end of the file, or when the first back-pointer is not 0.
bool WalkTags(const Bytes& file, std::vector<SWalkedTag>* tags, std::string* error);

// An AMF0 value of the kinds metadata holds.
struct SAmfValue {
    enum EKind { kNumber, kBoolean, kString, kObject, kArray, kNull } kind = kNull;
    double number = 0;
    bool boolean = false;
    std::string text;
    std::map<std::string, SAmfValue> properties;  // objects and ECMA arrays
    std::vector<std::string> order;               // their property names in file order
    std::vector<SAmfValue> items;                 // strict arrays
};

// A script tag's payload as its name and its value; false when the bytes
// are not exactly one AMF0 string and one value (an ECMA array's count
// must match its properties).
bool ReadScriptPayload(const Bytes& payload, std::string* name, SAmfValue* value, std::string* error);

// The numbers of a strict array property of an object.
std::vector<double> Numbers(const SAmfValue& object, const std::string& name);
