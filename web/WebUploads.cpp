// The requests that carry local changes to the service: categories,
// albums and photos added, updated, replaced and deleted.
#include "web/WebSession.h"

#include <memory>

#include "app/library/AlbumDB.h"
#include "app/base/FileHelpers.h"
#include "app/picture/PictureHelpers.h"
#include "app/library/SqlText.h"
#include "web/HttpClient.h"
#include "web/WebMessages.h"

namespace {

// The service's error text, or the language text of fallbackKey.
void ShowRefusal(IXMLDOMElement* reply, const char* fallbackKey)
{
    const CString error = GetXmlAttribute(reply, "Error");
    if (error.IsEmpty())
        WebMessageBoxKey(fallbackKey);
    else
        WebMessageBox(error);
}

// Keywords or persons of a row joined with ";".
CString JoinRows(CAlbumDB* db, const char* column, const char* table, int uid)
{
    CString joined;
    CSQLiteCursor rows = db->ExecuteQuery(SqlText("Select %s From %s Where UID=%d", column, table, uid));
    while (!rows.AtEnd()) {
        if (!joined.IsEmpty())
            joined += ";";
        joined += rows.GetTextColumn(0);
        rows.MoveNext();
    }
    return joined;
}

// The seven data attributes of a photo's P child.
void SetPhotoAttributes(IXMLDOMElement* photo, const char* name, const char* notes, const char* date,
                        const char* place, const char* keywords, const char* persons)
{
    SetXmlAttribute(photo, "Name", name);
    SetXmlAttribute(photo, "Notes", notes);
    SetXmlAttribute(photo, "Date", date);
    SetXmlAttribute(photo, "Place", place);
    SetXmlAttribute(photo, "Keywords", keywords);
    SetXmlAttribute(photo, "Persons", persons);
    SetXmlAttribute(photo, "ImageType", "JPG");
}

// The shared document when there is one; a worker without it builds on its
// own database object's document.
CAlbumDB* RequestDocumentOwner(CAlbumDB* db) { return g_pAlbumDB ? g_pAlbumDB : db; }

}  // namespace

XmlElementPtr CreateSynchAction(const char* operation)
{
    XmlElementPtr action = CreateXmlElement(g_pAlbumDB, "Action");
    if (operation)
        SetXmlAttribute(action.Get(), "Name", operation);
    return action;
}

int CWebSession::IsReplySuccess(IXMLDOMElement* reply)
{
    return reply && GetXmlAttribute(reply, "Status") != "F" ? 1 : 0;
}

XmlElementPtr CWebSession::BuildSynchRequest(CAlbumDB* db)
{
    XmlElementPtr root = CreateXmlElement(db, "Synch");
    SetXmlAttribute(root.Get(), "Token", GetToken());
    return root;
}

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
        AppendXmlChild(root.Get(), action);
        reply = client->PostRequest(root.Get(), bodyFile, true);
    }
    if (own)
        own->Close();
    return reply;
}

int CWebSession::SynchAddCategory(const char* name, const char* notes, CHttpClient* client)
{
    XmlElementPtr action = CreateSynchAction("A");
    SetXmlAttribute(action.Get(), "Entity", "C");
    XmlElementPtr category = CreateXmlElement(g_pAlbumDB, "C");
    SetXmlAttribute(category.Get(), "Name", name);
    SetXmlAttribute(category.Get(), "Notes", notes ? notes : "");
    AppendXmlChild(action.Get(), category.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), nullptr, client, "C", nullptr);
    if (!reply) {
        ShowConnectionFailed();
        return 0;
    }
    if (!IsReplySuccess(reply.Get())) {
        WebMessageBoxKey("IDS_SYNCH_INCONSISTENT");
        return 0;
    }
    return GetXmlAttributeInt(reply.Get(), "UID", 0);
}

int CWebSession::SynchAlbum(WebAlbumInfo& album)
{
    std::unique_ptr<CHttpClient> client(OpenRequest(nullptr));
    if (!client) {
        ShowConnectionFailed();
        return 0;
    }
    const bool isNew = album.localId <= 0;
    XmlElementPtr action = CreateSynchAction(isNew ? "A" : "U");
    SetXmlAttribute(action.Get(), "Entity", "A");
    SetXmlAttributeInt(action.Get(), "CUID", album.categoryServiceId);
    SetXmlAttributeInt(action.Get(), "UID", album.serviceId);
    XmlElementPtr data = CreateXmlElement(g_pAlbumDB, "A");
    SetXmlAttribute(data.Get(), "Name", album.name);
    SetXmlAttribute(data.Get(), "Notes", album.notes);
    SetXmlAttribute(data.Get(), "Date", album.takeDate);
    SetXmlAttribute(data.Get(), "Place", album.takePlace);
    SetXmlAttribute(data.Get(), "Keywords", album.keywords);
    SetXmlAttribute(data.Get(), "Persons", album.persons);
    AppendXmlChild(action.Get(), data.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), nullptr, client.get(), "A", nullptr);
    client->Close();
    if (!reply) {
        ShowConnectionFailed();
        return 0;
    }
    if (!IsReplySuccess(reply.Get())) {
        ShowRefusal(reply.Get(), "IDS_SYNCH_INCONSISTENT");
        return 0;
    }
    if (isNew) {
        // The album's service id is what every later request names it by:
        // an add without one is of no use.
        const int serviceId = GetXmlAttributeInt(reply.Get(), "UID", 0);
        if (serviceId <= 0) {
            WebMessageBoxKey("IDS_SYNCH_INCONSISTENT");
            return 0;
        }
        album.serviceId = serviceId;
    }
    album.updateStamp = GetXmlAttribute(reply.Get(), "UD");
    return 1;
}

