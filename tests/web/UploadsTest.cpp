// Entity, video and signature uploads against the loopback service: what
// each request looks like on the wire, what is written locally on
// acceptance, and that refusals and broken replies write nothing.
#include "tests/web/WebTestSupport.h"

#include <memory>

#include "base/FileHelpers.h"
#include "library/SqlText.h"
#include "web/HttpClient.h"
#include "web/WebSession.h"

using namespace webtest;

namespace {

// Every test starts logged in as ann with an empty request log. The usual pattern is one session
// call, then OnlyRequest for what went over the wire, then ServiceState or g_pAlbumDB for what
// each side stored.
class UploadsTest : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // The account has to exist on the service before Login, or the assertion below ends the
        // setup.
        Control("user?name=ann&pwd=pw");
        session.reset(new CWebSession);
        session->WaitForLinksThread();
        ASSERT_TRUE(session->Login("ann", "pw", true));
        // Setup and login send requests of their own; they are dropped here so that the first
        // OnlyRequest of a test counts just the test's call.
        TakeReceived();
    }
    void TearDown() override
    {
        // The session goes first, while the library and service that the base fixture set up are
        // still there.
        session.reset();
        WebTest::TearDown();
    }

    // The one request the service received since the last look.
    XmlElementPtr OnlyRequest()
    {
        // Looking empties the log, so a call whose request nobody takes makes the next OnlyRequest
        // count two. The checks are EXPECT because a gtest ASSERT cannot be used in a function
        // that returns a value; with no request the caller gets a null element.
        auto received = TakeReceived();
        EXPECT_EQ(received.size(), 1u);
        return received.empty() ? XmlElementPtr() : received.back();
    }

    // A local photo (album 5) with its picture, keywords and persons.
    int AddLocalPhoto()
    {
        // The row and the file below belong together: type L, album 5 and UID 77 give the path
        // L\5\77.jpg. The doubled quote is SQL escaping, so the stored note is "It's warm", and
        // that is what the upload must send.
        g_pAlbumDB->ExecSQL("Insert Into Photo(UID, Name, Notes, Type, PUID, TakeDate, TakePlace, Width, Height)"
                            " Values(77, 'Beach', 'It''s warm', 'L', 5, '2023-07-01 10:00:00', 'Nice', 64, 48)");
        // Two rows here, so that the upload has to join them; the test expects "sea;sun".
        g_pAlbumDB->ExecSQL("Insert Into PhotoKeyword(UID, Keyword) Values(77, 'sea')");
        g_pAlbumDB->ExecSQL("Insert Into PhotoKeyword(UID, Keyword) Values(77, 'sun')");
        g_pAlbumDB->ExecSQL("Insert Into PhotoPerson(UID, Person) Values(77, 'Ann')");
        CreateDirectoryRecursive((folder + "\\L\\5").c_str());
        EXPECT_TRUE(WriteJpeg(folder + "\\L\\5\\77.jpg", 64, 48));
        return 77;
    }

    std::unique_ptr<CWebSession> session;
};

