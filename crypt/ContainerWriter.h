#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Makes enciphered containers (".vlw" photos, ".vlh" page templates) that
// DecryptContainerFile reads. The container tool and the tests make new
// ones; the program only puts a changed picture back into the container it
// came from (ResealContainer).

struct ContainerSettings
{
    int32_t cipherType = 1;   // CreateCipher type code, 1..5
    int32_t mode = 1;         // 0 ECB, 1 CBC, 2 CFB
    int32_t padding = 0;      // stored and signed, never applied
    int32_t blockSize = 16;   // Rijndael 16/24/32, XOR256 block 1..99; others ignore it
    int32_t keyLength = 32;   // Rijndael 16/24/32; others ignore it
    uint8_t keyMaterial[32] = {};
};

// Builds a whole container in out. The payload is enciphered from a zero
// chain and its last block filled up with zeros; the header text (may be
// empty) is stored with its exact length. Returns false, leaving out empty,
// when the settings give no usable body cipher or a field does not fit its
// place in the header (text longer than 99999 bytes, payload of 2 GiB or
// more, block or key size of more than two digits).
bool EncryptContainer(const ContainerSettings& settings, const uint8_t* payload, size_t payloadLength,
                      const char* headerText, size_t headerTextLength, std::vector<uint8_t>& out);

// EncryptContainer, then writes the bytes to path. Returns false when the
// container cannot be made or the file cannot be written whole.
bool WriteContainerFile(const char* path, const ContainerSettings& settings, const uint8_t* payload,
                        size_t payloadLength, const char* headerText, size_t headerTextLength);

// Makes a container of payload under the ciphers, key and header text of
// the container original (its bytes from the start, at least through the
// header text), so that a changed picture goes back as the photo was kept.
// False, leaving out empty, when original is not a container whose header
// and header text can be read, or the new one cannot be made.
bool ResealContainer(const uint8_t* original, size_t originalSize, const uint8_t* payload, size_t payloadLength,
                     std::vector<uint8_t>& out);

// Writes the bytes to path; false when the file cannot be written whole.
bool WriteContainerBytes(const char* path, const std::vector<uint8_t>& bytes);
