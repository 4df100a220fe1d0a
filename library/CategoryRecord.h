// CCategoryRecord: one Category row carried between the database, the
// dialogs and the web service, with the service's id of the category.
//
// The record owns no connection: it works on the album database it was
// given (the shared one when none). Making sure a web category exists on
// the service goes through the album service the caller installs.
#pragma once

#include <cstdint>

#include "library/AlbumService.h"
#include "framework/CString.h"

class CAlbumDB;
class CSQLiteCursor;

class CCategoryRecord {
public:
    // Loads the category of that name under the type's first branch; a
    // year category of the same name under the time branch is another
    // category and is not found.
    CCategoryRecord(const char* type, const char* name, CAlbumDB* db = nullptr);

    // Takes the cursor's row (columns UID, VLUID, Name, Type, PUID, Notes,
    // DUID); without a row the record is new and its ids are 0.
    void LoadFromCursor(CSQLiteCursor& cursor);
    // Inserts the row unless it exists; a PUID of 0 files it under the
    // type's first branch. With setBranchDefault the branch remembers it
    // as its chosen category. Returns the UID.
    int32_t Insert(bool setBranchDefault);
    // A web category that exists locally and on the service sends nothing;
    // otherwise the service creates it and its id is stored in the row
    // (inserted when missing). False when the service refused.
    bool EnsureOnService();

    CAlbumService* m_pService = nullptr;  // set by the caller
    CString m_strType;
    CString m_strName;
    CString m_strNotes;
    bool m_bIsNew = true;
    int32_t m_nUID = 0;
    int32_t m_nPUID = 0;
    int32_t m_nVLUID = 0;
    int32_t m_nDUID = 0;

private:
    CAlbumDB* m_pDB;
};