// The steps form a chain: the album needs the category's service id, the photo needs the album's,
// and the later changes need the photo's. Moving a step breaks the ones after it, also because
// OnlyRequest expects one request between two looks.
TEST_F(UploadsTest, EachOperationSendsItsShapeAndGetsIdsBack)
{
    // Add a category, an album into it, a photo into the album, then change
    // and remove them; the service checks every shape and keeps the tree.
    std::unique_ptr<CHttpClient> client(session->OpenRequest(nullptr));
    ASSERT_TRUE(client);
    const int category = session->SynchAddCategory("Trips", nullptr, client.get());
    ASSERT_GT(category, 0);
    XmlElementPtr request = OnlyRequest();
    EXPECT_EQ(Attr(request.Get(), "Shape"), "");
    EXPECT_EQ(Attr(Find(request.Get(), "Xml/Synch").Get(), "Token"), std::string(session->GetToken()));
    EXPECT_EQ(Attr(Find(request.Get(), "Xml/Synch/Action").Get(), "Entity"), "C");
    EXPECT_EQ(Attr(Find(request.Get(), "Xml/Synch/Action/C").Get(), "Name"), "Trips");

    WebAlbumInfo album;
    album.categoryServiceId = category;
    album.name = "Rome";
    album.notes = "Line one\r\nline two";
    album.keywords = "old;stone";
    album.takeDate = "2023-05-01";
    // SynchAlbum returns 1 for success, not an id; the id and the stamp come back in the
    // structure. With localId left unset the request is an add, "A"; further down the same
    // structure with localId 9 goes out as an update, "U".
    ASSERT_EQ(session->SynchAlbum(album), 1);
    EXPECT_GT(album.serviceId, 0);
    EXPECT_FALSE(album.updateStamp.IsEmpty());
    request = OnlyRequest();
    XmlElementPtr action = Find(request.Get(), "Xml/Synch/Action");
    EXPECT_EQ(Attr(action.Get(), "Name"), "A");
    EXPECT_EQ(Attr(action.Get(), "CUID"), std::to_string(category));
    // An XML parser turns raw line breaks in an attribute into spaces, so the two lines only
    // survive if the sender writes them as character references.
    EXPECT_EQ(Attr(Find(action.Get(), "A").Get(), "Notes"), "Line one\r\nline two");

    const int photoId = AddLocalPhoto();
    CString stamp, temp;
    // Unlike SynchAlbum, this returns the photo's service id itself. It also fills the stamp and
    // the path of the temporary picture that was sent, which is left for the caller to delete.
    const int photo = session->SynchUploadPhoto(album.serviceId, photoId, client.get(), stamp, temp, nullptr);
    ASSERT_GT(photo, 0);
    EXPECT_FALSE(stamp.IsEmpty());
    request = OnlyRequest();
    EXPECT_EQ(Attr(request.Get(), "Shape"), "");
    action = Find(request.Get(), "Xml/Synch/Action");
    EXPECT_EQ(Attr(action.Get(), "AUID"), std::to_string(album.serviceId));
    XmlElementPtr data = Find(action.Get(), "P");
    EXPECT_EQ(Attr(data.Get(), "Name"), "Beach");
    EXPECT_EQ(Attr(data.Get(), "Notes"), "It's warm");
    EXPECT_EQ(Attr(data.Get(), "Date"), "2023-07-01 10:00:00");
    EXPECT_EQ(Attr(data.Get(), "Place"), "Nice");
    EXPECT_EQ(Attr(data.Get(), "Keywords"), "sea;sun");
    EXPECT_EQ(Attr(data.Get(), "Persons"), "Ann");
    EXPECT_EQ(Attr(data.Get(), "ImageType"), "JPG");
    // The body is the re-encoded picture, whole.
    auto parts = FindAll(request.Get(), "Part");
    ASSERT_EQ(parts.size(), 1u);
    // The hash is compared with the temporary file and not with 77.jpg, because the picture is
    // encoded anew before it is sent. The file can therefore be deleted only after these checks.
    EXPECT_EQ(Attr(parts[0].Get(), "Sha256"), Sha256Hex(ReadFileBytes(std::string(temp))));
    EXPECT_EQ(ReadFileBytes(std::string(temp)).substr(0, 2), "\xFF\xD8");
    DeleteFileA(temp);

    WebPhotoInfo info;
    info.serviceId = photo;
    info.albumServiceId = album.serviceId;
    info.name = "Beach at noon";
    ASSERT_EQ(session->SynchUpdatePhotoInfo(info), 1);
    EXPECT_FALSE(info.updateStamp.IsEmpty());
    EXPECT_EQ(Attr(Find(OnlyRequest().Get(), "Xml/Synch/Action/P").Get(), "Name"), "Beach at noon");

    // The web copy of the picture replaces the service's.
    g_pAlbumDB->ExecSQL("Insert Into Photo(UID, VLUID, Name, Type, PUID, Synching, LastUpdateF)"
                        " Values(78, 0, 'copy', 'O', 6, 'Y', 'old')");
    CreateDirectoryRecursive((folder + "\\O\\6").c_str());
    ASSERT_TRUE(WriteJpeg(folder + "\\O\\6\\78.jpg", 30, 20));
    // The first number is the photo's id on the service, the second the UID of the local row whose
    // file is sent.
    ASSERT_EQ(session->SynchReplacePhotoFile(photo, 78, client.get(), 0), 1);
    request = OnlyRequest();
    EXPECT_EQ(Attr(Find(request.Get(), "Xml/Synch/Action").Get(), "Name"), "E");
    EXPECT_EQ(Attr(FindAll(request.Get(), "Part")[0].Get(), "Sha256"),
              Sha256Hex(ReadFileBytes(folder + "\\O\\6\\78.jpg")));
    XmlElementPtr state = ServiceState();
    XmlElementPtr stored = Find(state.Get(), "User/P");
    EXPECT_EQ(Attr(stored.Get(), "Sha256"), Sha256Hex(ReadFileBytes(folder + "\\O\\6\\78.jpg")));
    // The row began as "Y/old". Acceptance must change both halves: the mark goes to N and
    // LastUpdateF takes the FUD the service now holds.
    EXPECT_EQ(std::string(g_pAlbumDB->QueryString("Select Synching||'/'||LastUpdateF From Photo Where UID=78")),
              "N/" + Attr(stored.Get(), "FUD"));

    album.localId = 9;  // now an update of the same album
    // Kept aside because SynchAlbum writes into the structure; an update must leave the id alone.
    const int serviceId = album.serviceId;
    album.name = "Roma";
    ASSERT_EQ(session->SynchAlbum(album), 1);
    EXPECT_EQ(album.serviceId, serviceId);
    EXPECT_EQ(Attr(Find(OnlyRequest().Get(), "Xml/Synch/Action").Get(), "Name"), "U");

    EXPECT_EQ(session->SynchDelete(category, "C", nullptr), 1);
    EXPECT_EQ(Attr(Find(OnlyRequest().Get(), "Xml/Synch/Action").Get(), "UID"), std::to_string(category));
    // Only the category was deleted, yet its album must be gone from the service as well.
    EXPECT_FALSE(Find(ServiceState().Get(), "User/A"));
    EXPECT_TRUE(boxes.empty());
    client->Close();
}

