#include "app/PhotoWebRequest.h"

#include <memory>

#include "base/XmlHelpers.h"
#include "library/AlbumDB.h"
#include "library/AlbumRecord.h"
#include "browser/PhotoWebRequest.h"
#include "web/HttpClient.h"
#include "web/WebSession.h"

namespace {

class CSessionPhotoRequest : public CPhotoWebRequest {
public:
    CSessionPhotoRequest(CWebSession& session, CHttpClient* client) : m_session(session), m_client(client) {}
    ~CSessionPhotoRequest() override { m_client->Close(); }

    int32_t AddCategory(const char* name, const char* notes) override
    {
        return m_session.SynchAddCategory(name, notes, m_client.get());
    }

    bool AddAlbum(CAlbumRecord& album) override
    {
        WebAlbumInfo info;
        info.categoryServiceId = album.m_nCategoryVLUID;
        info.name = album.m_strName;
        info.notes = album.m_strNotes;
        info.takeDate = album.m_strTakeDate;
        info.takePlace = album.m_strTakePlace;
        info.keywords = album.m_strKeywords;
        info.persons = album.m_strPersons;
        // Every later request names the album by its service id: an add
        // that brings none back did not make a usable album.
        if (m_session.SynchAlbum(info) != 1 || info.serviceId <= 0)
            return false;
        album.m_nVLUID = info.serviceId;
        album.m_strLastUpdate = info.updateStamp;
        return true;
    }

    int32_t UploadPhoto(int32_t albumServiceId, int32_t photoUID, CString* updateStamp, CString* tempPath) override
    {
        CString stamp, temp;
        const int result = m_session.SynchUploadPhoto(albumServiceId, photoUID, m_client.get(), stamp, temp, nullptr);
        *updateStamp = stamp;
        *tempPath = temp;
        return result;
    }

    bool CheckVideo(const char* serviceId, const char* size, CString* status, CString* error) override
    {
        XmlElementPtr check = m_session.BuildSynchRequest(g_pAlbumDB);
        SetXMLAttribute(check.Get(), "Type", "V");
        SetXMLAttribute(check.Get(), "Action", "Check");
        SetXMLAttribute(check.Get(), "VLUID", serviceId);
        SetXMLAttribute(check.Get(), "Size", size);
        XmlElementPtr reply = m_session.SendSynchRequest(check.Get(), nullptr, m_client.get(), "V", nullptr);
        if (!reply)
            return false;
        *status = GetXMLAttribute(reply.Get(), "Status");
        *error = GetXMLAttribute(reply.Get(), "Error");
        // A session the service no longer knows ends here as after any
        // other request; the view tells the user to log in again.
        if (CWebSession::IsSessionRefused(reply.Get()))
            m_session.EndSession();
        return true;
    }

    int UploadVideo(int32_t videoUID, const char* jpgPath, const char* flvPath) override
    {
        // The Flash video goes first: the service splits the body at the
        // size it is told, which is the video's.
        return m_session.SynchUploadVideo(videoUID, m_client.get(), flvPath, jpgPath, nullptr);
    }

private:
    CWebSession& m_session;
    std::unique_ptr<CHttpClient> m_client;
};

}  // namespace

CPhotoWebRequest* OpenSessionPhotoRequest(CWebSession& session)
{
    CHttpClient* client = session.OpenRequest(nullptr);
    return client ? new CSessionPhotoRequest(session, client) : nullptr;
}
