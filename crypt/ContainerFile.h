#pragma once

#include <cstddef>
#include <cstdint>

// Reader of the enciphered photo containers (".vlw") and page templates
// (".vlh").
//
// DecryptContainerFile returns the plain payload in a new[] buffer that the
// caller delete[]s, and stores its length in *outLength. The buffer holds
// one more byte than the payload, a zero, so an HTML page can be used as a
// C string; the length does not count it.
//
// When wantHeaderText is true and the container has a header text,
// *outHeaderText receives it as a second new[] buffer, zero-terminated,
// which the caller delete[]s too; otherwise *outHeaderText is set to null
// (outHeaderText itself may be null).
//
// Returns null when the file does not open (the outputs are left as they
// were) and when it is not a sound container: too short for its header,
// header text or body, an unknown body cipher or sizes it refuses, or a
// negative or oversized length. Then *outLength is 0 and *outHeaderText
// null.
uint8_t* DecryptContainerFile(const char* path, int32_t* outLength, char** outHeaderText, bool wantHeaderText);

// The short form for page templates: no header text.
uint8_t* DecryptContainerFileSimple(const char* path, int32_t* outLength);

// The same reader over a container already in memory.
uint8_t* DecryptContainerMemory(const uint8_t* data, size_t size, int32_t* outLength, char** outHeaderText,
                                bool wantHeaderText);
