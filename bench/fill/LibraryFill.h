// Fills a library with generated photos through the library operations:
// categories, albums, and photos whose files and 100 x 100 thumbnails are
// real JPEG pictures in the photo store. Used by the fill tool, the
// thumbnail benchmark and the browser tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAlbumDB;

// An album of `photos` generated pictures (captions "<prefix> <n>") in a
// category of the type; the album's UID, or -1 with *error set.
int32_t FillAlbum(CAlbumDB& db, const char* type, int32_t categoryUID, const char* albumName, int photos,
                  const char* captionPrefix, std::string* error);

// `categories` categories of `albums` albums of `photos` photos each, for
// every type letter in `types` (only W, L, O, A, C, F: photo tabs). Names
// carry a quote and a per cent sign, as users' names do. False with *error.
bool FillLibrary(CAlbumDB& db, const char* types, int categories, int albums, int photos, std::string* error);
