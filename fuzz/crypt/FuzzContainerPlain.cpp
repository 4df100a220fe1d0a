#include "crypt/ContainerFile.h"
#include "crypt/ContainerFormat.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

using namespace vl_container;

// The input is a container with its header and header text in the clear;
// they are enciphered here as the writer would, so mutations land on the
// header fields themselves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (size >= HeaderSize) {
        HeaderFields fields;
        ParseHeader(bytes.data(), &fields);
        const uint64_t textArea = uint64_t(EncipheredTextSize(fields.textLength));
        const uint64_t wholeBlocks = (size - HeaderSize) / TextBlockSize * TextBlockSize;
        const uint64_t area = HeaderSize + (textArea < wholeBlocks ? textArea : wholeBlocks);
        EncipherHeaderArea(bytes.data(), size_t(area));
    }
    for (bool wantText : {true, false}) {
        int32_t length = 0;
        char* text = nullptr;
        uint8_t* payload = DecryptContainerMemory(bytes.data(), bytes.size(), &length, &text, wantText);
        if (payload) {
            volatile uint8_t sink = payload[length];
            for (int32_t i = 0; i < length; ++i)
                sink = sink ^ payload[i];
            (void)sink;
        }
        if (text) {
            volatile size_t n = 0;
            while (text[n])
                n = n + 1;
        }
        delete[] payload;
        delete[] text;
    }
    return 0;
}
