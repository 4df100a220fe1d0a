// The EXIF reader and section writer on arbitrary bytes.
#include "image/PixMemFile.h"
#include "image/codecs/PixExifInfo.h"
#include "image/codecs/PixImageJPG.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit of 1048576 bytes also keeps the cast of size to uint32_t below lossless.
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    CPixImageJPG::tag_ExifInfo info;
    // Zeroed first so that texts the reader does not fill are empty strings and strlen ends at
    // once.
    memset(&info, 0, sizeof(info));
    CPixMemFile file(bytes.data(), static_cast<uint32_t>(size));
    CPixImageJPG::CPixExifInfo reader(&info);
    int mode = CPixImageJPG::CPixExifInfo::EXIF_READ_EXIF | CPixImageJPG::CPixExifInfo::EXIF_READ_IMAGE;
    if (reader.DecodeExif(&file, mode)) {
        // Touch every text the record claims to hold.
        volatile size_t total = strlen(info.CameraMake) + strlen(info.CameraModel) + strlen(info.DateTime) +
                                strlen(info.Version) + strlen(info.Comments);
        (void)total;
        // The size is tested as well as the pointer, since size 0 would make the index below wrap
        // around.
        if (info.ThumbnailPointer && info.ThumbnailSize) {
            volatile uint8_t last = info.ThumbnailPointer[info.ThumbnailSize - 1];
            (void)last;
        }
        // Only a record that decoded is written back, into a memory file of its own, apart from
        // the input.
        CPixMemFile out;
        out.Open();
        reader.EncodeExif(&out);
        reader.DiscardAllButExif();
    }
    return 0;
}
