#include "crypt/ContainerFile.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Any bytes as a container file: the reader must give a payload or null,
// never read or write out of bounds, and leak nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool wantText : {true, false}) {
        int32_t length = 0;
        char* text = nullptr;
        uint8_t* payload = DecryptContainerMemory(data, size, &length, &text, wantText);
        if (payload) {
            // Touch the whole payload and its terminator.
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
