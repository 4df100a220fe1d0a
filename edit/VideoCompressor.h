// CVideoCompressor: re-encodes a video file with one of the video
// compressors installed in DirectShow into an AVI file, through a graph of
// its own (source, an RGB24 sample grabber, the compressor, the AVI
// multiplexer and file writer; the sound track copied as it is). The run
// happens on the calling thread: it calls back every 100 ms with the
// progress, and the callback pumps the caller's messages and says whether
// to go on. The output file is kept only when the run completed; a failed
// or cancelled run leaves none.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "framework/Afx.h"

struct IBaseFilter;

class CVideoCompressor {
public:
    enum Result { kDone, kCancelled, kFailed };

    // The friendly names of the installed video compressors, in the
    // system's order; false (with a message key or text in *error) when the
    // system's enumerator cannot be made.
    static bool ListCompressors(std::vector<CString>* names, CString* error);
    // The compressor at `index` of that list as a filter (add-referenced);
    // null with *error set when it cannot be bound.
    static IBaseFilter* BindCompressor(int index, CString* error);
    // Reads the source's streams through the media detector: false with
    // the failing step's message in *error.
    static bool ProbeMediaFile(const char* path, CString* error);

    // Compresses `source` into `output` with `compressor` (not taken
    // over). `progress` gets 0..100 and returns false to cancel. On kFailed
    // *error holds the message of the step that failed (a text, or a
    // language key when it starts with "COMPRESSVIDEO_").
    static Result Compress(const char* source, const char* output, IBaseFilter* compressor,
                           const std::function<bool(int)>& progress, CString* error);
    // How long a source whose length reads as 0 is taken to be, in 100 ns.
    static const LONGLONG kDefaultDuration = 200000000;
};
