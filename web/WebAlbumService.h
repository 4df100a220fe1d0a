// CWebAlbumService: the album web service as the library's records and the
// album upload see it, over one request opened on the session's
// synchronisation address for the object's lifetime.
#pragma once

#include <memory>

#include "library/AlbumService.h"

class CHttpClient;
class CWebSession;

class CWebAlbumService : public CAlbumService {
public:
    // Opens the request; IsOpen() tells whether that worked (no message).
    explicit CWebAlbumService(CWebSession& session);
    ~CWebAlbumService() override;

    bool IsOpen() const { return m_request != nullptr; }

    int32_t AddCategory(const char* name, const char* notes) override;
    bool SynchAlbum(const CAlbumRecord& album, int32_t* serviceId, CString* updateStamp) override;
    int32_t UploadPhoto(int32_t albumServiceId, int32_t photoUID, CAlbumDB* db, CString* updateStamp,
                        CString* tempPath) override;

private:
    CWebAlbumService(const CWebAlbumService&) = delete;
    CWebAlbumService& operator=(const CWebAlbumService&) = delete;

    CWebSession& m_session;
    std::unique_ptr<CHttpClient> m_request;
};