int CWebSession::SynchUploadPhoto(int albumServiceId, int photoId, CHttpClient* client, CString& updateStamp,
                                  CString& tempPath, CAlbumDB* db)
{
    if (!db)
        db = g_pAlbumDB;
    CString name, notes, date, place;
    int albumId = 0;
    {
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
    const CString keywords = JoinRows(db, "Keyword", "PhotoKeyword", photoId);
    const CString persons = JoinRows(db, "Person", "PhotoPerson", photoId);

    CString picture;
    picture.Format("%s\\L\\%d\\%d.jpg", static_cast<const char*>(db->GetDataFolder()), albumId, photoId);
    tempPath = picture + ".jpg";
    // A picture that cannot be re-encoded is not sent: the service would
    // keep an empty or stale photo under the new id.
    if (!ResaveJpeg(picture, tempPath, GetJpegQuality())) {
        WebMessageBoxKey("IDS_SYNCH_SYSTEMERROR1");
        return 0;
    }

    XmlElementPtr action = CreateSynchAction("A");
    SetXmlAttribute(action.Get(), "Entity", "P");
    SetXmlAttributeInt(action.Get(), "AUID", albumServiceId);
    XmlElementPtr data = CreateXmlElement(RequestDocumentOwner(db), "P");
    SetPhotoAttributes(data.Get(), name, notes, date, place, keywords, persons);
    AppendXmlChild(action.Get(), data.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), tempPath, client, "P", nullptr);
    if (!reply) {
        ShowConnectionFailed();
        return 0;
    }
    if (!IsReplySuccess(reply.Get())) {
        ShowRefusal(reply.Get(), "IDS_SYNCH_INCONSISTENT");
        return -100;
    }
    const int serviceId = GetXmlAttributeInt(reply.Get(), "UID", 0);
    if (serviceId <= 0) {
        WebMessageBoxKey("IDS_SYNCH_INCONSISTENT");
        return -100;
    }
    updateStamp = GetXmlAttribute(reply.Get(), "UD");
    return serviceId;
}

int CWebSession::SynchUpdatePhotoInfo(WebPhotoInfo& photo)
{
    std::unique_ptr<CHttpClient> client(OpenRequest(nullptr));
    if (!client) {
        ShowConnectionFailed();
        return 0;
    }
    XmlElementPtr action = CreateSynchAction("U");
    SetXmlAttribute(action.Get(), "Entity", "P");
    SetXmlAttributeInt(action.Get(), "UID", photo.serviceId);
    SetXmlAttributeInt(action.Get(), "AUID", photo.albumServiceId);
    XmlElementPtr data = CreateXmlElement(g_pAlbumDB, "P");
    SetPhotoAttributes(data.Get(), photo.name, photo.notes, photo.takeDate, photo.takePlace, photo.keywords,
                       photo.persons);
    AppendXmlChild(action.Get(), data.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), nullptr, client.get(), "P", nullptr);
    client->Close();
    if (!reply) {
        ShowConnectionFailed();
        return 0;
    }
    if (!IsReplySuccess(reply.Get())) {
        ShowRefusal(reply.Get(), "IDS_SYNCH_INCONSISTENT");
        return 0;
    }
    photo.updateStamp = GetXmlAttribute(reply.Get(), "UD");
    return 1;
}

int CWebSession::SynchReplacePhotoFile(int photoServiceId, int photoId, CHttpClient* client, int albumId)
{
    if (albumId == 0)
        albumId = g_pAlbumDB->QueryInt(SqlText("Select PUID From Photo Where UID=%d", photoId));
    CString picture;
    picture.Format("%s\\O\\%d\\%d.jpg", static_cast<const char*>(g_pAlbumDB->GetDataFolder()), albumId, photoId);

    XmlElementPtr action = CreateSynchAction("E");
    SetXmlAttribute(action.Get(), "Entity", "P");
    SetXmlAttributeInt(action.Get(), "UID", photoServiceId);
    XmlElementPtr data = CreateXmlElement(g_pAlbumDB, "P");
    AppendXmlChild(action.Get(), data.Get());

    XmlElementPtr reply = SendSynchRequest(action.Get(), picture, client, "P", nullptr);
    if (!reply) {
        ShowConnectionFailed();
        return 0;
    }
    if (!IsReplySuccess(reply.Get())) {
        ShowRefusal(reply.Get(), "IDS_SYNCH_INCONSISTENT");
        return 0;
    }
    g_pAlbumDB->ExecSQL(SqlText("Update Photo Set Synching='N', LastUpdateF=%Q Where UID=%d",
                                static_cast<const char*>(GetXmlAttribute(reply.Get(), "UD")), photoId));
    return 1;
}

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
    SetXmlAttribute(action.Get(), "Entity", entity);
    SetXmlAttributeInt(action.Get(), "UID", serviceId);
    AppendXmlChild(root.Get(), action.Get());
    XmlElementPtr reply = client->PostRequest(root.Get(), nullptr, true);
    if (own)
        own->Close();
    if (!reply) {
        ShowConnectionFailed();
        return 0;
    }
    if (!IsReplySuccess(reply.Get())) {
        ShowRefusal(reply.Get(), "IDS_SYNCH_INCONSISTENT");
        return 0;
    }
    return 1;
}
