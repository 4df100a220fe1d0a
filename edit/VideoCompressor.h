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

#include <mmreg.h>

#include <cstdint>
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
    // null with *error set when it cannot be bound. *fourcc (when given)
    // gets the codec's FOURCC when the compressor is a codec driver the
    // system wraps, else 0.
    static IBaseFilter* BindCompressor(int index, CString* error, uint32_t* fourcc = nullptr);
    // Reads the source's streams through the media detector: false with
    // the failing step's message in *error. *width and *height (when given)
    // get the picture's size, 0 when the detector gives none; *sound (when
    // given) the sound's format as it decodes, all 0 without a sound
    // stream. Nothing of the clip is decoded for it.
    static bool ProbeMediaFile(const char* path, CString* error, long* width = nullptr, long* height = nullptr,
                               WAVEFORMATEX* sound = nullptr);
    // Whether the compressor at `index` of the list takes the 24-bit frames
    // of a width x height clip the run hands it. A compressor that is no
    // codec driver is asked by the graph only, so it counts as taking them.
    static bool CompressorAccepts(int index, long width, long height);

    // Compresses `source` into `output` with `compressor` (not taken
    // over), whose codec FOURCC BindCompressor gave (0 when none).
    // `progress` gets 0..100 and returns false to cancel. On kFailed
    // *error holds the message of the step that failed (a text, or a
    // language key when it starts with "COMPRESSVIDEO_").
    //
    // The run goes through a DirectShow graph where the system can run
    // one with this compressor; where it cannot (see GraphCanRun) the
    // codec driver compresses frames read through AVIFile instead.
    static Result Compress(const char* source, const char* output, IBaseFilter* compressor, uint32_t fourcc,
                           const std::function<bool(int)>& progress, CString* error);
    // Whether the system's compression graph can run this compressor.
    // Wine's wrapper of codec drivers crashes inside the system, in its
    // buffer negotiation with Wine's AVI multiplexer, so there a graph is
    // never tried with it (the crash cannot be caught in the program).
    static bool GraphCanRun(IBaseFilter* compressor);
    // The codec run alone (AVI sources); public for tests and tools.
    static Result CompressThroughCodec(const char* source, const char* output, uint32_t fourcc,
                                       const std::function<bool(int)>& progress, CString* error);
    // How long a source whose length reads as 0 is taken to be, in 100 ns.
    static const LONGLONG kDefaultDuration = 200000000;
};
