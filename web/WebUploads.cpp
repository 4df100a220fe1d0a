// The requests that carry local changes to the service: categories,
// albums and photos added, updated, replaced and deleted.
#include "web/WebSession.h"

#include <memory>

#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "base/FileHelpers.h"
#include "picture/PictureHelpers.h"
#include "library/SqlText.h"
#include "web/HttpClient.h"
#include "web/WebMessages.h"

namespace {

// The seven data attributes of a photo's P child.
void SetPhotoAttributes(IXMLDOMElement* photo, const char* name, const char* notes, const char* date,
                        const char* place, const char* keywords, const char* persons)
{
    SetXMLAttribute(photo, "Name", name);
    SetXMLAttribute(photo, "Notes", notes);
    SetXMLAttribute(photo, "Date", date);
    SetXMLAttribute(photo, "Place", place);
    SetXMLAttribute(photo, "Keywords", keywords);
    SetXMLAttribute(photo, "Persons", persons);
    // Fixed rather than read from the library: SynchUploadPhoto re-encodes the picture to JPEG
    // before sending it.
    SetXMLAttribute(photo, "ImageType", "JPG");
}

// The shared document when there is one; a worker without it builds on its
// own database object's document.
CAlbumDB* RequestDocumentOwner(CAlbumDB* db) { return g_pAlbumDB ? g_pAlbumDB : db; }

}  // namespace

// The caller adds Entity, the ids and the data child afterwards; a null operation leaves the Name
// attribute out altogether.
XmlElementPtr CreateSynchAction(const char* operation)
{
    XmlElementPtr action = CreateXmlElement(g_pAlbumDB, "Action");
    if (operation)
        SetXMLAttribute(action.Get(), "Name", operation);
    return action;
}

// Only a Status of F counts as a refusal: a reply with another value passes, while a missing reply
// (null) gives 0.
int CWebSession::IsReplySuccess(IXMLDOMElement* reply)
{
    return reply && GetXMLAttribute(reply, "Status") != "F" ? 1 : 0;
}

// Turns a reply into one of three outcomes and tells the user about both bad ones, so callers need
// no message of their own for them. A missing reply and a refusal stay apart because the photo and
// video uploads return 0 for the first and -100 for the second.
CWebSession::ReplyCheck CWebSession::CheckReply(IXMLDOMElement* reply, const char* refusalKey)
{
    if (!reply) {
        ShowConnectionFailed();
        return kReplyMissing;
    }
    if (IsReplySuccess(reply))
        return kReplyAccepted;
    if (IsSessionRefused(reply)) {
        // Every later request would be refused the same way: the session
        // ends here and the user is asked to log in again.
        EndSession();
        WebMessageBoxKey("IDS_SESSION_ENDED");
        return kReplyRefused;
    }
    // The service's own words win; the caller's key is used only when the reply carries no Error
    // text.
    const CString error = GetXMLAttribute(reply, "Error");
    if (error.IsEmpty())
        WebMessageBoxKey(refusalKey);
    else
        WebMessageBox(error);
    return kReplyRefused;
}

// The token is read while the root is built, so the root belongs to the session of that moment and
// is best made just before sending.
XmlElementPtr CWebSession::BuildSynchRequest(CAlbumDB* db)
{
    XmlElementPtr root = CreateXmlElement(db, "Synch");
    SetXMLAttribute(root.Get(), "Token", GetToken());
    return root;
}

// Callers pass a bare action and it is wrapped in a Synch root here. The exception is entity V:
// its element is already a complete request with a token, so it is posted as it stands, and only
// there is secondFile used. With a null client, a connection is opened and closed for this one
// request; a client passed in stays open, so the caller can send more over it. A null result means
// no connection or no reply.
XmlElementPtr CWebSession::SendSynchRequest(IXMLDOMElement* action, const char* bodyFile, CHttpClient* client,
                                            const char* entityType, const char* secondFile)
{
    std::unique_ptr<CHttpClient> own;
    if (!client) {
        own.reset(OpenRequest(nullptr));
        if (!own) {
            ShowConnectionFailed();
            return XmlElementPtr();
        }
        client = own.get();
    }
    XmlElementPtr reply;
    if (entityType && CString(entityType).CompareNoCase("V") == 0) {
        reply = client->PostRequestFiles(action, bodyFile, true, secondFile);
    } else {
        XmlElementPtr root = BuildSynchRequest(g_pAlbumDB);
        AppendXMLChild(root.Get(), action);
        reply = client->PostRequest(root.Get(), bodyFile, true);
    }
    if (own)
        own->Close();
    return reply;
}

