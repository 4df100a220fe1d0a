/*
 * Checks type letters and table names before they select a table or go into SQL.
 */
#include "library/LibraryTypes.h"

#include <sqlite3.h>
#include <cstring>

const char* AlbumTableSuffix(const char* type)
{
    if (type && std::strcmp(type, "W") == 0)
        return "W";
    if (type && std::strcmp(type, "V") == 0)
        return "V";
    return "G";
}

bool IsLibraryType(const char* type)
{
    // The empty text must be refused before strchr, which would also find the terminating zero.
    return type && type[0] && !type[1] && std::strchr("WLOACFV", type[0]);
}

const char* CheckedTableName(const char* table)
{
    static const char* const kTables[] = {"Branch", "Category", "AlbumW", "AlbumG", "AlbumV", "Photo", "Video"};
    // Hands back the list's own literal, not the caller's text: "photo" gives "Photo".
    for (const char* known : kTables)
        if (table && CString(table).CompareNoCase(known) == 0)
            return known;
    throw CSQLiteException(SQLITE_MISUSE, "not a library table");
}

CAlbumDB& SharedAlbumDB()
{
    if (!g_pAlbumDB)
        throw CSQLiteException(SQLITE_MISUSE, "the library is not open");
    return *g_pAlbumDB;
}