// Each fault is tried on a photo upload, a new album and, where it applies, a picture replacement.
// Values set beforehand, such as "unchanged" and "Y/old", reveal any write made in spite of the
// failure.
TEST_F(UploadsTest, RefusalsAndBrokenRepliesWriteNothing)
{
    std::unique_ptr<CHttpClient> client(session->OpenRequest(nullptr));
    const int category = session->SynchAddCategory("Trips", "", client.get());
    WebAlbumInfo album;
    album.categoryServiceId = category;
    album.name = "Rome";
    ASSERT_EQ(session->SynchAlbum(album), 1);
    const int photoId = AddLocalPhoto();
    TakeReceived();

    const struct {
        const char* fault;
        // -100 means a readable reply came but refused the photo or gave no id; 0 means no usable
        // reply came at all. So "kind=refuse" gives -100, while "kind=close" and "kind=notxml"
        // give 0.
        int upload;          // result of the photo upload
        // The service's own words are shown when it sends some, as with "Quota full"; otherwise a
        // general message stands in.
        const char* box;     // the message shown
        bool replaceFails;   // a picture replacement needs no id back
    } cases[] = {
        {"kind=refuse&error=Quota%20full", -100, "Quota full", true},
        {"kind=refuse", -100, "IDS_SYNCH_INCONSISTENT", true},
        {"kind=attrs&error=UID:", -100, "IDS_SYNCH_INCONSISTENT", false},  // accepted without an id
        {"kind=close", 0, "IDS_SYNCH_CONNECTIONFAILED", true},
        {"kind=notxml", 0, "IDS_SYNCH_CONNECTIONFAILED", true},
        {"kind=404", 0, "IDS_SYNCH_CONNECTIONFAILED", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        boxes.clear();
        Control(std::string("fault?path=/synch.aspx&") + c.fault);
        CString stamp = "unchanged", temp;
        EXPECT_EQ(session->SynchUploadPhoto(album.serviceId, photoId, client.get(), stamp, temp, nullptr), c.upload);
        EXPECT_EQ(std::string(stamp), "unchanged");
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        DeleteFileA(temp);

        boxes.clear();
        // The upload above used up its fault, so it is set again for each further call.
        Control(std::string("fault?path=/synch.aspx&") + c.fault);
        WebAlbumInfo fresh;
        fresh.categoryServiceId = category;
        fresh.name = "Paris";
        fresh.updateStamp = "unchanged";
        // An album has a single failure result: all six faults give 0 here, also those where the
        // photo upload gives -100.
        EXPECT_EQ(session->SynchAlbum(fresh), 0);
        EXPECT_EQ(fresh.serviceId, 0);
        EXPECT_EQ(std::string(fresh.updateStamp), "unchanged");
        EXPECT_EQ(boxes.size(), 1u);

        // Leaving before the next fault is set matters: one that no request used up would hit the
        // following case.
        if (!c.replaceFails)
            continue;
        Control(std::string("fault?path=/synch.aspx&") + c.fault);
        // From the second replacement on, row 78 already exists; replacing it puts it back to
        // "Y/old" for each case.
        g_pAlbumDB->ExecSQL("Insert Or Replace Into Photo(UID, VLUID, Name, Type, PUID, Synching, LastUpdateF)"
                            " Values(78, 0, 'copy', 'O', 6, 'Y', 'old')");
        CreateDirectoryRecursive((folder + "\\O\\6").c_str());
        WriteJpeg(folder + "\\O\\6\\78.jpg", 30, 20);
        EXPECT_EQ(session->SynchReplacePhotoFile(1, 78, client.get(), 6), 0);
        EXPECT_EQ(std::string(g_pAlbumDB->QueryString("Select Synching||'/'||LastUpdateF From Photo Where UID=78")),
                  "Y/old");
    }
    // A reply without Status is an acceptance.
    Control("fault?path=/synch.aspx&kind=nostatus");
    EXPECT_GT(session->SynchAddCategory("More", "", client.get()), 0);
    client->Close();
}

TEST_F(UploadsTest, ServiceTextIsStoredAsTextNeverAsSql)
{
    g_pAlbumDB->ExecSQL("Insert Into Photo(UID, VLUID, Name, Type, PUID, Synching, LastUpdateF)"
                        " Values(78, 5, 'copy', 'O', 6, 'Y', 'old')");
    CreateDirectoryRecursive((folder + "\\O\\6").c_str());
    ASSERT_TRUE(WriteJpeg(folder + "\\O\\6\\78.jpg", 30, 20));
    // Spliced into the statement unquoted, this would store "xy".
    const std::string hostile = "x'||'y";
    // Decoded, the reply carries Status S and the stamp x'||'y: %27 is a quote and %7C a bar. It
    // is an acceptance, so the stamp really reaches the update statement.
    Control("fault?path=/synch.aspx&kind=attrs&error=Status:S,UD:x%27%7C%7C%27y");
    ASSERT_EQ(session->SynchReplacePhotoFile(1, 78, nullptr, 6), 1);
    EXPECT_EQ(std::string(g_pAlbumDB->QueryString("Select LastUpdateF From Photo Where UID=78")), hostile);
    EXPECT_EQ(std::string(g_pAlbumDB->QueryString("Select Name From Photo Where UID=78")), "copy");
}

TEST_F(UploadsTest, VideoUploadSendsBothFilesAndStoresTheIdsOnlyOnAcceptance)
{
    g_pAlbumDB->ExecSQL("Insert Into AlbumV(UID, VLUID, Name, PUID) Values(31, 0, 'Holiday', 3)");
    g_pAlbumDB->ExecSQL("Insert Into Video(UID, Name, ExName, Type, PUID, Notes, TakeDate, TakePlace, Width, Height,"
                        " FileSize) Values(41, 'Waves', 'avi', 'V', 31, 'n', '2023-01-02', 'Coast', 320, 240, 1)");
    // The video's words go with it, not those of the photo of its number.
    g_pAlbumDB->ExecSQL("Insert Into VideoKeyword(UID, Keyword) Values(41, 'surf')");
    g_pAlbumDB->ExecSQL("Insert Into VideoPerson(UID, Person) Values(41, 'Cleo')");
    g_pAlbumDB->ExecSQL("Insert Into Photo(UID, Name, Type, PUID) Values(41, 'Dunes', 'L', 5)");
    g_pAlbumDB->ExecSQL("Insert Into PhotoKeyword(UID, Keyword) Values(41, 'sand')");
    g_pAlbumDB->ExecSQL("Insert Into PhotoPerson(UID, Person) Values(41, 'Dan')");
    // The row says FileSize 1 while the file has 30000 bytes. The request must carry "30000", so
    // the size has to come from the file.
    const std::string video(30000, 'v'), frame(700, 'f');
    WriteFileBytes(folder + "\\41.avi.flv", video);
    WriteFileBytes(folder + "\\41.avi.jpg", frame);
    const std::string flv = folder + "\\41.avi.flv", jpg = folder + "\\41.avi.jpg";

    // The second fault accepts the video but gives the id "1; drop". Reading just the leading 1
    // would store a wrong id, so it must count as a failure, -100, like the refusal; the closed
    // connection gives 0.
    for (const char* fault : {"kind=refuse&error=OV", "kind=attrs&error=VLUID:1%3B%20drop", "kind=close"}) {
        SCOPED_TRACE(fault);
        boxes.clear();
        Control(std::string("fault?path=/synch.aspx&") + fault);
        const int result = session->SynchUploadVideo(41, nullptr, flv.c_str(), jpg.c_str(), nullptr);
        EXPECT_EQ(result, std::string(fault) == "kind=close" ? 0 : -100);
        EXPECT_EQ(g_pAlbumDB->QueryInt("Select VLUID From Video Where UID=41"), 0);
        EXPECT_EQ(g_pAlbumDB->QueryInt("Select VLUID From AlbumV Where UID=31"), 0);
        EXPECT_EQ(boxes.size(), 1u);
    }
    // Drops the requests of the three failed attempts, so that OnlyRequest sees the good one
    // alone.
    TakeReceived();

    boxes.clear();
    ASSERT_EQ(session->SynchUploadVideo(41, nullptr, flv.c_str(), jpg.c_str(), nullptr), 1);
    XmlElementPtr request = OnlyRequest();
    EXPECT_EQ(Attr(request.Get(), "Shape"), "");
    XmlElementPtr root = Find(request.Get(), "Xml/Synch");
    EXPECT_EQ(Attr(root.Get(), "Size"), "30000");
    EXPECT_EQ(Attr(root.Get(), "AName"), "Holiday");
    EXPECT_EQ(Attr(root.Get(), "TakePlace"), "Coast");
    EXPECT_EQ(Attr(root.Get(), "Width"), "320");
    EXPECT_EQ(Attr(root.Get(), "Keywords"), "surf");
    EXPECT_EQ(Attr(root.Get(), "Persons"), "Cleo");
    auto parts = FindAll(request.Get(), "Part");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Attr(parts[0].Get(), "Sha256"), Sha256Hex(video));
    EXPECT_EQ(Attr(parts[1].Get(), "Sha256"), Sha256Hex(frame));
    // The refused attempts left videos on the service too; ours is the last.
    XmlElementPtr stored = FindAll(Find(ServiceState().Get(), "User").Get(), "V").back();
    // One upload fills two rows: the service's UID goes to the video, its AUID to the album that
    // holds it.
    EXPECT_EQ(g_pAlbumDB->QueryInt("Select VLUID From Video Where UID=41"), std::stoi(Attr(stored.Get(), "UID")));
    EXPECT_EQ(g_pAlbumDB->QueryInt("Select VLUID From AlbumV Where UID=31"), std::stoi(Attr(stored.Get(), "AUID")));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UploadsTest, SignatureIsUploadedWhenLoggedInAndStampedLocallyOtherwise)
{
    const std::string source = folder + "\\mine.jpg";
    ASSERT_TRUE(WriteJpeg(source, 200, 80));
    ASSERT_TRUE(session->SetSignaturePicture(source.c_str()));
    const std::string signature = std::string(GetSignatureFilePath());
    EXPECT_EQ(ReadFileBytes(signature).substr(0, 2), "\xFF\xD8");
    XmlElementPtr request = OnlyRequest();
    XmlElementPtr action = Find(request.Get(), "Xml/Synch/Action");
    EXPECT_EQ(Attr(action.Get(), "Name"), "AU");
    EXPECT_EQ(Attr(action.Get(), "Entity"), "S");
    // What travels is the stored signature file, not the picture the user chose.
    EXPECT_EQ(Attr(FindAll(request.Get(), "Part")[0].Get(), "Sha256"), Sha256Hex(ReadFileBytes(signature)));
    const std::string serviceStamp = std::string(g_pAlbumDB->GetConfigString("SignatureUD"));
    EXPECT_EQ(serviceStamp.rfind("2024-", 0), 0u);  // the service's stamp

    // A picture that does not load keeps the signature as it was.
    WriteFileBytes(folder + "\\broken.jpg", "not a picture");
    const std::string before = ReadFileBytes(signature);
    EXPECT_FALSE(session->SetSignaturePicture((folder + "\\broken.jpg").c_str()));
    EXPECT_EQ(ReadFileBytes(signature), before);

    // Refused: the local time stands in.
    boxes.clear();
    Control("fault?path=/synch.aspx&kind=refuse&error=NoSpace");
    // Still true although the service refused: the signature is set locally, and the refusal shows
    // only in the message and the stamp.
    ASSERT_TRUE(session->SetSignaturePicture(source.c_str()));
    EXPECT_EQ(boxes, std::vector<std::string>{"NoSpace"});
    const std::string localStamp = std::string(g_pAlbumDB->GetConfigString("SignatureUD"));
    EXPECT_NE(localStamp, serviceStamp);
    // 19 characters is the length of a date and time such as "2023-07-01 10:00:00".
    EXPECT_EQ(localStamp.size(), 19u);
}

