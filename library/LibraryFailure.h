// What the user is told when the library cannot be used: a statement failed
// because another program holds the file busy, the file is damaged, the
// disk is full, or it cannot be read or written. The text names the file so
// the user knows which one to look after; nothing here touches the file.
#pragma once

#include "sqlite/SQLiteException.h"
#include "framework/CString.h"

// The library file of the shared library object (<data folder>\VellumarXP.data),
// or of the data folder the registry names when there is none yet.
CString LibraryFilePath();

// True when the error says the file is damaged or is no database at all.
bool IsDamagedLibraryFailure(const CSQLiteException& error);

// The message for a failed library statement on the given file.
CString DescribeLibraryFailure(const CSQLiteException& error, const CString& libraryFile);
