// The photo and video view of the album tabs on real windows under Wine, on
// a real library: the thumbnail list shows its selected photo in the view,
// the tool buttons turn and delete the stored photos and videos, previous
// and next walk the album, the edit button reaches the photo editor; read
// back through the controls' own messages, the library's rows and the
// stored files.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrameRows.h"
#include "app/VellumarView.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/RegistryHelpers.h"
#include "base/XmlHelpers.h"
#include "library/AlbumDB.h"
#include "library/PhotoRecord.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "picture/PictureHelpers.h"
#include "sqlite/SQLiteCursor.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/RightTopFormView.h"
#include "browser/LefTopTreeView.h"
#include "browser/MyPhotoDlg.h"
#include "browser/PhotoInfoDlg.h"
#include "browser/PhotoMove.h"
#include "browser/RightTopSortListView.h"
#include "browser/ShowImageFormView.h"
#include "browser/SignatureDlg.h"
#include "crypt/ContainerFile.h"
#include "crypt/ContainerWriter.h"
#include "framework/Afx.h"
#include "image/codecs/PixImageJPG.h"
#include "resources/resource.h"
#include "tests/image/ImageFixtures.h"
#include "tests/support/BuiltInLanguage.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindows.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestMenus.h"
#include "tests/support/TestRows.h"
#include "ui/TabView1.h"

CWinApp theTestApp("VellumarPhotoViewTest");

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    // As the program's loop does: the windows' own key handling first.
    return PumpMessagesUntil(done, timeoutMs, true);
}

class TestHost : public CBrowserHost {
public:
    CTabView1* GetCurrentTabPane() override { return pane; }
    bool Confirm(const char* text, bool* noMore) override
    {
        questions.push_back(text);
        if (noMore)
            *noMore = stopAsking;
        return answer;
    }
    bool DeleteOnService(const char*, int32_t) override { return false; }
    bool OpenPhotoEditor(const char* type, int32_t album, int32_t photo) override
    {
        edited.push_back(std::string(type) + " " + std::to_string(album) + " " + std::to_string(photo));
        return openEditor ? openEditor(type, album, photo) : true;
    }
    void ShowPhotoFullScreen(const char*, int32_t, int32_t) override { ++fullScreen; }
    // The request as "<kind> <tag>" and its attributes in the element's
    // order, "name=value" each.
    void ShowPageRequest(const char* kind, IXMLDOMElement* request) override
    {
        std::string text = std::string(kind) + " " + static_cast<const char*>(GetXMLTagName(request));
        IXMLDOMNamedNodeMap* attributes = nullptr;
        long count = 0;
        if (SUCCEEDED(request->get_attributes(&attributes)) && attributes)
            attributes->get_length(&count);
        for (long i = 0; i < count; ++i) {
            IXMLDOMNode* attribute = nullptr;
            BSTR name = nullptr;
            if (FAILED(attributes->get_item(i, &attribute)) || !attribute)
                continue;
            attribute->get_nodeName(&name);
            const CString ansi = BstrToAnsi(name);
            text += std::string(" ") + static_cast<const char*>(ansi) + "=" +
                    static_cast<const char*>(GetXMLAttribute(request, ansi));
            ::SysFreeString(name);
            attribute->Release();
        }
        if (attributes)
            attributes->Release();
        pageRequests.push_back(text);
    }
    std::vector<std::string> pageRequests;
    void ShowAlbumInTab(const char* type, int32_t category, int32_t album) override
    {
        shownAlbums.push_back(std::string(type) + " " + std::to_string(category) + " " + std::to_string(album));
    }
    std::vector<std::string> shownAlbums;
    bool ReplacePhotoOnService(int32_t photo, int32_t) override
    {
        replaced.push_back(photo);
        return serviceTakes;
    }
    std::vector<int32_t> replaced;
    bool serviceTakes = true;
    // The pop-up of the program's menu, prepared by the view: its greyed
    // positions are kept and menuAnswer is the command chosen.
    unsigned TrackMenuPopup(int popup, const std::function<void(CMenu*)>& prepare, int, int) override
    {
        CMenu menu;
        if (!menu.LoadMenu(IDR_TRAYMENU))
            return 0;
        CMenu* items = menu.GetSubMenu(popup);
        prepare(items);
        greyed.clear();
        for (UINT i = 0; i < items->GetMenuItemCount(); ++i)
            if (items->GetMenuState(i, MF_BYPOSITION) & MF_GRAYED)
                greyed.push_back(static_cast<int>(i));
        ++menus;
        return menuAnswer;
    }
    int menus = 0;
    unsigned menuAnswer = 0;
    std::vector<int> greyed;
    CTabView1* pane = nullptr;
    int fullScreen = 0;
    bool answer = true;
    bool stopAsking = false;
    std::vector<std::string> questions;
    std::vector<std::string> edited;
    std::function<bool(const char*, int32_t, int32_t)> openEditor;
    // The properties dialog: what it does to the item, and its answer.
    bool EditItemProperties(const char* type, int32_t album, int32_t uid) override
    {
        return editProperties && editProperties(type, album, uid);
    }
    std::function<bool(const char*, int32_t, int32_t)> editProperties;
    // A web photo's texts as the photo dialog sends them; the service
    // takes them.
    bool SynchPhotoInfoOnService(CPhotoRecord& photo) override
    {
        sentPhotos.push_back(std::string(photo.m_strName) + " " + static_cast<const char*>(photo.m_strTakeDate));
        photo.m_strLastUpdate = "2024-01-02 03:04:05";
        return true;
    }
    std::vector<std::string> sentPhotos;
};

std::string WindowText(HWND window)
{
    char text[512] = {0};
    ::SendMessageA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

int ItemCount(HWND list) { return static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

int SelectedItem(HWND list)
{
    return static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void SelectItem(HWND list, int index)
{
    LVITEMA clear = {};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    LVITEMA item = {};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// The bytes of the file's first segment with that marker (0xE1: EXIF).
std::vector<unsigned char> Segment(const std::vector<unsigned char>& jpeg, unsigned char marker)
{
    for (size_t i = 2; i + 4 <= jpeg.size();) {
        if (jpeg[i] != 0xFF)
            break;
        const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (jpeg[i + 1] == marker)
            return std::vector<unsigned char>(jpeg.begin() + i, jpeg.begin() + std::min(i + 2 + length, jpeg.size()));
        if (jpeg[i + 1] == 0xDA)
            break;
        i += 2 + length;
    }
    return {};
}

// Mean difference per channel of two pictures of one size; 255 when the
// sizes differ.
double MeanDifference(CPixImage& a, CPixImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return 255;
    double sum = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x) {
            const RGBQUAD p = a.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y));
            const RGBQUAD q = b.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y));
            sum += std::abs(p.rgbRed - q.rgbRed) + std::abs(p.rgbGreen - q.rgbGreen) + std::abs(p.rgbBlue - q.rgbBlue);
        }
    return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

class PhotoViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_previousTexts = SetLangTextSource([](const char* key) { return CString(key); });
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        m_library.reset(new CTestLibrary("vl-photoview-"));
        m_db = &m_library->Db();
        SetBrowserHost(&m_host);
        ASSERT_TRUE(m_rows.Create("photo view", CRect(0, 0, 1100, 760)));
        m_frame = m_rows.Frame();
    }
    void TearDown() override
    {
        m_rows.Destroy();
        m_frame = nullptr;
        SetBrowserHost(nullptr);
        m_db = nullptr;
        m_library.reset();
        AfxSetMessageBoxHandler(m_previousBox);
        SetLangTextSource(m_previousTexts);
        CoUninitialize();
    }

    // Shows the tab of that type as the main window does on a first visit
    // and waits for its thumbnails.
    CTabView1* OpenTab(const char* type)
    {
        m_host.pane = m_rows.TabPane(CTestRows::RowOfType(type));
        CTabView1* pane = m_rows.OpenTab(type);
        if (!pane)
            return nullptr;
        View(pane)->UpdateToolButtons();
        EXPECT_TRUE(Pump([&] { return !Grid(pane)->IsLoaderRunning(); }));
        return pane;
    }
    static CVellumarView* Grid(CTabView1* pane) { return DYNAMIC_DOWNCAST(CVellumarView, pane->GetListView()); }
    static CShowImageFormView* View(CTabView1* pane)
    {
        return DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
    }
    static HWND Control(CTabView1* pane, int id) { return ::GetDlgItem(View(pane)->GetSafeHwnd(), id); }
    static std::string Value(CTabView1* pane, int row) { return WindowText(Control(pane, IDC_PHOTO_VALUE1 + row)); }
    static void Click(CTabView1* pane, int id) { ::SendMessageA(Control(pane, id), BM_CLICK, 0, 0); }

    // A category with one album of `photos` generated photos, made the
    // branch's and the category's default so the tab opens on it.
    int32_t OpenableAlbum(const char* type, int photos) { return m_library->OpenableAlbum(type, photos); }
    // A category "Clips" with an album "Party" of `clips` videos "Clip <n>"
    // (files of a few bytes, real thumbnails), the tab's default: the
    // album, its videos in *videos.
    int32_t OpenableVideoAlbum(int clips, std::vector<int32_t>* videos)
    {
        const int32_t category = m_db->ExecSQL(
            SqlText("Insert into Category(Name,Type,PUID) values('Clips','V',%d)", m_db->GetBranchUID(0, "V")), true);
        const int32_t album =
            m_db->ExecSQL(SqlText("Insert into AlbumV(Name,Type,PUID) values('Party','V',%d)", category), true);
        m_db->CreateAlbumThumbFolder(album, "V");
        for (int i = 1; i <= clips; ++i) {
            const int32_t uid = m_db->ExecSQL(
                SqlText("Insert into Video(Name,ExName,Type,PUID,OrderNum,Width,Height,FileSize) "
                        "values('Clip %d','avi','V',%d,%d,320,240,2097152)",
                        i, album, i),
                true);
            m_db->AddVideoAlbumCount(album, 1);
            videos->push_back(uid);
            WriteTextFile(std::string(StoreVideoFile(m_db->GetDataFolder(), "V", album, uid, "avi")), "video");
            CPixImageJPG thumb;
            thumb.Create(100, 100, 24);
            EXPECT_TRUE(thumb.Save(StoreVideoThumb(m_db->GetDataFolder(), "V", album, uid, "avi")));
        }
        m_db->UpdateNodeDUID(album, (*videos)[0], 3, "V");
        m_db->SetDUID(category, "Category", album);
        m_db->SetDUID(m_db->GetBranchUID(0, "V"), "Branch", category);
        return album;
    }
    CString PhotoFile(const char* type, int32_t album, int32_t uid, bool jpeg = true)
    {
        return StorePhotoFile(m_db->GetDataFolder(), type, album, uid, jpeg);
    }
    CString ThumbFile(const char* type, int32_t album, int32_t uid)
    {
        return StorePhotoThumb(m_db->GetDataFolder(), type, album, uid);
    }
    int Int(const char* sql)
    {
        CSQLiteCursor row = m_db->ExecuteQuery(sql);
        return row.AtEnd() ? -1 : row.GetIntColumn(0);
    }

    LangTextSource m_previousTexts = nullptr;
    AfxMessageBoxHandler m_previousBox;
    std::vector<std::string> m_messages;
    std::unique_ptr<CTestLibrary> m_library;
    CAlbumDB* m_db = nullptr;
    TestHost m_host;
    CTestRows m_rows;
    CFrameWnd* m_frame = nullptr;
};

TEST_F(PhotoViewTest, TheSelectedThumbnailIsShownWithItsProperties)
{
    const int32_t album = OpenableAlbum("L", 3);
    const std::vector<int32_t> photos = m_db->GetAlbumPhotoUIDs(album, "L");
    m_db->ExecSQL(SqlText("Update Photo set PhotographerName='Ann', Notes='At the sea', TakePlace='Bay', Score=4 "
                          "Where UID=%d",
                          photos[1]));
    m_db->ExecSQL(SqlText("Insert into PhotoKeyword(UID, Keyword) values(%d, 'sand')", photos[1]));
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    HWND grid = Grid(pane)->GetSafeHwnd();
    ASSERT_EQ(ItemCount(grid), 3);

    SelectItem(grid, 1);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea 2"; }));
    CPixImageJPG stored;
    ASSERT_TRUE(stored.Load(PhotoFile("L", album, photos[1])));
    EXPECT_EQ(Value(pane, 0), std::to_string(stored.GetWidth()) + " X " + std::to_string(stored.GetHeight()));
    EXPECT_EQ(Value(pane, 3), "Ann");
    EXPECT_EQ(Value(pane, 4), "At the sea");
    EXPECT_EQ(Value(pane, 6), "Bay");
    EXPECT_EQ(Value(pane, 8), "sand");
    EXPECT_EQ(Value(pane, 9), "4");
    // The picture is shown, fitted (never enlarged), and the zoom written.
    CPixImage* shown = View(pane)->GetPictureBox().GetImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetWidth(), stored.GetWidth());
    EXPECT_TRUE(::IsWindowVisible(Control(pane, IDC_PHOTO_PICTURE)));
    EXPECT_EQ(Value(pane, 1), std::to_string(View(pane)->GetZoom()) + "%");
    EXPECT_GT(View(pane)->GetZoom(), 0);
    EXPECT_LE(View(pane)->GetZoom(), 100);

    // A double click on a thumbnail, as a person makes it, shows that photo.
    RECT cell = {LVIR_ICON};
    ::SendMessageA(grid, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&cell));
    POINT at = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    ::ClientToScreen(grid, &at);
    ::SetForegroundWindow(m_frame->GetSafeHwnd());
    MoveMouseTo(CPoint(at));
    for (int click = 0; click < 2; ++click) {
        MouseButton(true);
        MouseButton(false);
    }
    ASSERT_TRUE(Pump([&] { return m_host.fullScreen == 1; }));
    EXPECT_EQ(Value(pane, 2), "Sea 3");
    EXPECT_EQ(SelectedItem(grid), 2);
    Pump([] { return false; }, 300);
    SaveWindowShot(m_frame->GetSafeHwnd(), "photo-view.bmp");
}

// The photo menu's Full-screen asks the main window for the show of the
// selected photo with a "Menu" request: the photo, its album, the album's
// category (a wallpaper album's from the wallpaper albums) and branch, and
// the album's next photo (for the last one, the one before it).
TEST_F(PhotoViewTest, FullScreenFromThePhotoMenuSendsAMenuRequestForThatPhoto)
{
    // A local album first, so that the wallpaper album's UID is also a
    // general album's, of another category.
    struct Tab {
        const char* type;
        int32_t category, album;
        std::vector<int32_t> photos;
    } tabs[] = {{"L", 0, 0, {}}, {"W", 0, 0, {}}};
    for (Tab& tab : tabs) {
        tab.category = m_library->Category(tab.type, tab.type[0] == 'W' ? "Screens" : "Trips");
        tab.album = m_library->Album(tab.type, tab.category, "Summer", 3, "Sea");
        m_library->MakeDefault(tab.type, tab.category, tab.album);
        tab.photos = m_db->GetAlbumPhotoUIDs(tab.album, tab.type);
        ASSERT_EQ(tab.photos.size(), 3u);
    }
    struct Case {
        const Tab& tab;
        int item;
        int next;  // the photo the request names as the next one
    } const cases[] = {{tabs[0], 1, 2}, {tabs[0], 2, 1}, {tabs[1], 0, 1}, {tabs[1], 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tab.type) + " item " + std::to_string(c.item));
        CTabView1* pane = OpenTab(c.tab.type);
        ASSERT_NE(pane, nullptr);
        SelectItem(Grid(pane)->GetSafeHwnd(), c.item);
        ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea " + std::to_string(c.item + 1); }));
        m_host.pageRequests.clear();
        View(pane)->SendMessage(WM_COMMAND, ID_PHOTO_FULLSCREEN, 0);
        const std::string expected =
            "Menu Menu Name=Image PUID=" + std::to_string(c.tab.photos[c.item]) + " AUID=" +
            std::to_string(c.tab.album) + " CUID=" + std::to_string(c.tab.category) +
            " BUID=" + std::to_string(m_db->GetBranchUID(0, c.tab.type)) + " NUID=" +
            std::to_string(c.tab.photos[c.next]) + " Type=" + c.tab.type;
        EXPECT_EQ(m_host.pageRequests, std::vector<std::string>{expected});
        EXPECT_EQ(m_host.fullScreen, 0);
    }
}