TEST_F(UploadsTest, SignatureDownloadFetchesItsPathAndKeepsTheFileOnFailure)
{
    // Only the first two bytes are those of a JPEG, so the later comparison shows the file is
    // stored byte for byte as it came.
    const std::string picture = "\xFF\xD8 service signature";
    Control("file?path=/files/sig.jpg", picture);
    g_pAlbumDB->SetConfigString("SignatureUD", "local");
    WriteFileBytes(std::string(GetSignatureFilePath()), "mine");
    std::unique_ptr<CHttpClient> client(session->OpenRequest(nullptr));

    auto element = [](const char* stamp, const std::string& path) {
        XmlElementPtr signature = CreateXmlElement(g_pAlbumDB, "Signature");
        SetXMLAttribute(signature.Get(), "UD", stamp);
        SetXMLAttribute(signature.Get(), "Path", path.c_str());
        return signature;
    };
    // Nothing to do: no stamp, or the stamp held.
    EXPECT_EQ(session->DownloadSignature(element("", ServiceUrl("/files/sig.jpg")).Get(), client.get(), nullptr), 1);
    EXPECT_EQ(session->DownloadSignature(element("local", ServiceUrl("/files/sig.jpg")).Get(), client.get(), nullptr),
              1);
    // Both calls returned 1 without asking the service, so 1 means that nothing failed, not that a
    // picture was fetched.
    EXPECT_TRUE(TakeReceived().empty());

    Control("fault?path=/files/sig.jpg&kind=nostatus");
    // A picture reply without its status is a failure, whereas a synchronisation reply without
    // Status counts as accepted.
    EXPECT_EQ(session->DownloadSignature(element("S2", ServiceUrl("/files/sig.jpg")).Get(), client.get(), nullptr), 0);
    EXPECT_EQ(ReadFileBytes(std::string(GetSignatureFilePath())), "mine");
    // The stamp may move only together with the file. Had it become "S2" here, the next call would
    // find the stamp held and never fetch the picture.
    EXPECT_EQ(std::string(g_pAlbumDB->GetConfigString("SignatureUD")), "local");

    EXPECT_EQ(session->DownloadSignature(element("S2", ServiceUrl("/files/sig.jpg")).Get(), client.get(), nullptr), 1);
    EXPECT_EQ(ReadFileBytes(std::string(GetSignatureFilePath())), picture);
    EXPECT_EQ(std::string(g_pAlbumDB->GetConfigString("SignatureUD")), "S2");
    auto received = TakeReceived();
    ASSERT_FALSE(received.empty());
    // The failed attempt may be in the log too, so the last request is the one checked.
    EXPECT_EQ(Attr(received.back().Get(), "Path"), "/files/sig.jpg");
    client->Close();
}

}  // namespace
