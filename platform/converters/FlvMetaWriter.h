// The onMetaData script tag of an FLV file, computed from its audio and
// video tags, and the file written anew with that tag in front. A Flash
// player reads the stream's duration, size and rates from it, and seeks
// through its "keyframes" index: the time of every key frame and the byte
// offset of that key frame's tag in the file.
#pragma once

#include "platform/converters/FlvFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CFlvMetaWriter {
public:
    // Receives the new file in consecutive pieces; returns false to stop.
    using Sink = std::function<bool(const uint8_t* bytes, size_t count)>;

    // Gathers what the metadata reports from `file`'s tags and lays the new
    // file out. `file` and its bytes must outlive the writer.
    explicit CFlvMetaWriter(const CFlvFile& file);

    // The size of the new file, which its metadata reports as filesize.
    uint64_t FileSize() const { return m_fileSize; }

    // Why the new file cannot be written (a key frame index larger than a
    // tag can hold); empty when it can.
    const std::string& Error() const { return m_error; }

    // Writes the new file: the header as it was, the first back-pointer,
    // the new metadata tag, then every tag of the file but its old metadata
    // tags, byte for byte and in their order, each followed by its right
    // back-pointer. False as soon as the sink returns false, or at once
    // when Error() is set.
    bool Write(const Sink& sink) const;

private:
    const CFlvFile& m_file;
    std::string m_error;
    std::vector<uint8_t> m_metadata;
    uint64_t m_fileSize = 0;
};
