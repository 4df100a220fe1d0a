// Whether a JPEG file's coded picture data looks whole, without decoding
// any of it: the marker segments are followed and the entropy-coded data of
// every scan is walked byte by byte to the end-of-image marker. A thumbnail
// taken from the camera's embedded picture says nothing of the photo's own
// data; this walk tells most photos that a failing card or copy damaged
// inside from sound ones for the cost of reading the file once.
#pragma once

// True when the file at `path` is a JPEG picture whose coded data runs to an
// end-of-image marker with nothing out of place on the way: every marker in
// the data is a byte stuffing, a fill or the restart marker due next (as
// many restart markers as the frame's blocks call for), no long run of zero
// bytes (a lost sector; coded data never holds one), and after the end
// marker only padding or a further picture. False for a file that cannot
// be read or is no JPEG picture. Damage that keeps all of that (a stretch
// of coded data left out between restart markers) is not seen.
bool IsJpegDataWhole(const char* path);
