#include "platform/converters/FlvFile.h"
#include "platform/converters/FlvMetaWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Any bytes as an FLV file: the reader refuses them or takes them; what it
// takes, the writer rewrites into a file of the size it announced that the
// reader takes again, with the same tags but the metadata.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFlvFile in;
    if (!in.Parse(data, size))
        return 0;
    const CFlvMetaWriter writer(in);
    if (!writer.Error().empty())
        return 0;
    std::vector<uint8_t> out;
    writer.Write([&out](const uint8_t* bytes, size_t count) {
        out.insert(out.end(), bytes, bytes + count);
        return true;
    });
    CFlvFile again;
    if (out.size() != writer.FileSize() || !again.Parse(out.data(), out.size()))
        std::abort();
    size_t kept = 0;
    for (const SFlvTag& tag : in.Tags())
        kept += tag.isMetadata ? 0 : 1;
    if (again.Tags().size() != kept + 1 || !again.Tags()[0].isMetadata)
        std::abort();
    return 0;
}
