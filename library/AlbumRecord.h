// CAlbumRecord: one album row (AlbumG, or read from AlbumV) carried between
// the database, the dialogs and the web service, with the service's ids of
// the album and of its category. Used to file a copy of an album under a
// web category before its photos are uploaded.
#pragma once

#include <cstdint>

#include "library/AlbumService.h"
#include "framework/CString.h"

class CAlbumDB;

class CAlbumRecord {
public:
    // type: the letter of the album to create; db: the shared one when null.
    explicit CAlbumRecord(const char* type, CAlbumDB* db = nullptr);
    virtual ~CAlbumRecord() = default;

    // Reads the source album (kind "V": a video album) into the record for
    // category m_nPUID, set by the caller first. When the category already
    // holds an album of that name (an "O" album for photos), the record
    // becomes that album instead, with its service id and Last update.
    // Always true.
    bool Load(int32_t sourceUID, const char* kind);
    // Fills the service ids of the album and its category that are still 0.
    void LoadVLUIDs();
    // Adds the album to the service (no service id yet) or updates it
    // there; an add takes the service's id, both take its update stamp.
    // False when the service refused or could not be reached: the record
    // and the rows stay as they were.
    bool SynchToService();
    // A record that is not new is on the service already: nothing is sent.
    bool SynchIfNew();
    // New: inserts the row, its keywords and persons, files it under the
    // year category of its date (made when missing); else only its
    // LastUpdate, never an empty one. Either way the album becomes its
    // category's cover.
    void Save();
    void SetPhotoCount(int32_t count);
    void AddPhotoCount(int32_t count);
    // The name of the category that holds the album (empty when none).
    static CString GetAlbumCategoryName(int32_t albumUID, CAlbumDB* db = nullptr);

    CAlbumService* m_pService = nullptr;  // set by the caller
    CAlbumDB* m_pDB;
    CString m_strType;
    bool m_bIsNew = false;
    int32_t m_nUID = 0;
    int32_t m_nPUID = 0;
    int32_t m_nPhotos = 0;
    int32_t m_nVLUID = 0;
    int32_t m_nCategoryVLUID = 0;
    CString m_strYear;
    int32_t m_nYearCategory = 0;  // the year category Save created, else 0
    CString m_strName;
    CString m_strNotes;
    CString m_strKeywords;
    CString m_strPersons;
    CString m_strTakePlace;
    CString m_strTakeDate;
    CString m_strLastUpdate;
};