// Returns the new service id, or 0 for a failure. The local library is not touched, so the id is
// lost unless the caller keeps it.
int CWebSession::SynchAddCategory(const char* name, const char* notes, CHttpClient* client)
{
    XmlElementPtr action = CreateSynchAction("A");
    SetXMLAttribute(action.Get(), "Entity", "C");
    XmlElementPtr category = CreateXmlElement(g_pAlbumDB, "C");
    SetXMLAttribute(category.Get(), "Name", name);
    SetXMLAttribute(category.Get(), "Notes", notes ? notes : "");
    AppendXMLChild(action.Get(), category.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), nullptr, client, "C", nullptr);
    if (CheckReply(reply.Get(), "IDS_SYNCH_INCONSISTENT") != kReplyAccepted)
        return 0;
    // Albums are filed under the category by this id: an accepted add
    // without one is a failure the user must hear of.
    const int serviceId = GetXMLAttributeNumber(reply.Get(), "UID", 0);
    if (serviceId <= 0)
        WebMessageBoxKey("IDS_SYNCH_INCONSISTENT");
    return serviceId > 0 ? serviceId : 0;
}

// localId alone decides between add and update: 0 or less sends A, anything above sends U,
// whatever serviceId holds. The album object changes only after an accepted reply: an add fills in
// serviceId, and both forms take the new updateStamp. Returns 1 or 0.
int CWebSession::SynchAlbum(WebAlbumInfo& album, CHttpClient* request)
{
    std::unique_ptr<CHttpClient> own;
    if (!request) {
        own.reset(OpenRequest(nullptr));
        if (!own) {
            ShowConnectionFailed();
            return 0;
        }
        request = own.get();
    }
    const bool isNew = album.localId <= 0;
    XmlElementPtr action = CreateSynchAction(isNew ? "A" : "U");
    SetXMLAttribute(action.Get(), "Entity", "A");
    SetXMLAttributeInt(action.Get(), "CUID", album.categoryServiceId);
    SetXMLAttributeInt(action.Get(), "UID", album.serviceId);
    XmlElementPtr data = CreateXmlElement(g_pAlbumDB, "A");
    SetXMLAttribute(data.Get(), "Name", album.name);
    SetXMLAttribute(data.Get(), "Notes", album.notes);
    SetXMLAttribute(data.Get(), "Date", album.takeDate);
    SetXMLAttribute(data.Get(), "Place", album.takePlace);
    SetXMLAttribute(data.Get(), "Keywords", album.keywords);
    SetXMLAttribute(data.Get(), "Persons", album.persons);
    AppendXMLChild(action.Get(), data.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), nullptr, request, "A", nullptr);
    // Closed before the reply is checked, as CheckReply may stop in a message box.
    if (own)
        own->Close();
    if (CheckReply(reply.Get(), "IDS_SYNCH_INCONSISTENT") != kReplyAccepted)
        return 0;
    if (isNew) {
        // The album's service id is what every later request names it by:
        // an add without one is of no use.
        const int serviceId = GetXMLAttributeNumber(reply.Get(), "UID", 0);
        if (serviceId <= 0) {
            WebMessageBoxKey("IDS_SYNCH_INCONSISTENT");
            return 0;
        }
        album.serviceId = serviceId;
    }
    album.updateStamp = GetXMLAttribute(reply.Get(), "UD");
    return 1;
}

// Returns the photo's service id (above 0) on success. 0 stands for a missing local row, a failed
// re-encode or no reply; -100 for a refusal or an accepted reply without a usable id. updateStamp
// is set only on success, whereas tempPath is set before the re-encode, and its file is not
// removed here.
int CWebSession::SynchUploadPhoto(int albumServiceId, int photoId, CHttpClient* client, CString& updateStamp,
                                  CString& tempPath, CAlbumDB* db)
{
    if (!db)
        db = g_pAlbumDB;
    CString name, notes, date, place;
    int albumId = 0;
    {
        // The block ends the cursor before the keyword and person lookups use the same database.
        // Columns count from 0, so PUID, seventh in the list, is column 6.
        CSQLiteCursor row = db->ExecuteQuery(
            SqlText("Select Name, Notes, TakeDate, TakePlace, Width,Height,PUID From Photo where UID=%d", photoId));
        if (row.AtEnd()) {
            WebMessageBoxKey("IDS_SYNCH_SYSTEMERROR1");
            return 0;
        }
        name = row.GetTextColumn(0);
        notes = row.GetTextColumn(1);
        date = row.GetTextColumn(2);
        place = row.GetTextColumn(3);
        albumId = row.GetIntColumn(6);
    }
    const CString keywords = db->GetKeywords(photoId, CAlbumDB::LinkOwner::Photo);
    const CString persons = db->GetPersons(photoId, CAlbumDB::LinkOwner::Photo);

    const CString picture = StorePhotoFile(db->GetDataFolder(), "L", albumId, photoId, true);
    // The suffix goes after the whole name, so the copy cannot overwrite the stored picture: a.jpg
    // becomes a.jpg.jpg.
    tempPath = picture + ".jpg";
    // A picture that cannot be re-encoded is not sent: the service would
    // keep an empty or stale photo under the new id.
    if (!ResaveJpeg(picture, tempPath, GetJpegQuality())) {
        WebMessageBoxKey("IDS_SYNCH_SYSTEMERROR1");
        return 0;
    }

    XmlElementPtr action = CreateSynchAction("A");
    SetXMLAttribute(action.Get(), "Entity", "P");
    SetXMLAttributeInt(action.Get(), "AUID", albumServiceId);
    XmlElementPtr data = CreateXmlElement(RequestDocumentOwner(db), "P");
    SetPhotoAttributes(data.Get(), name, notes, date, place, keywords, persons);
    AppendXMLChild(action.Get(), data.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), tempPath, client, "P", nullptr);
    const ReplyCheck check = CheckReply(reply.Get(), "IDS_SYNCH_INCONSISTENT");
    if (check != kReplyAccepted)
        return check == kReplyRefused ? -100 : 0;
    const int serviceId = GetXMLAttributeNumber(reply.Get(), "UID", 0);
    if (serviceId <= 0) {
        WebMessageBoxKey("IDS_SYNCH_INCONSISTENT");
        return -100;
    }
    updateStamp = GetXMLAttribute(reply.Get(), "UD");
    return serviceId;
}

