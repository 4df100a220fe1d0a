// Whether a JPEG file's coded picture data is whole, without decoding the
// picture: the entropy-coded data of every scan is walked to the end-of-
// image marker at the smallest scale and thrown away. A thumbnail taken
// from the camera's embedded picture says nothing of the photo's own data;
// this tells a photo a broken card or copy damaged inside from a sound one
// for a fraction of a decode.
#pragma once

// True when the file at `path` reads as a JPEG picture whose coded data
// runs whole to its end-of-image marker: no bad code, no marker where data
// should be, no data where the marker should be and no early end. False for
// a file that cannot be read or is no JPEG picture.
bool IsJpegDataWhole(const char* path);
