// Moving a photo or video of the library into another album of its type,
// as the photo dialogs and the move-album bar do it.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/CString.h"

class CAlbumDB;

// Writes an item's rows and, when toAlbum differs from the album the row
// names, moves it there: its file and thumbnail first, then in one
// transaction with updateRow (may be empty) the row's album, both albums'
// counts and covers, the old album's order closed up, the item last in
// the new album and, for toCategory above 0, the new album its category's
// default. When the rows cannot be written the file goes back.
//
// False when anything failed; *error (may be null) then holds the user's
// text and the library and the files are as they were.
bool MoveItemToAlbum(CAlbumDB& db, const char* type, bool video, int32_t uid, int32_t toAlbum, int32_t toCategory,
                     const std::function<void()>& updateRow, CString* error);

// The user's text for a failed library statement or a failure thrown by
// one (inside a catch handler).
CString DescribeCurrentLibraryFailure(CAlbumDB& db);
