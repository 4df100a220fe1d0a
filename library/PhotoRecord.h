// CPhotoRecord: the fields of one Photo row that travel to the web service
// when a photo's description changes, with the service's ids of the photo
// and of its album.
#pragma once

#include <cstdint>

#include "framework/CString.h"

class CPhotoRecord {
public:
    explicit CPhotoRecord(const char* type) : m_strType(type) {}
    virtual ~CPhotoRecord() = default;

    // Reads the service ids of the photo (when UID is set) and of its album
    // (when PUID is set) from the shared album database.
    void LoadVLUIDs();

    int32_t m_nUID = 0;
    int32_t m_nReserved1 = 0;
    int32_t m_nPUID = 0;
    int32_t m_nVLUID = 0;
    int32_t m_nAlbumVLUID = 0;
    int32_t m_nReserved2 = 0;
    int32_t m_nReserved3 = 0;
    int32_t m_nReserved4 = 0;
    CString m_strType;
    CString m_strName;
    CString m_strNotes;
    CString m_strTakeDate;
    CString m_strTakePlace;
    CString m_strPersons;
    CString m_strKeywords;
    CString m_strLastUpdate;
};