// Sends the data attributes without a picture file, over a connection of its own. Only
// photo.updateStamp changes, and only when the service accepts; nothing is written to the library
// here.
int CWebSession::SynchUpdatePhotoInfo(WebPhotoInfo& photo)
{
    std::unique_ptr<CHttpClient> client(OpenRequest(nullptr));
    if (!client) {
        ShowConnectionFailed();
        return 0;
    }
    XmlElementPtr action = CreateSynchAction("U");
    SetXMLAttribute(action.Get(), "Entity", "P");
    SetXMLAttributeInt(action.Get(), "UID", photo.serviceId);
    SetXMLAttributeInt(action.Get(), "AUID", photo.albumServiceId);
    XmlElementPtr data = CreateXmlElement(g_pAlbumDB, "P");
    SetPhotoAttributes(data.Get(), photo.name, photo.notes, photo.takeDate, photo.takePlace, photo.keywords,
                       photo.persons);
    AppendXMLChild(action.Get(), data.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), nullptr, client.get(), "P", nullptr);
    client->Close();
    if (CheckReply(reply.Get(), "IDS_SYNCH_INCONSISTENT") != kReplyAccepted)
        return 0;
    photo.updateStamp = GetXMLAttribute(reply.Get(), "UD");
    return 1;
}

// Sends a new picture for a photo that already has a service id. The P child stays empty, so name,
// notes and the rest are not part of this request. An albumId of 0 means unknown and is looked up.
// Unlike SynchUploadPhoto, this updates the local row itself.
int CWebSession::SynchReplacePhotoFile(int photoServiceId, int photoId, CHttpClient* client, int albumId)
{
    if (albumId == 0)
        albumId = g_pAlbumDB->QueryInt(SqlText("Select PUID From Photo Where UID=%d", photoId));
    const CString picture = StorePhotoFile(g_pAlbumDB->GetDataFolder(), "O", albumId, photoId, true);

    XmlElementPtr action = CreateSynchAction("E");
    SetXMLAttribute(action.Get(), "Entity", "P");
    SetXMLAttributeInt(action.Get(), "UID", photoServiceId);
    XmlElementPtr data = CreateXmlElement(g_pAlbumDB, "P");
    AppendXMLChild(action.Get(), data.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), picture, client, "P", nullptr);
    if (CheckReply(reply.Get(), "IDS_SYNCH_INCONSISTENT") != kReplyAccepted)
        return 0;
    // Reached only after acceptance, so a failed replacement keeps its old mark and stamp. %Q puts
    // its own quotes round the text, which is why none are written here; the temporary string
    // holding the stamp lives until the statement ends.
    g_pAlbumDB->ExecSQL(SqlText("Update Photo Set Synching='N', LastUpdateF=%Q Where UID=%d",
                                static_cast<const char*>(GetXMLAttribute(reply.Get(), "UD")), photoId));
    return 1;
}

// Names the item by entity letter and service id alone, and returns 1 only for an accepted reply.
// The local rows are left as they are, whatever the result.
int CWebSession::SynchDelete(int serviceId, const char* entity, CHttpClient* client)
{
    std::unique_ptr<CHttpClient> own;
    if (!client) {
        own.reset(OpenRequest(nullptr));
        if (!own) {
            ShowConnectionFailed();
            return 0;
        }
        client = own.get();
    }
    XmlElementPtr root = BuildSynchRequest(g_pAlbumDB);
    XmlElementPtr action = CreateSynchAction("D");
    SetXMLAttribute(action.Get(), "Entity", entity);
    SetXMLAttributeInt(action.Get(), "UID", serviceId);
    AppendXMLChild(root.Get(), action.Get());
    XmlElementPtr reply = client->PostRequest(root.Get(), nullptr, true);
    if (own)
        own->Close();
    if (CheckReply(reply.Get(), "IDS_SYNCH_INCONSISTENT") != kReplyAccepted)
        return 0;
    return 1;
}
