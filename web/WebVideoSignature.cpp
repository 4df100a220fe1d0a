// Two exchanges with shapes of their own: one video's upload, and the
// user's signature picture (set, uploaded, and brought up to the service's
// stamp during a full download).
#include "web/WebSession.h"

#include <memory>

#include "library/AlbumDB.h"
#include "base/FileHelpers.h"
#include "picture/PictureHelpers.h"
#include "library/SqlText.h"
#include "image/PixImage.h"
#include "web/HttpClient.h"
#include "web/WebMessages.h"

namespace {

// Fields are zero-padded, so month 3 and hour 9 give 03 and 09 and the stamp keeps a fixed width.
CString LocalTimeStamp()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString stamp;
    stamp.Format("%4d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
    return stamp;
}

}  // namespace

// Empty while there is no shared database object, since the folder comes from it.
CString GetSignatureFilePath()
{
    CString path;
    if (g_pAlbumDB)
        path.Format("%s\\Signature.jpg", static_cast<const char*>(g_pAlbumDB->GetDataFolder()));
    return path;
}

// Compares for equality, not for order: an older stamp counts as changed too. A null stamp is
// compared as an empty text.
bool IsSignatureChanged(const char* stamp, CAlbumDB* db)
{
    if (!db)
        db = g_pAlbumDB;
    return db->GetConfigString("SignatureUD") != (stamp ? stamp : "");
}

// Returns 1 on success, 0 for a missing video row or no reply, and -100 for a refusal or a reply
// without both ids. The data travel as attributes of the root element, which SendSynchRequest
// posts unwrapped for entity V; that is why the root with its token is built here.
int CWebSession::SynchUploadVideo(int videoId, CHttpClient* client, const char* videoPath, const char* secondPath,
                                  CAlbumDB* db)
{
    if (!db)
        db = g_pAlbumDB;
    const CString videoServiceId = db->QueryString(SqlText("select vluid from video where uid=%d", videoId));
    CString albumName, albumServiceId;
    {
        // A video whose album row is not found is still sent, with an empty album name and id.
        CSQLiteCursor album = db->ExecuteQuery(
            SqlText("Select name,vluid from albumv where uid=(select puid from video where uid=%d)", videoId));
        if (!album.AtEnd()) {
            albumName = album.GetTextColumn(0);
            albumServiceId = album.GetTextColumn(1);
        }
    }
    CString name, notes, takeDate, takePlace, width, height;
    {
        // PUID is column 4 and is skipped, so width and height are columns 5 and 6. The filesize
        // column is not used: Size is measured from the file itself.
        CSQLiteCursor row = db->ExecuteQuery(SqlText(
            "Select Name, Notes, TakeDate, TakePlace, PUID ,width,height,filesize From video where UID=%d", videoId));
        if (row.AtEnd()) {
            WebMessageBoxKey("IDS_SYNCH_SYSTEMERROR1");
            return 0;
        }
        name = row.GetTextColumn(0);
        notes = row.GetTextColumn(1);
        takeDate = row.GetTextColumn(2);
        takePlace = row.GetTextColumn(3);
        width = row.GetTextColumn(5);
        height = row.GetTextColumn(6);
    }
    const CString keywords = db->GetKeywords(videoId, CAlbumDB::LinkOwner::Video);
    const CString persons = db->GetPersons(videoId, CAlbumDB::LinkOwner::Video);
    CString size;
    size.Format("%lld", static_cast<long long>(GetFileLength(videoPath)));

    XmlElementPtr root = BuildSynchRequest(g_pAlbumDB ? g_pAlbumDB : db);
    const struct {
        const char* name;
        CString value;
    } attributes[] = {
        {"Type", "V"},          {"Action", "Upload"},    {"VLCUID", ""},        {"VLAUID", albumServiceId},
        {"VLUID", videoServiceId}, {"CName", ""},        {"AName", albumName},  {"Name", name},
        {"TakeTime", takeDate}, {"TakePlace", takePlace}, {"Keywords", keywords}, {"Persons", persons},
        {"Notes", notes},       {"Size", size},          {"Width", width},      {"Height", height},
    };
    for (const auto& attribute : attributes)
        SetXMLAttribute(root.Get(), attribute.name, attribute.value);

    XmlElementPtr reply = SendSynchRequest(root.Get(), videoPath, client, "V", secondPath);
    const ReplyCheck check = CheckReply(reply.Get(), "IDS_SYNCH_SYSTEMERROR1");
    if (check != kReplyAccepted)
        return check == kReplyRefused ? -100 : 0;
    // The ids go into the library as numbers; a reply without them is a
    // refusal, not an upload.
    const int albumVLUID = GetXMLAttributeNumber(reply.Get(), "VLAUID", 0);
    const int videoVLUID = GetXMLAttributeNumber(reply.Get(), "VLUID", 0);
    if (albumVLUID <= 0 || videoVLUID <= 0) {
        WebMessageBoxKey("IDS_SYNCH_SYSTEMERROR1");
        return -100;
    }
    // Both ids are written or neither: a failure in the second update takes back the first, and
    // the exception goes on to the caller.
    db->BeginTransaction();
    try {
        db->ExecSQL(SqlText("update albumv set vluid=%d where uid=(select puid from video where uid=%d)", albumVLUID,
                            videoId));
        db->ExecSQL(SqlText("update video set vluid=%d where uid=%d", videoVLUID, videoId));
    } catch (...) {
        db->RollbackTransaction();
        throw;
    }
    db->CommitTransaction();
    return 1;
}