TEST_F(PhotoViewTest, PreviousAndNextWalkTheAlbumRound)
{
    OpenableAlbum("L", 3);
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    HWND grid = Grid(pane)->GetSafeHwnd();
    SelectItem(grid, 0);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea 1"; }));
    struct Step {
        int button;
        int selected;
    } const steps[] = {
        {IDC_PHOTO_NEXT, 1}, {IDC_PHOTO_NEXT, 2}, {IDC_PHOTO_NEXT, 0}, {IDC_PHOTO_PREVIOUS, 2}, {IDC_PHOTO_PREVIOUS, 1},
    };
    for (const Step& step : steps) {
        Click(pane, step.button);
        EXPECT_EQ(SelectedItem(grid), step.selected);
        EXPECT_EQ(Value(pane, 2), "Sea " + std::to_string(step.selected + 1));
    }
    // Without a selection neither button does anything.
    LVITEMA clear = {};
    clear.stateMask = LVIS_SELECTED;
    ::SendMessageA(grid, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    Click(pane, IDC_PHOTO_NEXT);
    Click(pane, IDC_PHOTO_PREVIOUS);
    EXPECT_EQ(SelectedItem(grid), -1);
}

// A turn writes the turned picture over the stored photo (a JPEG, or a
// photo container under its own ciphers and header text), keeps the EXIF
// block, renews the size columns and the thumbnail from the turned picture.
TEST_F(PhotoViewTest, ATurnKeepsTheExifBlockAndTheThumbnailInStep)
{
    const std::vector<unsigned char> exif = ReadFileBytes(JpegFixture("exif_ii.jpg"));
    ASSERT_FALSE(Segment(exif, 0xE1).empty());
    const int32_t album = OpenableAlbum("L", 2);
    const std::vector<int32_t> photos = m_db->GetAlbumPhotoUIDs(album, "L");
    // The first photo a plain JPEG, the second a container.
    WriteFileBytes(std::string(PhotoFile("L", album, photos[0])), exif);
    ContainerSettings settings;
    settings.cipherType = 1;
    for (size_t i = 0; i < sizeof(settings.keyMaterial); ++i)
        settings.keyMaterial[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::string header = "<Photo Name=\"Sea 2\"/>";
    ::DeleteFileA(PhotoFile("L", album, photos[1]));
    ASSERT_TRUE(WriteContainerFile(PhotoFile("L", album, photos[1], false), settings, exif.data(), exif.size(),
                                   header.c_str(), header.size()));
    m_db->ExecSQL(SqlText("Update Photo set IsJPG='N' Where UID=%d", photos[1]));
    m_db->ExecSQL("Update Photo set Width=97, Height=61");

    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    HWND grid = Grid(pane)->GetSafeHwnd();
    for (int item = 0; item < 2; ++item) {
        SCOPED_TRACE(item == 0 ? "JPEG" : "container");
        const int32_t uid = photos[item];
        const bool jpeg = item == 0;
        SelectItem(grid, item);
        ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea " + std::to_string(item + 1); }));
        ASSERT_NE(View(pane)->GetPictureBox().GetImage(), nullptr) << "the photo is not shown";
        EXPECT_EQ(Value(pane, 0), "97 X 61");

        Click(pane, IDC_PHOTO_TURNRIGHT);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        std::vector<unsigned char> turned = ReadFileBytes(std::string(PhotoFile("L", album, uid, jpeg)));
        if (!jpeg) {
            int32_t length = 0;
            char* text = nullptr;
            uint8_t* body = DecryptContainerFile(PhotoFile("L", album, uid, false), &length, &text, true);
            ASSERT_NE(body, nullptr);
            EXPECT_STREQ(text, header.c_str());
            turned.assign(body, body + length);
            delete[] body;
            delete[] text;
        }
        EXPECT_EQ(Segment(turned, 0xE1), Segment(exif, 0xE1));
        const std::string plain = TempPath("photo-view-turned.jpg");
        WriteFileBytes(plain, turned);
        CPixImageJPG picture;
        ASSERT_TRUE(picture.Load(plain.c_str()));
        EXPECT_EQ(picture.GetWidth(), 61u);
        EXPECT_EQ(picture.GetHeight(), 97u);
        EXPECT_EQ(Int(SqlText("Select Width From Photo Where UID=%d", uid)), 61);
        EXPECT_EQ(Int(SqlText("Select Height From Photo Where UID=%d", uid)), 97);
        EXPECT_EQ(Int(SqlText("Select FileSize From Photo Where UID=%d", uid)),
                  static_cast<int>(GetFileLength(PhotoFile("L", album, uid, jpeg))));
        // The stored thumbnail is the turned picture's.
        const std::string expected = TempPath("photo-view-thumb.jpg");
        ASSERT_TRUE(MakeThumbnail(&picture, expected.c_str()));
        CPixImageJPG want, have;
        ASSERT_TRUE(want.Load(expected.c_str()));
        ASSERT_TRUE(have.Load(ThumbFile("L", album, uid)));
        EXPECT_LT(MeanDifference(want, have), 6.0);
        EXPECT_EQ(Value(pane, 0), "61 X 97");
        ASSERT_NE(View(pane)->GetPictureBox().GetImage(), nullptr);
        EXPECT_EQ(View(pane)->GetPictureBox().GetImage()->GetWidth(), 61u);

        // Left again: the picture stands as it did.
        Click(pane, IDC_PHOTO_TURNLEFT);
        EXPECT_EQ(Int(SqlText("Select Width From Photo Where UID=%d", uid)), 97);
    }
}

// A web photo changes here only when the service took the turned file;
// when it refuses, the old file comes back byte for byte and nothing else
// changes.
TEST_F(PhotoViewTest, AWebPhotoIsTurnedOnlyWhenTheServiceTakesIt)
{
    const int32_t album = OpenableAlbum("O", 1);
    const int32_t uid = m_db->GetAlbumPhotoUIDs(album, "O")[0];
    const CString path = PhotoFile("O", album, uid);
    const std::vector<unsigned char> before = ReadFileBytes(std::string(path));
    const int width = Int(SqlText("Select Width From Photo Where UID=%d", uid));
    const int height = Int(SqlText("Select Height From Photo Where UID=%d", uid));
    ASSERT_NE(width, height);
    CTabView1* pane = OpenTab("O");
    ASSERT_NE(pane, nullptr);
    SelectItem(Grid(pane)->GetSafeHwnd(), 0);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea 1"; }));

    m_host.serviceTakes = false;
    Click(pane, IDC_PHOTO_TURNRIGHT);
    ASSERT_EQ(m_host.replaced, std::vector<int32_t>{uid});
    EXPECT_EQ(ReadFileBytes(std::string(path)), before);
    EXPECT_FALSE(IsExistingFile(path + ".jpp"));
    EXPECT_EQ(Int(SqlText("Select Width From Photo Where UID=%d", uid)), width);

    m_host.serviceTakes = true;
    Click(pane, IDC_PHOTO_TURNRIGHT);
    EXPECT_EQ(m_host.replaced.size(), 2u);
    EXPECT_NE(ReadFileBytes(std::string(path)), before);
    EXPECT_FALSE(IsExistingFile(path + ".jpp"));
    EXPECT_EQ(Int(SqlText("Select Width From Photo Where UID=%d", uid)), height);
    EXPECT_TRUE(m_messages.empty());
}

// Each tab shows the tool buttons and property rows of its kind.
TEST_F(PhotoViewTest, EachTabShowsItsToolsAndProperties)
{
    struct Case {
        const char* type;
        bool edit, turns, bigPhoto, fullEdit, details;
    } const cases[] = {
        {"L", true, true, true, true, true},
        {"W", true, false, true, false, false},
        {"F", false, false, true, false, false},
        {"V", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CTabView1* pane = OpenTab(c.type);
        ASSERT_NE(pane, nullptr);
        auto visible = [&](int id) { return ::IsWindowVisible(Control(pane, id)) != FALSE; };
        EXPECT_EQ(visible(IDC_PHOTO_EDITINFO), c.edit);
        EXPECT_TRUE(visible(IDC_PHOTO_DELETE));
        for (int id : {IDC_PHOTO_TURNLEFT, IDC_PHOTO_TURNRIGHT, IDC_PHOTO_MIRROR, IDC_PHOTO_FLIP})
            EXPECT_EQ(visible(id), c.turns) << id;
        EXPECT_EQ(visible(IDC_PHOTO_BIGPHOTO), c.bigPhoto);
        EXPECT_EQ(visible(IDC_PHOTO_FULLEDIT), c.fullEdit);
        for (int row = 0; row < CShowImageFormView::kPropertyRows; ++row)
            EXPECT_EQ(visible(IDC_PHOTO_CAPTION1 + row), row < 5 || c.details) << row;
        EXPECT_EQ(WindowText(Control(pane, IDC_PHOTO_CAPTION1 + 1)),
                  std::string(c.type) == "V" ? "IDD_VIDEO_SIZE" : "IDD_SHINK_SIZE");
    }
}

// In each built-in language the album tool strip's and the photo view's
// captioned picture buttons show that language's words, and every caption
// of the property panel has room for its whole text (English "Detailed
// info:" was once cut to "Detailed...").
TEST_F(PhotoViewTest, ButtonsAndCaptionsShowTheChosenLanguageWhole)
{
    OpenableAlbum("L", 2);
    m_rows.Destroy();
    CTempFolder folder;
    const char* const languages[] = {"English", "Chinese"};
    struct Button {
        bool inStrip;
        int id;
    } const buttons[] = {
        {true, CRightTopFormView::IDC_ALBUMMENU},
        {true, CRightTopFormView::IDC_SLIDESHOW},
        {false, IDC_PHOTO_SETWALLPAPER},
        {false, IDC_PHOTO_ADDWALLPAPER},
    };
    std::vector<std::vector<DWORD>> shown[2];
    for (int language = 0; language < 2; ++language) {
        SCOPED_TRACE(languages[language]);
        CBuiltInLanguage texts(folder.Path() + "\\program", languages[language]);
        ASSERT_EQ(CBuiltInLanguage::Name(), CString(languages[language]));
        CTestRows rows;
        ASSERT_TRUE(rows.Create("photo view", CRect(0, 0, 1100, 760)));
        m_host.pane = rows.TabPane(CTestRows::RowOfType("L"));
        CTabView1* pane = rows.OpenTab("L");
        ASSERT_NE(pane, nullptr);
        Pump([] { return false; }, 300);
        for (const Button& b : buttons) {
            HWND button = ::GetDlgItem(b.inStrip ? pane->GetToolStrip()->GetSafeHwnd() : View(pane)->GetSafeHwnd(), b.id);
            ASSERT_TRUE(button && ::IsWindowVisible(button)) << b.id;
            ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            CRect client;
            ::GetClientRect(button, &client);
            // What the button drew: the screen itself showed its plain
            // background on busy machines, even seconds later.
            shown[language].push_back(WindowPixelsOf(button, client));
        }
        // The captions' own font: Arial of 14 pixels, bold, 8 pixels of
        // margin either side.
        HFONT font = ::CreateFontA(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
        for (int row = 0; row < CShowImageFormView::kPropertyRows; ++row) {
            HWND caption = Control(pane, IDC_PHOTO_CAPTION1 + row);
            const std::string text = WindowText(caption);
            HDC dc = ::GetDC(caption);
            HGDIOBJ old = ::SelectObject(dc, font);
            SIZE extent = {};
            ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            ::SelectObject(dc, old);
            ::ReleaseDC(caption, dc);
            CRect rect;
            ::GetWindowRect(caption, &rect);
            EXPECT_GE(rect.Width(), extent.cx + 16) << "caption " << row << " \"" << text << "\" is cut";
        }
        ::DeleteObject(font);
        SaveWindowShot(rows.Frame()->GetSafeHwnd(), (std::string("photo-view-") + languages[language] + ".bmp").c_str());
    }
    for (size_t i = 0; i < std::size(buttons); ++i)
        EXPECT_NE(shown[0][i], shown[1][i]) << "button " << buttons[i].id << " shows the same picture in both languages";
}

// A turn that cannot be saved must not cost the photo: the file stays byte
// for byte, and the user is told. The photo is read-only, or another
// program reads it and lets no one replace it meanwhile.
TEST_F(PhotoViewTest, AFailedTurnLeavesTheOriginalByteIdentical)
{
    const int32_t album = OpenableAlbum("L", 2);
    const std::vector<int32_t> photos = m_db->GetAlbumPhotoUIDs(album, "L");
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    for (int item = 0; item < 2; ++item) {
        const bool readOnly = item == 0;
        SCOPED_TRACE(readOnly ? "read-only" : "held open");
        const int32_t uid = photos[item];
        const CString path = PhotoFile("L", album, uid);
        const std::vector<unsigned char> before = ReadFileBytes(std::string(path));
        const std::vector<unsigned char> thumb = ReadFileBytes(std::string(ThumbFile("L", album, uid)));
        const int width = Int(SqlText("Select Width From Photo Where UID=%d", uid));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (readOnly) {
            ASSERT_TRUE(::SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY));
        }
        else
            held = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        SelectItem(Grid(pane)->GetSafeHwnd(), item);
        ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea " + std::to_string(item + 1); }));
        m_messages.clear();
        Click(pane, IDC_PHOTO_TURNLEFT);
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        ::SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);

        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "IDS_TURNPHOTO_FAILED");
        EXPECT_EQ(ReadFileBytes(std::string(path)), before);
        EXPECT_EQ(ReadFileBytes(std::string(ThumbFile("L", album, uid))), thumb);
        EXPECT_EQ(Int(SqlText("Select Width From Photo Where UID=%d", uid)), width);
        EXPECT_FALSE(IsExistingFile(path + ".turn"));
    }
}

TEST_F(PhotoViewTest, DeletingPhotosKeepsCountsCoversAndOrder)
{
    const int32_t album = OpenableAlbum("L", 3);
    std::vector<int32_t> photos = m_db->GetAlbumPhotoUIDs(album, "L");
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    HWND grid = Grid(pane)->GetSafeHwnd();
    HWND albums = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList())->GetSafeHwnd();
    auto countCell = [&] {
        char text[32] = {0};
        LVITEMA item = {};
        item.iSubItem = 2;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        const int row = static_cast<int>(::SendMessageA(albums, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        ::SendMessageA(albums, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return std::string(text);
    };

    // Cancel deletes nothing.
    SelectItem(grid, 1);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea 2"; }));
    m_host.answer = false;
    Click(pane, IDC_PHOTO_DELETE);
    ASSERT_EQ(m_host.questions.size(), 1u);
    EXPECT_EQ(m_host.questions[0], "IDS_CONFIRM_DELETEPHOTO");
    EXPECT_EQ(Int(SqlText("Select count(*) From Photo Where PUID=%d", album)), 3);

    // The middle photo: its neighbour becomes the cover and is shown.
    m_host.answer = true;
    Click(pane, IDC_PHOTO_DELETE);
    EXPECT_EQ(Int(SqlText("Select count(*) From Photo Where UID=%d", photos[1])), 0);
    EXPECT_FALSE(IsExistingFile(PhotoFile("L", album, photos[1])));
    EXPECT_FALSE(IsExistingFile(ThumbFile("L", album, photos[1])));
    EXPECT_EQ(Int(SqlText("Select Photos From AlbumG Where UID=%d", album)), 2);
    EXPECT_EQ(Int(SqlText("Select DUID From AlbumG Where UID=%d", album)), photos[2]);
    EXPECT_EQ(Int(SqlText("Select OrderNum From Photo Where UID=%d", photos[2])), 2);
    EXPECT_EQ(ItemCount(grid), 2);
    EXPECT_EQ(SelectedItem(grid), 1);
    EXPECT_EQ(Value(pane, 2), "Sea 3");
    EXPECT_EQ(countCell(), "2");

    // Ticking "don't ask again" stops the question for this view.
    m_host.stopAsking = true;
    Click(pane, IDC_PHOTO_DELETE);
    EXPECT_EQ(m_host.questions.size(), 3u);
    EXPECT_FALSE(View(pane)->IsAskingBeforeDelete());
    EXPECT_EQ(Int(SqlText("Select DUID From AlbumG Where UID=%d", album)), photos[0]);
    ASSERT_EQ(ItemCount(grid), 1);

    // The last photo: the album is empty, so is the view.
    SelectItem(grid, 0);
    Click(pane, IDC_PHOTO_DELETE);
    EXPECT_EQ(m_host.questions.size(), 3u);
    EXPECT_EQ(Int(SqlText("Select count(*) From Photo Where PUID=%d", album)), 0);
    EXPECT_EQ(Int(SqlText("Select Photos From AlbumG Where UID=%d", album)), 0);
    EXPECT_EQ(Int(SqlText("Select DUID From AlbumG Where UID=%d", album)), 0);
    EXPECT_EQ(ItemCount(grid), 0);
    EXPECT_EQ(View(pane)->GetPictureBox().GetImage(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(Control(pane, IDC_PHOTO_PICTURE)));
    for (int row = 0; row < CShowImageFormView::kPropertyRows; ++row)
        EXPECT_EQ(Value(pane, row), "") << row;
    EXPECT_EQ(countCell(), "0");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PhotoViewTest, DeletingAVideoRemovesItsRowAndFile)
{
    std::vector<int32_t> videos;
    const int32_t album = OpenableVideoAlbum(2, &videos);

    CTabView1* pane = OpenTab("V");
    ASSERT_NE(pane, nullptr);
    HWND grid = Grid(pane)->GetSafeHwnd();
    ASSERT_EQ(ItemCount(grid), 2);
    SelectItem(grid, 0);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Clip 1.avi"; }));
    EXPECT_EQ(Value(pane, 1), "2.0M");
    Click(pane, IDC_PHOTO_DELETE);
    ASSERT_EQ(m_host.questions.size(), 1u);
    EXPECT_EQ(m_host.questions[0], "IDS_CONFIRM_DELETEVIDEO");
    EXPECT_EQ(Int(SqlText("Select count(*) From Video Where UID=%d", videos[0])), 0);
    EXPECT_FALSE(IsExistingFile(StoreVideoFile(m_db->GetDataFolder(), "V", album, videos[0], "avi")));
    EXPECT_EQ(Int(SqlText("Select Videos From AlbumV Where UID=%d", album)), 1);
    EXPECT_EQ(Int(SqlText("Select DUID From AlbumV Where UID=%d", album)), videos[1]);
    EXPECT_EQ(Int(SqlText("Select OrderNum From Video Where UID=%d", videos[1])), 1);
    EXPECT_EQ(ItemCount(grid), 1);
    EXPECT_EQ(Value(pane, 2), "Clip 2.avi");
}

// The edit button hands the photo to the editor; coming back shows the
// photo as the editor saved it, in the preview and in its thumbnail cell.
TEST_F(PhotoViewTest, TheEditButtonOpensTheEditorAndComingBackRedrawsThePhoto)
{
    const int32_t album = OpenableAlbum("L", 2);
    const int32_t uid = m_db->GetAlbumPhotoUIDs(album, "L")[1];
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    SelectItem(Grid(pane)->GetSafeHwnd(), 1);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea 2"; }));
    const uint32_t width = View(pane)->GetPictureBox().GetImage()->GetWidth();
    // The editor saves a picture of another size and goes back.
    m_host.openEditor = [&](const char*, int32_t, int32_t) {
        CPixImageJPG edited;
        edited.Create(40, 90, 24);
        edited.Save(PhotoFile("L", album, uid));
        MakeThumbnail(&edited, ThumbFile("L", album, uid));
        m_db->SetPhotoSize(uid, 40, 90, 0);
        View(pane)->RefreshSelectedItem();
        return true;
    };
    Click(pane, IDC_PHOTO_FULLEDIT);
    ASSERT_EQ(m_host.edited.size(), 1u);
    EXPECT_EQ(m_host.edited[0], "L " + std::to_string(album) + " " + std::to_string(uid));
    EXPECT_NE(width, 40u);
    ASSERT_NE(View(pane)->GetPictureBox().GetImage(), nullptr);
    EXPECT_EQ(View(pane)->GetPictureBox().GetImage()->GetWidth(), 40u);
    EXPECT_EQ(Value(pane, 0), "40 X 90");
}

// A click as a person makes it, at a client point of the window.
void ClickAt(CWnd* frame, HWND window, POINT client)
{
    ::ClientToScreen(window, &client);
    ::SetForegroundWindow(frame->GetSafeHwnd());
    MoveMouseTo(CPoint(client));
    MouseButton(true);
    MouseButton(false);
}

// The middle of a tree item's label, in the tree's client coordinates.
POINT TreeItemPoint(HWND tree, HTREEITEM item)
{
    RECT rect = {};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    ::SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Whatever the tab comes to show instead, the photo view lets go of the
// photo it showed: the row of an album without photos, a category without
// albums, the delete of the last album of a category, the delete of the
// last category.
TEST_F(PhotoViewTest, ThePhotoViewLetsGoOfItsPhotoWhenItsAlbumIsLeftOrDeleted)
{
    const int32_t summer = OpenableAlbum("L", 3);
    const int32_t trips = CAlbumDB::GetAlbumParent("L", summer);
    const int32_t bare = m_library->Album("L", trips, "Bare", 0);
    const int32_t empty = m_library->Category("L", "Empty");
    const int32_t hills = m_library->Category("L", "Hills");
    const int32_t walks = m_library->Album("L", hills, "Walks", 2, "Hill");
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    HWND grid = Grid(pane)->GetSafeHwnd();
    CRightTopSortListView* albums = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList());
    CLefTopTreeView* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView());
    HWND treeWindow = tree->GetSafeHwnd();
    auto showPhoto = [&](int32_t category, int32_t album, const char* title) {
        ReopenTreeOn(pane, "L", category, album);
        EXPECT_TRUE(Pump([&] { return !Grid(pane)->IsLoaderRunning() && ItemCount(grid) > 1; }));
        SelectItem(grid, 1);
        return Pump([&] { return Value(pane, 2) == title; });
    };
    auto shownNothing = [&] {
        return View(pane)->GetPictureBox().GetImage() == nullptr && !::IsWindowVisible(Control(pane, IDC_PHOTO_PICTURE)) &&
               Value(pane, 0).empty() && Value(pane, 2).empty();
    };
    auto category = [&](int32_t uid) { return tree->FindChildByData(tree->GetTreeCtrl().GetRootItem(), uid); };

    // The album list's row of the album without photos.
    ASSERT_TRUE(showPhoto(trips, summer, "Sea 2"));
    int row = 0;
    while (albums->GetItemKey(row) != bare)
        ++row;
    RECT bounds = {LVIR_BOUNDS};
    ::SendMessageA(albums->GetSafeHwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    ClickAt(m_frame, albums->GetSafeHwnd(), {bounds.left + 20, (bounds.top + bounds.bottom) / 2});
    ASSERT_TRUE(Pump([&] { return albums->GetShownAlbum() == bare; }));
    EXPECT_TRUE(shownNothing()) << Value(pane, 2);
    EXPECT_EQ(ItemCount(grid), 0);

    // The tree's category without albums.
    ASSERT_TRUE(showPhoto(trips, summer, "Sea 2"));
    ClickAt(m_frame, treeWindow, TreeItemPoint(treeWindow, category(empty)));
    ASSERT_TRUE(Pump([&] { return ItemCount(albums->GetSafeHwnd()) == 0; }));
    EXPECT_TRUE(shownNothing()) << Value(pane, 2);
    EXPECT_EQ(ItemCount(grid), 0);

    // The only album of its category, deleted from the album list.
    ASSERT_TRUE(showPhoto(hills, walks, "Hill 2"));
    ASSERT_TRUE(albums->DeleteAlbum("L", walks, false, true));
    EXPECT_TRUE(shownNothing()) << Value(pane, 2);
    EXPECT_EQ(ItemCount(albums->GetSafeHwnd()), 0);
    EXPECT_EQ(ItemCount(grid), 0);

    // The last category, deleted through its delete zone: the tree keeps
    // its branch alone and every list is empty.
    for (int32_t gone : {empty, hills})
        tree->DeleteCategory(category(gone));
    ASSERT_TRUE(showPhoto(trips, summer, "Sea 2"));
    HTREEITEM last = category(trips);
    ASSERT_NE(last, nullptr);
    POINT zone = TreeItemPoint(treeWindow, last);
    zone.x = 25;
    TVHITTESTINFO hit = {};
    hit.pt = zone;
    ASSERT_EQ(reinterpret_cast<HTREEITEM>(::SendMessageA(treeWindow, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
              last)
        << "the delete zone lies beside the category's row";
    const size_t asked = m_host.questions.size();
    ClickAt(m_frame, treeWindow, zone);
    ASSERT_TRUE(Pump([&] { return !CAlbumDB::AlbumExists("L", summer); }));
    EXPECT_EQ(m_host.questions.size(), asked + 1);
    EXPECT_TRUE(shownNothing()) << Value(pane, 2);
    EXPECT_EQ(tree->GetTreeCtrl().GetCount(), 2u) << "the two branches";
    EXPECT_EQ(ItemCount(albums->GetSafeHwnd()), 0);
    EXPECT_EQ(ItemCount(grid), 0);
}

// The properties dialog moved the shown photo to another album: the tab
// opens on that album, where the photo now is, and both albums' counts
// are read anew; a dialog that leaves the album keeps the tab where it was.
TEST_F(PhotoViewTest, APhotoMovedByItsPropertiesIsShownInItsNewAlbum)
{
    const int32_t summer = OpenableAlbum("L", 3);
    const int32_t hills = m_library->Category("L", "Hills");
    const int32_t walks = m_library->Album("L", hills, "Walks", 1, "Hill");
    const int32_t moved = m_db->GetAlbumPhotoUIDs(summer, "L")[1];
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    HWND grid = Grid(pane)->GetSafeHwnd();
    CRightTopSortListView* albums = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList());
    HWND list = albums->GetSafeHwnd();
    SelectItem(grid, 1);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea 2"; }));

    // Edited in place: the tab stays on the album.
    m_host.editProperties = [&](const char*, int32_t, int32_t uid) {
        m_db->ExecSQL(SqlText("Update Photo set Name='Sea two' Where UID=%d", uid));
        return true;
    };
    Click(pane, IDC_PHOTO_EDITINFO);
    EXPECT_EQ(albums->GetShownAlbum(), summer);
    EXPECT_EQ(Value(pane, 2), "Sea two");

    m_host.editProperties = [&](const char* type, int32_t, int32_t uid) {
        CString error;
        return MoveItemToAlbum(*m_db, type, false, uid, walks, hills, nullptr, &error);
    };
    Click(pane, IDC_PHOTO_EDITINFO);
    ASSERT_TRUE(Pump([&] { return !Grid(pane)->IsLoaderRunning() && ItemCount(grid) == 2; }));
    EXPECT_EQ(albums->GetShownAlbum(), walks);
    std::vector<int32_t> shown;
    for (int i = 0; i < ItemCount(grid); ++i)
        shown.push_back(Grid(pane)->GetItemUid(i));
    EXPECT_NE(std::find(shown.begin(), shown.end(), moved), shown.end());
    ASSERT_EQ(ItemCount(list), 1);
    char photos[32] = {0};
    LVITEMA cell = {};
    cell.iSubItem = 2;
    cell.pszText = photos;
    cell.cchTextMax = sizeof(photos);
    ::SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&cell));
    EXPECT_STREQ(photos, "2");
    EXPECT_EQ(m_db->GetAlbumPhotoCount(summer, "L"), 2);
}

// The width of the text in the window's font, in pixels.
int TextWidth(HWND window, const std::string& text)
{
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(window, WM_GETFONT, 0, 0)));
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return size.cx;
}

void ClickOnMiddle(HWND control)
{
    RECT rect;
    ::GetClientRect(control, &rect);
    ClickInWindow(control, CPoint(rect.right / 2, rect.bottom / 2));
}

// The attributes of the selected item edited from the photo view's edit
// button, in the dialog the program opens for the tab, driven as a person
// does: a click into the name, the old name rubbed out and the new one
// typed, the picker's day raised with the arrow key (or left), a click on
// Submit. The grid's caption and the panel show the new name at once (a
// name too wide for the caption cut to fit), and the row keeps the time of
// day the picker does not show; a web photo's service gets the date text
// the row keeps.
TEST_F(PhotoViewTest, TheAttributesDialogsShowTheNewNameAtOnceAndKeepTheTimeOfDay)
{
    const int32_t local = OpenableAlbum("L", 3);
    const std::vector<int32_t> locals = m_db->GetAlbumPhotoUIDs(local, "L");
    const int32_t web = OpenableAlbum("O", 1);
    const int32_t screens = OpenableAlbum("W", 1);
    std::vector<int32_t> clips;
    OpenableVideoAlbum(1, &clips);
    // What the program opens for each tab's properties.
    m_host.editProperties = [this](const char* type, int32_t album, int32_t uid) {
        const std::string kind = type;
        if (kind == "W" || kind == "A" || kind == "C")
            return EditPhotoProperties(m_frame, type, album, uid);
        return EditPhotoAttributes(m_frame, type, album, uid, kind == "V");
    };
    struct Case {
        const char* what;
        const char* type;
        int item;
        int32_t uid;
        const char* stored;  // TakeDate before
        const char* name;    // typed over the old name
        bool nextDay;        // the picker's day raised by one
        const char* written; // TakeDate after
    } const cases[] = {
        {"name only", "L", 0, locals[0], "2009-07-05 10:00:00", "Tulips", false, "2009-07-05 10:00:00"},
        {"the date changed", "L", 1, locals[1], "2009-07-05 10:00:00", "Tulips", true, "2009-07-06 10:00:00"},
        {"a row without a time", "L", 2, locals[2], "2009-07-05", "Tulips", true, "2009-07-06"},
        {"a video", "V", 0, clips[0], "2009-07-05 10:00:00", "Birthday", true, "2009-07-06 10:00:00"},
        {"a web photo", "O", 0, m_db->GetAlbumPhotoUIDs(web, "O")[0], "2009-07-05 10:00:00", "Tulips", true,
         "2009-07-06 10:00:00"},
        // The properties dialog has no date: it leaves the row's alone.
        {"a photo on the W tab", "W", 0, m_db->GetAlbumPhotoUIDs(screens, "W")[0], "2009-07-05 10:00:00",
         "Tulips by the old mill in the rain", false, "2009-07-05 10:00:00"},
    };
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool video = std::string(c.type) == "V";
        const bool properties = std::string(c.type) == "W";
        const char* table = video ? "Video" : "Photo";
        m_db->ExecSQL(SqlText("Update %s set TakeDate='%q' Where UID=%d", table, c.stored, c.uid));
        CTabView1* pane = OpenTab(c.type);
        ASSERT_NE(pane, nullptr);
        HWND grid = Grid(pane)->GetSafeHwnd();
        SelectItem(grid, c.item);
        const std::string before = ListItemText(grid, c.item);
        ASSERT_TRUE(Pump([&] { return !before.empty() && Value(pane, 2).find(before) == 0; })) << before;
        m_messages.clear();
        m_host.sentPhotos.clear();

        const int nameId = properties ? IDC_PHOTOINFO_NAME : IDC_MYPHOTO_NAME;
        const int submitId = properties ? IDC_PHOTOINFO_SUBMIT : IDC_MYPHOTO_SUBMIT;
        int stage = 0;
        DWORD deadline = 0;
        const bool done = WithModalStep([&] { Click(pane, IDC_PHOTO_EDITINFO); }, [&]() -> bool {
            HWND dialog = ShownDialogWith(nameId);
            if (!dialog)
                return false;
            HWND name = ::GetDlgItem(dialog, nameId);
            HWND picker = ::GetDlgItem(dialog, IDC_MYPHOTO_DATE);
            if (stage == 0) {
                deadline = ::GetTickCount() + 10000;
                ClickOnMiddle(name);
                PressKey(VK_END);
                for (size_t i = WindowText(name).size(); i > 0; --i)
                    PressKey(VK_BACK);
                EXPECT_TRUE(TypeText(c.name));
                stage = 1;
                return false;
            }
            if (static_cast<LONG>(::GetTickCount() - deadline) > 0) {
                ADD_FAILURE() << "the keys did not arrive: name \"" << WindowText(name) << "\", date "
                              << WindowText(picker);
                ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                return true;
            }
            if (stage == 1) {
                if (WindowText(name) != c.name)
                    return false;
                if (c.nextDay) {
                    // Into the picker's first field (the year), two fields
                    // on to the day and one up.
                    ClickInWindow(picker, CPoint(6, 8));
                    PressKey(VK_RIGHT);
                    PressKey(VK_RIGHT);
                    PressKey(VK_UP);
                }
                stage = 2;
                return false;
            }
            if (c.nextDay) {
                SYSTEMTIME date = {};
                ::SendMessageA(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
                if (date.wDay != 6)
                    return false;
            }
            SaveWindowShot(dialog, ("attributes-dialog-" + std::to_string(shot) + ".bmp").c_str());
            ClickOnMiddle(::GetDlgItem(dialog, submitId));
            return true;
        });
        ASSERT_TRUE(done);
        // The videos here are files of a few bytes, not clips: the player
        // says it cannot play one, which is not what this is about.
        m_messages.erase(std::remove(m_messages.begin(), m_messages.end(), "IDS_PLAYER_CANNOTPLAY"), m_messages.end());
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();

        // The row.
        EXPECT_EQ(std::string(m_db->QueryString(SqlText("Select Name From %s Where UID=%d", table, c.uid))), c.name);
        EXPECT_EQ(std::string(m_db->QueryString(SqlText("Select TakeDate From %s Where UID=%d", table, c.uid))),
                  c.written);
        // The grid's caption: the name, cut to the caption's width when
        // wider.
        const std::string caption = ListItemText(grid, c.item);
        if (TextWidth(grid, c.name) <= 120) {
            EXPECT_EQ(caption, c.name);
        } else {
            ASSERT_GT(caption.size(), 2u);
            EXPECT_EQ(caption.substr(caption.size() - 2), "..");
            EXPECT_EQ(std::string(c.name).find(caption.substr(0, caption.size() - 2)), 0u) << caption;
            EXPECT_LE(TextWidth(grid, caption), 120) << caption;
        }
        // The panel.
        EXPECT_EQ(Value(pane, 2), std::string(c.name) + (video ? ".avi" : ""));
        if (!video && !properties) {
            EXPECT_EQ(Value(pane, 5), c.written);
        }
        // The service hears of a web photo with the row's date text.
        EXPECT_EQ(m_host.sentPhotos, std::string(c.type) == "O"
                                         ? std::vector<std::string>{std::string(c.name) + " " + c.written}
                                         : std::vector<std::string>{});
        Pump([] { return false; }, 200);
        SaveWindowShot(m_frame->GetSafeHwnd(), ("attributes-renamed-" + std::to_string(shot++) + ".bmp").c_str());
    }
}

// The wallpaper set gets one copy of a photo, in the wallpaper album named
// as the photo's album, and says so when asked for a second; a copy whose
// file cannot be made leaves no row and no raised count behind.
TEST_F(PhotoViewTest, AddingToTheWallpaperSetCopiesOnceAndAllOrNothing)
{
    const int32_t album = OpenableAlbum("L", 2);
    const std::vector<int32_t> photos = m_db->GetAlbumPhotoUIDs(album, "L");
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    HWND grid = Grid(pane)->GetSafeHwnd();

    // The second photo's file is gone: nothing is copied, and the user hears.
    ASSERT_TRUE(::DeleteFileA(PhotoFile("L", album, photos[1])));
    SelectItem(grid, 1);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea 2"; }));
    Click(pane, IDC_PHOTO_ADDWALLPAPER);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(Int("Select count(*) From Photo Where Type='W'"), 0);
    EXPECT_EQ(Int("Select count(*) From AlbumW Where Photos<>0"), 0);
    EXPECT_TRUE(m_host.shownAlbums.empty());

    // Added once; the second click adds nothing and says so.
    SelectItem(grid, 0);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea 1"; }));
    m_messages.clear();
    Click(pane, IDC_PHOTO_ADDWALLPAPER);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    Click(pane, IDC_PHOTO_ADDWALLPAPER);
    EXPECT_EQ(m_messages, std::vector<std::string>{"IDS_WALLPAPER_COPY_EXISTS"});
    ASSERT_EQ(Int("Select count(*) From Photo Where Type='W'"), 1);
    const int32_t copy = Int("Select UID From Photo Where Type='W'");
    const int32_t wallpaper = Int("Select PUID From Photo Where Type='W'");
    EXPECT_EQ(Int(SqlText("Select SUID From Photo Where UID=%d", copy)), photos[0]);
    EXPECT_EQ(Int(SqlText("Select OrderNum From Photo Where UID=%d", copy)), 1);
    EXPECT_EQ(Int(SqlText("Select Photos From AlbumW Where UID=%d", wallpaper)), 1);
    EXPECT_EQ(Int(SqlText("Select DUID From AlbumW Where UID=%d", wallpaper)), copy);
    CSQLiteCursor names = m_db->ExecuteQuery(
        SqlText("Select A.Name, C.Name, C.UID From AlbumW A join Category C on C.UID=A.PUID Where A.UID=%d", wallpaper));
    ASSERT_FALSE(names.AtEnd());
    EXPECT_STREQ(names.GetTextColumn(0), "Summer");
    EXPECT_STREQ(names.GetTextColumn(1), "Trips");
    EXPECT_EQ(ReadFileBytes(std::string(PhotoFile("W", wallpaper, copy))),
              ReadFileBytes(std::string(PhotoFile("L", album, photos[0]))));
    EXPECT_TRUE(IsExistingFile(ThumbFile("W", wallpaper, copy)));
    ASSERT_EQ(m_host.shownAlbums.size(), 1u);
    EXPECT_EQ(m_host.shownAlbums[0], "W " + std::to_string(names.GetIntColumn(2)) + " " + std::to_string(wallpaper));
}

// A right click on the shown picture opens the photo's menu, greyed for the
// tab, and its command reaches the view; beside the picture it opens none.
TEST_F(PhotoViewTest, ARightClickOnThePictureOpensThePhotoMenu)
{
    const int32_t album = OpenableAlbum("L", 1);
    const int32_t uid = m_db->GetAlbumPhotoUIDs(album, "L")[0];
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    SelectItem(Grid(pane)->GetSafeHwnd(), 0);
    ASSERT_TRUE(Pump([&] { return Value(pane, 2) == "Sea 1"; }));
    HWND box = Control(pane, IDC_PHOTO_PICTURE);
    ASSERT_TRUE(Pump([&] { return !View(pane)->GetPictureBox().GetDrawRect().IsRectEmpty(); }));
    const CRect drawn = View(pane)->GetPictureBox().GetDrawRect();
    auto rightClick = [&](CPoint client) {
        ::ClientToScreen(box, &client);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        MoveMouseTo(client);
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        input[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        ::SendInput(2, input, sizeof(INPUT));
    };
    m_host.menuAnswer = ID_PHOTO_FULLEDIT;
    rightClick(drawn.CenterPoint());
    ASSERT_TRUE(Pump([&] { return m_host.menus == 1; }));
    // Logged out on the L tab: the order pages and the web album greyed.
    EXPECT_EQ(m_host.greyed, (std::vector<int>{7, 8, 9, 10, 11, 12}));
    ASSERT_TRUE(Pump([&] { return m_host.edited.size() == 1u; }));
    EXPECT_EQ(m_host.edited[0], "L " + std::to_string(album) + " " + std::to_string(uid));

    // Beside the picture (the box's corner when the picture does not reach
    // it) no menu opens.
    if (drawn.left > 2 || drawn.top > 2) {
        rightClick(CPoint(1, 1));
        Pump([] { return false; }, 300);
        EXPECT_EQ(m_host.menus, 1);
    }
}

class TestSignatureTarget : public CSignatureTarget {
public:
    ~TestSignatureTarget() override { delete font; }
    void SetSignatureText(const CString& value) override { text = value; }
    void SetSignatureFont(CFont* value) override
    {
        delete font;
        font = value;
    }
    void SetSignatureColor(COLORREF value) override { colour = value; }
    void ApplySignatureText() override { calls.push_back("apply:" + std::string(text)); }
    void EnableSignatureButtons() override { calls.push_back("enable"); }
    CString text = "old";
    CFont* font = nullptr;
    COLORREF colour = 0;
    std::vector<std::string> calls;
};

TEST(SignatureDlgTest, SaveHandsTheTextOverAndCloseEmptiesIt)
{
    const LangTextSource previous = SetLangTextSource([](const char* key) { return CString(key); });
    struct Case {
        const char* typed;
        int button;
        const char* text;
        std::vector<std::string> calls;
    } const cases[] = {
        {"  \tHappy days", IDC_SIGNATURE_SAVE, "Happy days", {"apply:Happy days", "enable"}},
        {"Never mind", IDC_SIGNATURE_CLOSE, "", {"enable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TestSignatureTarget target;
        auto* dialog = new CSignatureDlg(&target);
        ASSERT_TRUE(dialog->CreateModeless(nullptr, true));
        HWND window = dialog->GetSafeHwnd();
        dialog->ShowWindow(SW_SHOW);
        EXPECT_EQ(WindowText(::GetDlgItem(window, IDC_SIGNATURE_TITLE)), "AD_SIGNATURE_TITLE");
        EXPECT_NE(::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
        HWND edit = ::GetDlgItem(window, IDC_SIGNATURE_TEXT);
        ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed));
        // Enter and Escape typed into the text neither close the window nor
        // break the line.
        ::SetForegroundWindow(window);
        ::SetFocus(edit);
        PressKey(VK_RETURN);
        PressKey(VK_ESCAPE);
        Pump([] { return false; }, 200);
        ASSERT_TRUE(::IsWindow(window));
        EXPECT_TRUE(::IsWindowVisible(window));
        EXPECT_EQ(WindowText(edit), c.typed);
        if (c.button == IDC_SIGNATURE_SAVE)
            SaveWindowShot(window, "signature-dialog.bmp");

        ::SendMessageA(::GetDlgItem(window, c.button), BM_CLICK, 0, 0);
        EXPECT_EQ(std::string(target.text), c.text);
        EXPECT_EQ(target.calls, c.calls);
        // The window is gone, not merely hidden (the object went with it).
        EXPECT_FALSE(::IsWindow(window));
    }
    SetLangTextSource(previous);
}

// The font button shows the system font dialog starting at 12-point Times
// New Roman; its OK hands a font and colour to the editor, its Cancel
// changes nothing. A helper thread answers the system dialog as a person
// would, with its own buttons.
TEST(SignatureDlgTest, TheFontDialogHandsItsChoiceOver)
{
    const LangTextSource previous = SetLangTextSource([](const char* key) { return CString(key); });
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        TestSignatureTarget target;
        CSignatureDlg dialog(&target);
        ASSERT_TRUE(dialog.CreateModeless(nullptr, false));
        HWND window = dialog.GetSafeHwnd();
        std::atomic<bool> answered{false};
        LOGFONTA offered = {};
        std::string offeredSize;
        std::thread person([&] {
            const DWORD start = ::GetTickCount();
            while (!answered && ::GetTickCount() - start < 20000) {
                HWND font = nullptr;
                ::EnumWindows(
                    [](HWND candidate, LPARAM found) -> BOOL {
                        char kind[32] = {0};
                        ::GetClassNameA(candidate, kind, sizeof(kind));
                        DWORD process = 0;
                        ::GetWindowThreadProcessId(candidate, &process);
                        if (process == ::GetCurrentProcessId() && std::string(kind) == "#32770" &&
                            ::IsWindowVisible(candidate) && ::GetDlgItem(candidate, 0x470)) {  // the face list
                            *reinterpret_cast<HWND*>(found) = candidate;
                            return FALSE;
                        }
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&font));
                if (font) {
                    char face[LF_FACESIZE] = {0};
                    ::GetDlgItemTextA(font, 0x470, face, sizeof(face));
                    ::lstrcpynA(offered.lfFaceName, face, LF_FACESIZE);
                    char size[16] = {0};
                    ::GetDlgItemTextA(font, 0x472, size, sizeof(size));  // the size box
                    offeredSize = size;
                    ::PostMessageA(font, WM_COMMAND, static_cast<WPARAM>(answer), 0);
                    answered = true;
                    return;
                }
                ::Sleep(20);
            }
        });
        ::SendMessageA(::GetDlgItem(window, IDC_SIGNATURE_SETFONT), BM_CLICK, 0, 0);
        answered = true;
        person.join();
        if (answer == IDCANCEL) {
            EXPECT_EQ(target.font, nullptr);
        } else {
            ASSERT_NE(target.font, nullptr);
            LOGFONTA chosen = {};
            ASSERT_NE(::GetObjectA(static_cast<HFONT>(*target.font), sizeof(chosen), &chosen), 0);
            HDC screen = ::GetDC(nullptr);
            const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
            ::ReleaseDC(nullptr, screen);
            // The dialog starts at 12-point Times New Roman where that face
            // is installed (it falls back to its first face and size where
            // not); the font handed over is the one it showed.
            if (std::string(offered.lfFaceName) == "Times New Roman") {
                EXPECT_EQ(offeredSize, "12");
            }
            EXPECT_EQ(chosen.lfHeight, -::MulDiv(std::atoi(offeredSize.c_str()), dpi, 72)) << offeredSize;
            EXPECT_STREQ(chosen.lfFaceName, offered.lfFaceName);
            EXPECT_EQ(target.colour, RGB(0, 0, 0));
        }
        // Choosing a font neither closes the window nor touches the text.
        EXPECT_TRUE(::IsWindow(window));
        EXPECT_EQ(std::string(target.text), "old");
        dialog.DestroyWindow();
    }
    SetLangTextSource(previous);
}

}  // namespace
