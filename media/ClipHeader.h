// CheckClipHeader: a look at a clip file's first bytes before it is handed
// to the system's media graph. Some damaged files make the system's
// splitters wait for good for data that never comes, so a file that is
// plainly no clip, or an AVI cut off inside its headers, is refused here.
// Anything that starts like a container the system may know goes on to
// the graph, which has the last word.
#pragma once

#include <cstdint>
#include <functional>

enum class ClipHeader {
    kPlayable,    // a whole AVI header, an MPEG stream or another container
    kDamaged,     // no container's signature, or an AVI cut off in its headers
    kUnreadable,  // not a file that can be read (the graph reports why)
};

// Reads up to `size` bytes at `offset` into `buffer`; the count read.
using ClipReader = std::function<size_t(uint64_t offset, void* buffer, size_t size)>;

// The check on a file of `fileSize` bytes read through `read`.
ClipHeader CheckClipHeader(uint64_t fileSize, const ClipReader& read);
// The check on the file at `path`.
ClipHeader CheckClipHeader(const wchar_t* path);
