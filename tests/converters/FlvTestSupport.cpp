/*
 * Builds FLV files in memory and takes them apart again, with Put and Get as the shared pair that
 * writes and reads big-endian numbers. A test chains Tag and Raw calls on a CFlvBytes to make a
 * file, and WalkTags turns such bytes back into tags, stopping at the first one that does not fit.
 * The payload of a script tag goes on to ReadScriptPayload, which runs one CAmfReader over it
 * twice, for the name and then for the value. Failures come back as false with a reason, not as
 * exceptions.
 */
#include "tests/converters/FlvTestSupport.h"

#include <cstring>

namespace {

// Appends the low `count` bytes of `value`, highest first: 0x1234 with count 3 shifts by 16, 8 and
// 0 and gives 00 12 34. Bits above those bytes are dropped silently.
void Put(Bytes* bytes, uint64_t value, int count)
{
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
        bytes->push_back(uint8_t(value >> shift));
}

// Does no bounds check, so callers make sure that `count` bytes are there first; 00 01 2C reads as
// 300.
uint64_t Get(const uint8_t* p, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Writes the 2-byte length and the characters without a type byte, as property names are stored. A
// string value needs the type 2 put in front by the caller. Names must stay below 65536 bytes to
// fit the length.
void PutName(Bytes* bytes, const std::string& name)
{
    Put(bytes, name.size(), 2);
    bytes->insert(bytes->end(), name.begin(), name.end());
}

// A cursor that only moves forward over bytes it does not own: the vector must outlive the reader
// and keep its size. After a failure the cursor stays where it stopped, so reading cannot go on
// from there.
class CAmfReader {
public:
    CAmfReader(const Bytes& bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}
    bool AtEnd() const { return m_p == m_end; }
    const std::string& Error() const { return m_error; }

    // Reads a type byte and then the body that type calls for, calling itself for nested values.
    // `value` should be freshly made: its fields are not cleared, and old entries in `order` would
    // upset the property count.
    bool Value(SAmfValue* value, int depth)
    {
        uint64_t type = 0;
        // The outermost value has depth 0, so depth 16 is still read and 17 is refused. This
        // bounds the recursion whatever the bytes say.
        if (depth > 16)
            return Fail("nested too deeply");
        if (!Take(1, &type))
            return false;
        switch (type) {
        case 0: {
            uint64_t bits = 0;
            if (!Take(8, &bits))
                return false;
            value->kind = SAmfValue::kNumber;
            // Get has already put the bits into the machine's own order, so copying them gives the
            // double on any byte order: 0x4008000000000000 becomes 3.0.
            std::memcpy(&value->number, &bits, sizeof(bits));
            return true;
        }
        case 1: {
            uint64_t flag = 0;
            value->kind = SAmfValue::kBoolean;
            if (!Take(1, &flag))
                return false;
            value->boolean = flag != 0;
            return true;
        }
        case 2:
            value->kind = SAmfValue::kString;
            return Text(&value->text);
        case 3:
            value->kind = SAmfValue::kObject;
            return Properties(value, depth, -1);
        case 5:
            value->kind = SAmfValue::kNull;
            return true;
        case 8: {
            uint64_t count = 0;
            // An ECMA array is kept as an object; its count serves only as a check in Properties.
            value->kind = SAmfValue::kObject;
            return Take(4, &count) && Properties(value, depth, int64_t(count));
        }
        case 10: {
            uint64_t count = 0;
            value->kind = SAmfValue::kArray;
            if (!Take(4, &count))
                return false;
            // Each item takes at least its type byte, so a larger count cannot be true. Checking
            // before the resize keeps a count such as 0xFFFFFFFF from asking for a huge
            // allocation.
            if (count > uint64_t(m_end - m_p))
                return Fail("a strict array longer than the bytes");
            value->items.resize(size_t(count));
            for (SAmfValue& item : value->items)
                if (!Value(&item, depth + 1))
                    return false;
            return true;
        }
        default:
            return Fail("AMF0 type " + std::to_string(type) + " is not one metadata uses");
        }
    }

private:
    // Keeps the first reason, which is the innermost one; callers further out may call Fail again
    // without hiding it.
    bool Fail(const std::string& reason)
    {
        if (m_error.empty())
            m_error = reason;
        return false;
    }
    bool Take(int count, uint64_t* value)
    {
        if (m_end - m_p < count)
            return Fail("the value runs past the end");
        *value = Get(m_p, count);
        m_p += count;
        return true;
    }
    bool Text(std::string* text)
    {
        uint64_t length = 0;
        if (!Take(2, &length))
            return false;
        // Compares with the bytes left instead of moving the pointer first, so no pointer past the
        // end is ever formed.
        if (uint64_t(m_end - m_p) < length)
            return Fail("a string runs past the end");
        text->assign(reinterpret_cast<const char*>(m_p), size_t(length));
        m_p += length;
        return true;
    }
    // Properties up to the empty name and the end marker 9; `count` (an
    // ECMA array's) must match unless it is -1.
    bool Properties(SAmfValue* value, int depth, int64_t count)
    {
        for (;;) {
            std::string name;
            if (!Text(&name))
                return false;
            // An empty name ends the list, so a property cannot have one.
            if (name.empty()) {
                uint64_t marker = 0;
                if (!Take(1, &marker) || marker != 9)
                    return Fail("an object without its end marker");
                if (count >= 0 && int64_t(value->order.size()) != count)
                    return Fail("an ECMA array's count " + std::to_string(count) + " for " +
                                std::to_string(value->order.size()) + " properties");
                return true;
            }
            // Must come before operator[] below, which would hand back the existing entry and let
            // the second value be read into the first.
            if (value->properties.count(name))
                return Fail("property " + name + " twice");
            value->order.push_back(name);
            if (!Value(&value->properties[name], depth + 1))
                return false;
        }
    }

    const uint8_t* m_p;
    const uint8_t* m_end;
    std::string m_error;
};

}  // namespace

CFlvBytes::CFlvBytes(uint8_t flags, const Bytes& extension)
{
    m_bytes = {'F', 'L', 'V', 1, flags};
    Put(&m_bytes, 9 + extension.size(), 4);
    m_bytes.insert(m_bytes.end(), extension.begin(), extension.end());
    Put(&m_bytes, 0, 4);
}

// Writes 11 bytes of tag header (type, 3 of size, 4 of timestamp, 3 zeros), the payload and a
// 4-byte back-pointer.
CFlvBytes& CFlvBytes::Tag(uint8_t type, uint32_t timestamp, const Bytes& payload, int64_t backPointer)
{
    m_bytes.push_back(type);
    Put(&m_bytes, payload.size(), 3);
    Put(&m_bytes, timestamp & 0xFFFFFF, 3);
    // The top byte of the timestamp follows the lower three: 0x01020304 is stored as 02 03 04 01.
    m_bytes.push_back(uint8_t(timestamp >> 24));
    Put(&m_bytes, 0, 3);
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    // The back-pointer counts header and payload, 19 for 8 bytes of payload. Any value from 0 up
    // replaces it, so 0 can be forced too.
    Put(&m_bytes, backPointer >= 0 ? uint64_t(backPointer) : 11 + payload.size(), 4);
    return *this;
}

CFlvBytes& CFlvBytes::Raw(const Bytes& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes MetadataPayload(const std::string& name)
{
    Bytes bytes = {2};
    PutName(&bytes, name);
    bytes.push_back(8);
    Put(&bytes, 1, 4);
    PutName(&bytes, "duration");
    bytes.push_back(0);
    Put(&bytes, 0x4008000000000000ull, 8);  // 3.0
    PutName(&bytes, "");
    bytes.push_back(9);
    return bytes;
}

Bytes VideoPayload(uint8_t frameType, uint8_t codec, const Bytes& rest)
{
    Bytes bytes = {uint8_t(frameType << 4 | codec)};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

Bytes Mp3Payload()
{
    // MP3 (2), 22 kHz (2), 16 bits, mono; MPEG-2 layer III, 64 kbit/s,
    // 22050 Hz, then a few bytes of frame.
    return {0x2A, 0xFF, 0xF3, 0x80, 0xC4, 0, 0, 0, 0};
}

bool WalkTags(const Bytes& file, std::vector<SWalkedTag>* tags, std::string* error)
{
    tags->clear();
    // 13 is the 9-byte header and the first back-pointer, so the data offset at bytes 5 to 8 can
    // be read.
    if (file.size() < 13 || std::memcmp(file.data(), "FLV", 3) != 0) {
        *error = "no FLV header";
        return false;
    }
    uint64_t offset = Get(&file[5], 4);
    if (offset + 4 > file.size() || Get(&file[offset], 4) != 0) {
        *error = "the first back-pointer is not 0";
        return false;
    }
    offset += 4;
    while (offset < file.size()) {
        // 15 is the smallest tag: 11 bytes of header, no payload, 4 of back-pointer. Only after
        // this check can the size be read.
        if (file.size() - offset < 15) {
            *error = "a cut tag at " + std::to_string(offset);
            return false;
        }
        const uint64_t size = Get(&file[offset + 1], 3);
        if (file.size() - offset < 15 + size) {
            *error = "a tag past the end at " + std::to_string(offset);
            return false;
        }
        if (Get(&file[offset + 11 + size], 4) != 11 + size) {
            *error = "a wrong back-pointer after the tag at " + std::to_string(offset);
            return false;
        }
        SWalkedTag tag;
        tag.offset = offset;
        tag.type = file[offset];
        tag.timestamp = uint32_t(Get(&file[offset + 4], 3) | (uint64_t(file[offset + 7]) << 24));
        tag.payload.assign(file.begin() + offset + 11, file.begin() + offset + 11 + size);
        // Tags found before a later failure stay in the list.
        tags->push_back(tag);
        offset += 15 + size;
    }
    return true;
}

bool ReadScriptPayload(const Bytes& payload, std::string* name, SAmfValue* value, std::string* error)
{
    CAmfReader reader(payload);
    SAmfValue nameValue;
    // The order matters: the name comes first in the bytes. When it is read well but is of another
    // kind, the reader has no error of its own, hence the separate text below.
    if (!reader.Value(&nameValue, 0) || nameValue.kind != SAmfValue::kString || !reader.Value(value, 0)) {
        *error = reader.Error().empty() ? "the name is not a string" : reader.Error();
        return false;
    }
    if (!reader.AtEnd()) {
        *error = "bytes after the value";
        return false;
    }
    *name = nameValue.text;
    return true;
}

// A missing property and one that is not a strict array both give an empty list. Kinds are not
// checked: an item that is not a number counts as its default 0.
std::vector<double> Numbers(const SAmfValue& object, const std::string& name)
{
    std::vector<double> numbers;
    auto found = object.properties.find(name);
    if (found == object.properties.end())
        return numbers;
    for (const SAmfValue& item : found->second.items)
        numbers.push_back(item.number);
    return numbers;
}
