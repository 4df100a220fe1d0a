/*
 * Encodes a plain grey image to JPEG and wraps those bytes, with a header text, in a container
 * file; a failed encode travels up as an empty vector.
 */
#include "ReceivedPictureTestUtil.h"

#include "crypt/ContainerWriter.h"
#include "image/PixImage.h"

std::vector<uint8_t> JpegBytes(uint32_t width, uint32_t height, uint8_t grey)
{
    CPixImage image(width, height, 24, PIXIMAGE_FORMAT_JPG);
    image.Clear(grey);
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    if (!image.Encode(buffer, size, PIXIMAGE_FORMAT_JPG))
        return {};
    std::vector<uint8_t> bytes(buffer, buffer + size);
    // The vector holds its own copy, so Encode's buffer can be released here.
    CPixImage::FreeMemory(buffer);
    return bytes;
}

bool WriteReceivedContainer(const std::string& path, const std::string& header, uint32_t width, uint32_t height)
{
    const std::vector<uint8_t> jpeg = JpegBytes(width, height);
    if (jpeg.empty())
        return false;
    ContainerSettings settings;
    return WriteContainerFile(path.c_str(), settings, jpeg.data(), jpeg.size(), header.c_str(), header.size());
}