// Makes the picture the local signature first and then tries to upload it. The result speaks only
// for the local part: it is true even when the upload fails or there is no session token.
bool CWebSession::SetSignaturePicture(const char* picturePath)
{
    if (!picturePath)
        return false;
    std::unique_ptr<CPixImage> picture;
    if (GetFileExtension(picturePath).CompareNoCase("gif") == 0) {
        picture.reset(LoadGifAsJpeg(picturePath));
    } else {
        picture.reset(new CPixImage);
        if (!picture->Load(picturePath, PIXIMAGE_FORMAT_UNKNOWN))
            picture.reset();
    }
    if (!picture || !picture->IsValid())
        return false;
    const CString signature = GetSignatureFilePath();
    const CString backup = signature + ".jpg";
    const bool hadSignature = IsExistingFile(signature);
    // The copy must exist before the thumbnail is written over the old file; if it cannot be made,
    // the change is not started.
    if (hadSignature && !CopyFileA(signature, backup, FALSE))
        return false;
    if (!MakeThumbnail(picture.get(), signature)) {
        if (hadSignature)
            CopyFileA(backup, signature, FALSE);
        return false;
    }
    const CString stamp = LocalTimeStamp();
    // A successful upload has already stored the service's stamp, which the local time must not
    // overwrite. Without a token the upload is not tried and the local time is stored.
    if (GetToken().IsEmpty() || SynchUploadSignature(signature) != 1)
        g_pAlbumDB->SetConfigString("SignatureUD", stamp);
    return true;
}

// Returns 1 or 0; a connection that cannot be opened gives 0 with no message from here. On
// acceptance the service's stamp is stored, so DownloadSignature does not fetch the same picture
// back while the stamps agree.
int CWebSession::SynchUploadSignature(const char* filePath)
{
    std::unique_ptr<CHttpClient> client(OpenRequest(nullptr));
    if (!client)
        return 0;
    XmlElementPtr root = BuildSynchRequest(g_pAlbumDB);
    XmlElementPtr action = CreateSynchAction("AU");
    SetXMLAttribute(action.Get(), "Entity", "S");
    SetXMLAttribute(action.Get(), "ImageType", "JPG");
    AppendXMLChild(root.Get(), action.Get());
    XmlElementPtr reply = client->PostRequest(root.Get(), filePath, false);
    client->Close();
    client.reset();
    if (CheckReply(reply.Get(), "IDS_SYNCH_SYSTEMERROR1") != kReplyAccepted)
        return 0;
    g_pAlbumDB->SetConfigString("SignatureUD", GetXMLAttribute(reply.Get(), "UD"));
    return 1;
}

// Returns 1 also when nothing has to be fetched: no stamp, or one equal to the stored one.
// Otherwise a missing path gives 0, and DownloadURL's result is passed on.
int CWebSession::DownloadSignature(IXMLDOMElement* signature, CHttpClient* client, CAlbumDB* db)
{
    const CString stamp = GetXMLAttribute(signature, "UD");
    if (stamp.IsEmpty() || !IsSignatureChanged(stamp, db))
        return 1;
    // The picture lives at the element's own address, not at the
    // synchronisation page the caller's client is connected to.
    const CString path = GetXMLAttribute(signature, "Path");
    if (path.IsEmpty())
        return 0;
    const int result = DownloadURL(path, GetSignatureFilePath());
    // Stored only after the download succeeded: stored earlier, a failed one would look up to date
    // and not be tried again.
    if (result == 1)
        (db ? db : g_pAlbumDB)->SetConfigString("SignatureUD", stamp);
    return result;
}
