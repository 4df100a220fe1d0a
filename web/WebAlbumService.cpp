/*
 * Library calls are forwarded to the session over the one request opened in the constructor, with
 * album records copied into the session's own structure. If that request could not be opened, they
 * return 0 or false without reaching the session.
 */
#include "web/WebAlbumService.h"

#include "library/AlbumRecord.h"
#include "web/HttpClient.h"
#include "web/WebSession.h"

CWebAlbumService::CWebAlbumService(CWebSession& session) : m_session(session), m_request(session.OpenRequest(nullptr))
{
}

CWebAlbumService::~CWebAlbumService()
{
    if (m_request)
        m_request->Close();
}

int32_t CWebAlbumService::AddCategory(const char* name, const char* notes)
{
    if (!m_request)
        return 0;
    return m_session.SynchAddCategory(name, notes, m_request.get());
}

bool CWebAlbumService::SynchAlbum(const CAlbumRecord& album, int32_t* serviceId, CString* updateStamp)
{
    if (!m_request)
        return false;
    // With service id 57, a local id of 12 is passed as 12 and one of 0 as 1; without a service
    // id, 0 is passed whatever the local id.
    WebAlbumInfo info;
    // The session adds what has no service id yet and updates the rest.
    info.localId = album.m_nVLUID > 0 ? (album.m_nUID > 0 ? album.m_nUID : 1) : 0;
    info.serviceId = album.m_nVLUID;
    info.categoryServiceId = album.m_nCategoryVLUID;
    info.name = album.m_strName;
    info.notes = album.m_strNotes;
    info.takeDate = album.m_strTakeDate;
    info.takePlace = album.m_strTakePlace;
    info.keywords = album.m_strKeywords;
    info.persons = album.m_strPersons;
    if (!m_session.SynchAlbum(info, m_request.get()))
        return false;
    // Read back from info after the call; on failure the caller's variables stay untouched.
    if (serviceId)
        *serviceId = info.serviceId;
    if (updateStamp)
        *updateStamp = info.updateStamp;
    return true;
}

int32_t CWebAlbumService::UploadPhoto(int32_t albumServiceId, int32_t photoUID, CAlbumDB* db, CString* updateStamp,
                                      CString* tempPath)
{
    if (!m_request)
        return 0;
    CString stamp, temp;
    const int result = m_session.SynchUploadPhoto(albumServiceId, photoUID, m_request.get(), stamp, temp, db);
    // Stamp and path are handed out even when the result is 0.
    if (updateStamp)
        *updateStamp = stamp;
    if (tempPath)
        *tempPath = temp;
    return result;
}
