// The type letters of the library and the tables they select.
#pragma once

#include "library/AlbumDB.h"

// "W", "V" or "G": the suffix of the album table (AlbumW, AlbumV, AlbumG)
// that holds albums of this type letter.
const char* AlbumTableSuffix(const char* type);
// True for the seven tab letters W, L, O, A, C, F, V.
bool IsLibraryType(const char* type);
// The table name when it is one of the library's tables (any case), so a
// name can be put into SQL; throws CSQLiteException for any other.
const char* CheckedTableName(const char* table);
// The shared instance; throws CSQLiteException when there is none.
CAlbumDB& SharedAlbumDB();

class CXmlAttributeSource;
// The attribute as a number; throws CSQLiteException when it is not a
// decimal number that fits 32 bits (a service value must never reach SQL
// as text).
int32_t LibraryServiceInt(const CXmlAttributeSource& element, const char* name);
// A service id (a number above 0), else throws CSQLiteException.
int32_t LibraryServiceId(const CXmlAttributeSource& element, const char* name);
int32_t CheckServiceId(int32_t serviceId);
// A width or height from the service: a number, 0 or more.
int32_t LibraryServiceSize(const CXmlAttributeSource& element, const char* name);
