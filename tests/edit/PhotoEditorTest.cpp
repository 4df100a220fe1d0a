// The photo editor on real windows under Wine, on a real library: opening a
// stored photo, edits through the panels' buttons, the undo ring on disk,
// saving over the stored photo (also a web album's, with the service
// refusing) and the tracker's placement.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "crypt/CipherFactory.h"
#include "crypt/ContainerFile.h"
#include "crypt/ContainerFormat.h"
#include "crypt/ContainerWriter.h"
#include "image/PixMemFile.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "browser/SignatureDlg.h"
#include "edit/EditGeometry.h"
#include "edit/SignatureText.h"
#include "edit/AdvanceEditPhotoFormView.h"
#include "edit/EidtPhoto.h"
#include "edit/EidtPhotoColor.h"
#include "edit/EidtPhotoEffect.h"
#include "edit/EidtPhotoNamed.h"
#include "edit/PhotoEditorSite.h"
#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "resources/resource.h"
#include "tests/support/BuiltInLanguage.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/PictureButtonCheck.h"
#include "tests/support/TestWindows.h"
#include "ui/AutoHideFrame.h"
#include "ui/AutoHidePageBar.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"


namespace {

std::string ReadAll(const CString& path)
{
    std::ifstream in(static_cast<const char*>(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The ciphers, key and header text a container was made with, and its
// picture's size; empty fields when it does not open.
struct ContainerLook {
    int32_t cipherType = 0, mode = 0, blockSize = 0, keyLength = 0;
    std::string keyMaterial, headerText;
    uint32_t width = 0, height = 0;
};

ContainerLook LookIntoContainer(const CString& path)
{
    ContainerLook look;
    const std::string file = ReadAll(path);
    if (file.size() < vl_container::HeaderSize)
        return look;
    uint8_t header[vl_container::HeaderSize];
    std::memcpy(header, file.data(), sizeof(header));
    vl_container::DecipherHeaderArea(header, sizeof(header));
    vl_container::HeaderFields fields;
    vl_container::ParseHeader(header, &fields);
    look.cipherType = fields.cipherType;
    look.mode = fields.mode;
    look.blockSize = fields.blockSize;
    look.keyLength = fields.keyLength;
    look.keyMaterial.assign(reinterpret_cast<const char*>(fields.keyMaterial), sizeof(fields.keyMaterial));
    int32_t length = 0;
    char* text = nullptr;
    uint8_t* body = DecryptContainerFile(path, &length, &text, true);
    if (text)
        look.headerText = text;
    if (body && length > 0) {
        CPixMemFile memory(body, static_cast<uint32_t>(length));
        CPixImageJPG picture;
        if (picture.Decode(&memory)) {
            look.width = picture.GetWidth();
            look.height = picture.GetHeight();
        }
    }
    delete[] body;
    delete[] text;
    return look;
}

// Dispatches what is waiting, until done() or the deadline.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (done())
            return true;
        if (::GetTickCount() - start > ms)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

class FakeSite : public CPhotoEditorSite {
public:
    bool OpenWebRequest() override { return connects; }
    bool SendReplacedPhoto(int serviceId, int photoUID, int albumUID) override
    {
        sentFile = ReadAll(photoPath);
        return accepts;
    }
    bool SetSignaturePicture(const char*) override { return false; }
    CString GetSignatureFilePath() override { return signaturePath; }
    void OpenOnlineHelp() override {}
    void LeaveEditor(bool refresh, const CString& albumFolder) override
    {
        leaves.push_back(refresh);
        leftFor = albumFolder;
    }

    bool connects = true;
    bool accepts = true;
    CString photoPath;
    std::string sentFile;
    std::vector<bool> leaves;
    CString leftFor;
    CString signaturePath;  // the stored signature picture
};

// What the signature panel hands the signature dialog in the program: the
// dialog writes into the editor and applies the text there.
class EditorSignatureTarget : public CSignatureTarget {
public:
    explicit EditorSignatureTarget(CAdvanceEditPhotoFormView* view) : m_view(view) {}
    void SetSignatureText(const CString& text) override { m_view->m_strSignatureText = text; }
    void SetSignatureFont(CFont* font) override
    {
        delete m_view->m_pSignatureFont;
        m_view->m_pSignatureFont = font;
    }
    void SetSignatureColor(COLORREF colour) override { m_view->m_crSignatureColor = colour; }
    void ApplySignatureText() override
    {
        m_view->m_nEditMode = 1;  // the signature text
        m_view->DoCommand("GetSignatureText", "");
    }
    void EnableSignatureButtons() override {}

private:
    CAdvanceEditPhotoFormView* m_view;
};

// Where the text of a stamped signature lies: the pixels that took the text
// colour (x, y from the picture's top-left).
struct StampedInk {
    int width = 0, height = 0;
    std::vector<bool> ink;
    int count = 0;
    int changedOtherwise = 0;  // pixels that changed to any other colour
    int left = 0, top = 0, right = -1, bottom = -1;  // the ink's bounds, inclusive

    bool At(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
};

StampedInk ReadStamp(const CPixImage& before, const CPixImage& after, COLORREF text)
{
    StampedInk s;
    s.width = static_cast<int>(after.GetWidth());
    s.height = static_cast<int>(after.GetHeight());
    s.ink.assign(static_cast<size_t>(s.width) * s.height, false);
    s.left = s.width;
    s.top = s.height;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // The library counts rows from the bottom.
            const int row = s.height - 1 - y;
            const RGBQUAD was = before.GetPixelColor(x, row, false), now = after.GetPixelColor(x, row, false);
            if (was.rgbRed == now.rgbRed && was.rgbGreen == now.rgbGreen && was.rgbBlue == now.rgbBlue)
                continue;
            if (RGB(now.rgbRed, now.rgbGreen, now.rgbBlue) != text) {
                ++s.changedOtherwise;
                continue;
            }
            s.ink[static_cast<size_t>(y) * s.width + x] = true;
            ++s.count;
            s.left = std::min(s.left, x);
            s.right = std::max(s.right, x);
            s.top = std::min(s.top, y);
            s.bottom = std::max(s.bottom, y);
        }
    return s;
}

// How far a screen pixel (0x00RRGGBB) is from a colour, the largest of the
// three channels' differences.
int Distance(DWORD pixel, COLORREF colour)
{
    const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
              b = static_cast<int>(pixel & 0xFF);
    return std::max({std::abs(r - GetRValue(colour)), std::abs(g - GetGValue(colour)),
                     std::abs(b - GetBValue(colour))});
}

class PhotoEditorTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return m_answer;
        });
        m_frame = new CAutoHideFrame;
        ASSERT_TRUE(m_frame->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700)));
        m_view = new CAdvanceEditPhotoFormView;
        ASSERT_TRUE(m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame,
                                   AFX_IDW_PANE_FIRST, nullptr));
        m_bar = new CAutoHidePageBar;
        ASSERT_TRUE(m_bar->Create("TabbedPaneBar", m_frame, CSize(160, 260), TRUE, 123, WS_CHILD | WS_VISIBLE));
        m_bar->EnableDocking(CBRS_ALIGN_LEFT);
        m_frame->EnableDocking(CBRS_ALIGN_ANY);
        m_frame->DockControlBar(m_bar, AFX_IDW_DOCKBAR_LEFT);
        m_view->OnInitialUpdate();
        m_frame->ShowWindow(SW_SHOW);
        m_frame->RecalcLayout();
        CAdvanceEditPhotoFormView::SetSite(&m_site);
    }
    void TearDown() override
    {
        CAdvanceEditPhotoFormView::SetSite(nullptr);
        m_frame->DestroyWindow();
        delete m_bar;
        AfxSetMessageBoxHandler(m_previousBox);
        LibraryTest::TearDown();
    }

    // A stored photo of the type's album: an 80 x 60 JPEG with a red left
    // half and a blue right half; with settings, kept in a container made
    // with them and the header text.
    int32_t AddRealPhoto(const char* type, const ContainerSettings* settings = nullptr,
                         const std::string& headerText = std::string())
    {
        const int32_t album = AddAlbum(type, AddCategory(type, "c"), "a");
        const int32_t photo = AddPhoto(type, album, "sunset", settings == nullptr);
        CPixImageJPG picture;
        picture.Create(80, 60, 24);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) {
                RGBQUAD c{};
                (x < 40 ? c.rgbRed : c.rgbBlue) = 200;
                picture.SetPixelColor(x, y, c);
            }
        m_photoPath = StorePhotoFile(db().GetDataFolder(), type, album, photo, settings == nullptr);
        m_album = album;
        if (!settings) {
            EXPECT_TRUE(picture.Save(m_photoPath));
            return photo;
        }
        CPixMemFile memory;
        EXPECT_TRUE(memory.Open() && picture.Encode(&memory));
        EXPECT_TRUE(WriteContainerFile(m_photoPath, *settings, memory.GetBuffer(false),
                                       static_cast<size_t>(memory.Size()), headerText.data(), headerText.size()));
        return photo;
    }
    // Opens the stored photo in the editor as the program does: the
    // working picture, then the file shown, with its album folder.
    bool OpenInEditor(const char* type, int32_t album, int32_t photo)
    {
        return m_view->OpenPhoto(type, album, photo) &&
               m_view->OpenPictureFile(m_view->GetPhotoPath(), StoreAlbumFolder(db().GetDataFolder(), type, album));
    }
    // A stored local photo of one light grey, width x height.
    int32_t AddPlainPhoto(int width, int height)
    {
        const int32_t album = AddAlbum("L", AddCategory("L", "c"), "a");
        const int32_t photo = AddPhoto("L", album, "lake", true);
        CPixImageJPG picture;
        picture.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24);
        RGBQUAD grey{};
        grey.rgbRed = grey.rgbGreen = grey.rgbBlue = 230;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.SetPixelColor(x, y, grey);
        m_photoPath = StorePhotoFile(db().GetDataFolder(), "L", album, photo, true);
        m_album = album;
        EXPECT_TRUE(picture.Save(m_photoPath));
        return photo;
    }
    // A stored local photo of width x height in blocks of 4 x 4 pixels of
    // random colours: any part of it is found again in it by its pixels.
    int32_t AddSpeckledPhoto(int width, int height)
    {
        const int32_t album = AddAlbum("L", AddCategory("L", "c"), "a");
        const int32_t photo = AddPhoto("L", album, "speckles", true);
        CPixImageJPG picture;
        picture.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24);
        uint32_t seed = 12345;
        std::vector<RGBQUAD> blocks(static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4));
        for (RGBQUAD& c : blocks) {
            seed = seed * 1103515245u + 12345u;
            c.rgbRed = static_cast<BYTE>(seed >> 24);
            c.rgbGreen = static_cast<BYTE>(seed >> 16);
            c.rgbBlue = static_cast<BYTE>(seed >> 8);
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.SetPixelColor(x, y, blocks[static_cast<size_t>(y / 4) * ((width + 3) / 4) + x / 4]);
        m_photoPath = StorePhotoFile(db().GetDataFolder(), "L", album, photo, true);
        m_album = album;
        EXPECT_TRUE(picture.Save(m_photoPath));
        return photo;
    }
    // The signature text as a person puts it on: typed into the signature
    // dialog and saved there, which shows the tracker over the picture.
    void TypeSignatureText(const char* text)
    {
        EditorSignatureTarget target(m_view);
        auto* dialog = new CSignatureDlg(&target);
        ASSERT_TRUE(dialog->CreateModeless(nullptr, true));
        HWND window = dialog->GetSafeHwnd();
        dialog->ShowWindow(SW_SHOW);
        ::SendMessageA(::GetDlgItem(window, IDC_SIGNATURE_TEXT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        ::SendMessageA(::GetDlgItem(window, IDC_SIGNATURE_SAVE), BM_CLICK, 0, 0);
        EXPECT_FALSE(::IsWindow(window));
        PumpUntil([] { return false; }, 300);
    }
    // The font the tracker shows the text in with no font chosen: the one a
    // device context of the editor draws with.
    LOGFONTA DefaultViewFont()
    {
        LOGFONTA font = {};
        HDC dc = ::GetDC(m_view->m_hWnd);
        ::GetObjectA(::GetCurrentObject(dc, OBJ_FONT), sizeof(font), &font);
        ::ReleaseDC(m_view->m_hWnd, dc);
        return font;
    }
    // The lines and line height DrawText gives the text at `width` in the
    // font (null: the editor's default), wrapping as the tracker does.
    std::pair<int, int> LinesDrawTextMakes(const char* text, HFONT font, int width)
    {
        HDC dc = ::GetDC(m_view->m_hWnd);
        HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
        TEXTMETRICA metrics = {};
        ::GetTextMetricsA(dc, &metrics);
        RECT box = {0, 0, width, 0};
        ::DrawTextA(dc, text, -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        if (old)
            ::SelectObject(dc, old);
        ::ReleaseDC(m_view->m_hWnd, dc);
        return {static_cast<int>(box.bottom / metrics.tmHeight), static_cast<int>(metrics.tmHeight)};
    }

    // Presses a panel button as a person does: a click's BN_CLICKED from
    // the button itself.
    void Press(CWnd* panel, UINT id)
    {
        CWnd* button = panel->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        ::SendMessageA(button->m_hWnd, BM_CLICK, 0, 0);
    }
    void SaveShot(const char* name)
    {
        PumpUntil([] { return false; }, 300);
        CRect rect;
        m_frame->GetWindowRect(&rect);
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, rect.Width(), rect.Height());
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        HDC window = ::GetWindowDC(m_frame->m_hWnd);
        ::BitBlt(memory, 0, 0, rect.Width(), rect.Height(), window, 0, 0, SRCCOPY);
        ::ReleaseDC(m_frame->m_hWnd, window);
        ::SelectObject(memory, old);
        CPixImage shot;
        shot.CreateFromHBITMAP(bitmap);
        shot.Save((std::string("..\\") + name).c_str(), PIXIMAGE_FORMAT_BMP);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
    }

    CAutoHideFrame* m_frame = nullptr;
    CAdvanceEditPhotoFormView* m_view = nullptr;
    CAutoHidePageBar* m_bar = nullptr;
    FakeSite m_site;
    AfxMessageBoxHandler m_previousBox;
    std::vector<std::string> m_messages;
    int m_answer = IDNO;
    CString m_photoPath;
    int32_t m_album = 0;
};

// Every button of the editor and of its four panels shows its picture (the
// build draws them) and tells in its tooltip what it does, in both built-in
// languages; a tooltip once gave the picture's file name.
TEST_F(PhotoEditorTest, EveryButtonShowsItsPictureAndSaysWhatItDoesInBothLanguages)
{
    // Away from the editor: a button under the pointer draws its hover
    // border, and the pointer stays where the test before left it.
    MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    for (const char* name : {"English", "Chinese"}) {
        SCOPED_TRACE(name);
        CBuiltInLanguage language(m_folder + "\\program", name);
        ASSERT_EQ(CBuiltInLanguage::Name(), CString(name));
        CAutoHideFrame* frame = new CAutoHideFrame;
        ASSERT_TRUE(frame->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700)));
        auto* view = new CAdvanceEditPhotoFormView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                                 AFX_IDW_PANE_FIRST, nullptr));
        auto bar = std::make_unique<CAutoHidePageBar>();
        ASSERT_TRUE(bar->Create("TabbedPaneBar", frame, CSize(160, 260), TRUE, 123, WS_CHILD | WS_VISIBLE));
        bar->EnableDocking(CBRS_ALIGN_LEFT);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(bar.get(), AFX_IDW_DOCKBAR_LEFT);
        view->OnInitialUpdate();
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();

        // The editor's own row (Undo, Redo, Apply, Save, Exit) and its four
        // hidden ones (the tracker's OK and Cancel, the signature pictures).
        ExpectPictureButtonsWithTooltips(view->m_hWnd, 9, "editor");
        const struct {
            CRuntimeClass* panel;
            UINT page;
            size_t buttons;
        } panels[] = {
            {RUNTIME_CLASS(CEidtPhoto), 186, 6},
            {RUNTIME_CLASS(CEidtPhotoColor), 189, 7},
            {RUNTIME_CLASS(CEidtPhotoEffect), 187, 8},
            {RUNTIME_CLASS(CEidtPhotoNamed), 188, 2},
        };
        std::vector<CWnd*> pages;
        for (const auto& p : panels) {
            CWnd* page = bar->AddPage(p.panel, p.page, p.panel->m_lpszClassName, 0);
            ASSERT_NE(page, nullptr) << p.panel->m_lpszClassName;
            ExpectPictureButtonsWithTooltips(page->m_hWnd, p.buttons, p.panel->m_lpszClassName);
            pages.push_back(page);
        }
        // Every button shown, read back from its window: the see-through
        // colour shows nowhere (the Exit button once had a magenta line
        // along its bottom edge); and from the screen: its picture shows,
        // the panels' buttons on the panels' light grey.
        auto expectShown = [](HWND parent, const std::string& what, COLORREF background) {
            for (CImageButton* button : PictureButtonsOf(parent))
                if (button->IsWindowVisible()) {
                    const std::string which = what + " button " + std::to_string(button->GetDlgCtrlID());
                    ExpectNoSeeThroughColourShows(button, which);
                    ExpectPictureShows(button, which, background);
                }
        };
        for (int i = 0; i < 4; ++i) {
            bar->SetActivePage(i);
            PumpUntil([] { return false; }, 200);
            SaveWindowShot(frame->m_hWnd, (std::string("editor-buttons-") + name + "-" + std::to_string(i) + ".bmp").c_str());
            expectShown(pages[static_cast<size_t>(i)]->m_hWnd, panels[i].panel->m_lpszClassName, RGB(0xE7, 0xE7, 0xE7));
        }
        expectShown(view->m_hWnd, "editor", CImageButton::kNoColour);
        frame->DestroyWindow();
    }
}

// Whether the label shows its whole text, on one line, in 14-pixel Arial:
// its pixels are the text drawn so, and the text needs no more room than
// the label has.
void ExpectLabelShowsWholeTextInArial(HWND label, const std::string& what)
{
    char text[256] = {0};
    ::SendMessageA(label, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    ASSERT_NE(text[0], 0) << what << " shows no text";
    CRect client;
    ::GetClientRect(label, &client);
    const std::vector<DWORD> shown = WindowPixelsOf(label, client);
    LOGFONTA arial = {};
    arial.lfHeight = 14;
    arial.lfWeight = FW_NORMAL;
    arial.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynA(arial.lfFaceName, "Arial", LF_FACESIZE);
    HFONT font = ::CreateFontIndirectA(&arial);
    // The text drawn whole, as the label draws it (8 pixels of margin each
    // side), on a bitmap with room to spare on the right.
    const int w = client.Width() + 200, h = client.Height();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
    HGDIOBJ oldFont = ::SelectObject(memory, font);
    RECT all = {0, 0, w, h};
    HBRUSH back = ::CreateSolidBrush(RGB(0xE7, 0xE7, 0xE7));
    ::FillRect(memory, &all, back);
    ::DeleteObject(back);
    ::SetTextColor(memory, ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkMode(memory, TRANSPARENT);
    RECT box = {8, 0, w - 8, h};
    ::DrawTextA(memory, text, -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(memory, &metrics);
    ::GdiFlush();
    const auto* drawn = static_cast<const DWORD*>(bits);
    auto ink = [](DWORD pixel) { return Distance(pixel, RGB(0xE7, 0xE7, 0xE7)) > 60; };
    int differ = 0, inked = 0, beyond = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool reference = ink(drawn[static_cast<size_t>(y) * w + x] & 0xFFFFFF);
            if (x >= client.Width() - 8) {
                beyond += reference ? 1 : 0;
                continue;
            }
            inked += reference ? 1 : 0;
            differ += reference != ink(shown[static_cast<size_t>(y) * client.Width() + x]) ? 1 : 0;
        }
    ::SelectObject(memory, oldFont);
    ::SelectObject(memory, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(font);
    EXPECT_GE(client.Height(), metrics.tmHeight) << what << " is lower than its text";
    EXPECT_EQ(beyond, 0) << what << " is narrower than its text \"" << text << "\"";
    EXPECT_GT(inked, 20) << what;
    EXPECT_LE(differ, inked / 50) << what << " does not show \"" << text << "\" whole in Arial";
}

// The editor's button row and labels as the window shows them, in both
// built-in languages and at two sizes: Undo, Redo, Apply, Save and Exit from
// (6, 9) one pixel apart; the signature picture's buttons and the tracker's
// OK and Cancel at the row's right end, one pixel apart; below the row the
// photo-name label and the photo's name, each text whole in Arial; the
// frame and the picture take the rest. OK and Cancel sat at the window's
// bottom left, far from the row, and the label showed "Pic na...".
TEST_F(PhotoEditorTest, ButtonRowLabelsAndPictureAreLaidOutInBothLanguages)
{
    MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    const int32_t photo = AddRealPhoto("L");
    for (const char* name : {"English", "Chinese"}) {
        SCOPED_TRACE(name);
        CBuiltInLanguage language(m_folder + "\\program", name);
        ASSERT_EQ(CBuiltInLanguage::Name(), CString(name));
        CAutoHideFrame* frame = new CAutoHideFrame;
        ASSERT_TRUE(frame->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700)));
        auto* view = new CAdvanceEditPhotoFormView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                                 AFX_IDW_PANE_FIRST, nullptr));
        view->OnInitialUpdate();
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        ASSERT_TRUE(view->OpenPhoto("L", m_album, photo));
        ASSERT_TRUE(view->OpenPictureFile(view->GetPhotoPath(), StoreAlbumFolder(db().GetDataFolder(), "L", m_album)));
        view->ShowPhotoName("Sunset over the bay");
        // A crop offers the tracker's buttons.
        view->m_nEditMode = kEditModeCrop;
        ASSERT_TRUE(PumpUntil([view] { return !view->GetShownPictureRect().IsRectEmpty(); }));
        view->DoCommand("CutPhoto", "");
        ASSERT_TRUE(view->GetDlgItem(IDC_EDITPHOTO_TRACKEROK)->IsWindowVisible());
        for (const CSize& size : {CSize(1000, 700), CSize(640, 480)}) {
            SCOPED_TRACE(size.cx);
            frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            PumpUntil([] { return false; }, 300);
            SaveWindowShot(frame->m_hWnd,
                           (std::string("editor-row-") + name + "-" + std::to_string(size.cx) + ".bmp").c_str());
            CRect client;
            view->GetClientRect(&client);
            auto at = [view](UINT id) {
                CRect r;
                ::GetWindowRect(::GetDlgItem(view->m_hWnd, static_cast<int>(id)), &r);
                view->ScreenToClient(&r);
                return r;
            };
            int rowBottom = 0;
            int x = 6;
            for (UINT id : {IDC_EDITPHOTO_UNDO, IDC_EDITPHOTO_REDO, IDC_EDITPHOTO_APPLY, IDC_EDITPHOTO_SAVE,
                            IDC_EDITPHOTO_EXIT}) {
                const CRect r = at(id);
                EXPECT_EQ(r.TopLeft(), CPoint(x, 9)) << id;
                EXPECT_GT(r.Width(), 0) << id;
                x = r.right + 1;
                rowBottom = std::max(rowBottom, static_cast<int>(r.bottom));
            }
            const int rowEnd = x - 1;
            x = at(IDC_EDITPHOTO_SELECTSIGNATURE).left;
            EXPECT_GT(x, rowEnd) << "the placement's buttons meet the row";
            for (UINT id : {IDC_EDITPHOTO_SELECTSIGNATURE, IDC_EDITPHOTO_CHANGESIGNATURE, IDC_EDITPHOTO_TRACKEROK,
                            IDC_EDITPHOTO_TRACKERCANCEL}) {
                const CRect r = at(id);
                EXPECT_EQ(r.TopLeft(), CPoint(x, 9)) << id;
                x = r.right + 1;
                rowBottom = std::max(rowBottom, static_cast<int>(r.bottom));
            }
            EXPECT_EQ(at(IDC_EDITPHOTO_TRACKERCANCEL).right, client.right - 6) << "Cancel is not at the row's end";
            const CRect label = at(IDC_EDITPHOTO_NAMELABEL), photoName = at(IDC_EDITPHOTO_NAME);
            EXPECT_GT(label.top, rowBottom) << "the labels are not below the row";
            EXPECT_EQ(label.left, 6);
            EXPECT_EQ(photoName.top, label.top);
            EXPECT_GE(photoName.left, label.right);
            EXPECT_LE(photoName.right, client.right - 6);
            ExpectLabelShowsWholeTextInArial(::GetDlgItem(view->m_hWnd, IDC_EDITPHOTO_NAMELABEL), "the name label");
            ExpectLabelShowsWholeTextInArial(::GetDlgItem(view->m_hWnd, IDC_EDITPHOTO_NAME), "the photo's name");
            // The frame and the picture inside it take the rest.
            const CRect frameRect = at(IDC_EDITPHOTO_FRAME), box = at(IDC_EDITPHOTO_PICTURE);
            EXPECT_GT(frameRect.top, label.bottom);
            EXPECT_EQ(frameRect.left, 6);
            EXPECT_EQ(frameRect.right, client.right - 6);
            EXPECT_EQ(frameRect.bottom, client.bottom - 6);
            CRect inside;
            EXPECT_TRUE(inside.IntersectRect(&frameRect, &box) && inside == box) << "the picture leaves the frame";
            EXPECT_LT(box.top - frameRect.top, 4);
            EXPECT_LT(frameRect.bottom - box.bottom, 4);
        }
        frame->DestroyWindow();
    }
}

TEST_F(PhotoEditorTest, PanelButtonsEditUndoRedoAndSave)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(OpenInEditor("L", m_album, photo));
    const std::string original = ReadAll(m_photoPath);
    CWnd* edit = m_bar->AddPage(RUNTIME_CLASS(CEidtPhoto), 186, "Edit", 0);
    CWnd* colour = m_bar->AddPage(RUNTIME_CLASS(CEidtPhotoColor), 189, "Colour", 0);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(colour, nullptr);
    m_bar->SetActivePage(0);
    SaveShot("editor-panel.bmp");

    // A turn to the right: one step on disk, the picture stands upright.
    Press(edit, 1135);
    EXPECT_EQ(m_view->GetUndoIndex(), 0);
    EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 60u);
    EXPECT_TRUE(IsExistingFile(m_view->GetUndoFilePath(0)));
    // Contrast up twice: two steps of their own.
    Press(colour, 1147);
    Press(colour, 1147);
    EXPECT_EQ(m_view->GetUndoIndex(), 2);
    EXPECT_EQ(ReadAll(m_photoPath), original);

    m_view->DoCommand("Undo", "");
    m_view->DoCommand("Undo", "");
    EXPECT_EQ(m_view->GetUndoIndex(), 0);
    EXPECT_EQ(m_view->GetRedoCount(), 2);
    m_view->DoCommand("Redo", "");
    EXPECT_EQ(m_view->GetUndoIndex(), 1);
    // A new edit after undoing drops the redo files and disables Redo.
    Press(edit, 1138);
    EXPECT_EQ(m_view->GetUndoIndex(), 2);
    EXPECT_EQ(m_view->GetRedoCount(), 0);
    EXPECT_FALSE(IsExistingFile(m_view->GetUndoFilePath(3)));
    EXPECT_FALSE(m_view->GetDlgItem(1154)->IsWindowEnabled());
    SaveShot("editor-edited.bmp");

    // Save and leave: the stored photo is the edited picture, its row and
    // thumbnail follow, and no temporary file is left beside it.
    m_view->DoCommand("Save", "1");
    ASSERT_EQ(m_site.leaves.size(), 1u);
    EXPECT_TRUE(m_site.leaves[0]);
    CPixImageJPG saved;
    ASSERT_TRUE(saved.Load(m_photoPath));
    EXPECT_EQ(saved.GetWidth(), 60u);
    EXPECT_EQ(saved.GetHeight(), 80u);
    EXPECT_EQ(db().QueryInt(SqlText("Select Width From Photo Where UID=%d", photo)), 60);
    EXPECT_FALSE(IsExistingFile(m_photoPath + ".new"));
    EXPECT_FALSE(IsExistingFile(m_view->GetUndoFilePath(0)));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PhotoEditorTest, SixtyFirstEditDropsTheOldestStep)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(OpenInEditor("L", m_album, photo));
    for (int i = 0; i < 61; ++i)
        m_view->DoCommand("Rotate", i % 2 ? "Left" : "Right");
    EXPECT_EQ(m_view->GetUndoIndex(), 59);
    EXPECT_TRUE(m_view->IsHistoryLost());
    EXPECT_TRUE(IsExistingFile(m_view->GetUndoFilePath(59)));
    WIN32_FIND_DATAA found;
    int files = 0;
    HANDLE find = ::FindFirstFileA(m_view->GetTempFolder() + "\\*.jpg", &found);
    if (find != INVALID_HANDLE_VALUE) {
        do
            ++files;
        while (::FindNextFileA(find, &found));
        ::FindClose(find);
    }
    EXPECT_EQ(files, 60);
    // Undo goes back 60 steps to the stored photo.
    for (int i = 0; i < 60; ++i)
        m_view->DoCommand("Undo", "");
    EXPECT_EQ(m_view->GetUndoIndex(), -1);
    // With history lost, Save writes even at index -1.
    m_view->DoCommand("Save", "");
    EXPECT_FALSE(m_view->IsHistoryLost());
}

TEST_F(PhotoEditorTest, RefusedOrFailedEditsRecordNoStep)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(OpenInEditor("L", m_album, photo));
    m_view->DoCommand("Tint", "Red");
    ASSERT_EQ(m_view->GetUndoIndex(), 0);
    m_view->DoCommand("Gamma", "-150");
    m_view->DoCommand("Rotate", "left");
    m_view->DoCommand("Tint", "1,2");
    EXPECT_EQ(m_view->GetUndoIndex(), 0);
    EXPECT_EQ(m_messages, (std::vector<std::string>{"Invalid value for Gamma", "Invalid value for Rotate"}));
    // Undo still leads back to the last good picture and then the photo.
    m_view->DoCommand("Undo", "");
    EXPECT_EQ(m_view->GetUndoIndex(), -1);
    EXPECT_EQ(m_view->GetWorkingPicture()->GetPixelColor(10, 10, false).rgbRed,
              CPixImageJPG(m_photoPath).GetPixelColor(10, 10, false).rgbRed);
}

TEST_F(PhotoEditorTest, SaveWithoutChangesWritesNothingAndLeaves)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(OpenInEditor("L", m_album, photo));
    FILETIME before{}, after{};
    HANDLE file = ::CreateFileA(m_photoPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ::GetFileTime(file, nullptr, nullptr, &before);
    ::CloseHandle(file);
    const std::string original = ReadAll(m_photoPath);
    m_view->DoCommand("Save", "1");
    EXPECT_EQ(ReadAll(m_photoPath), original);
    file = ::CreateFileA(m_photoPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ::GetFileTime(file, nullptr, nullptr, &after);
    ::CloseHandle(file);
    EXPECT_EQ(CompareFileTime(&before, &after), 0);
    ASSERT_EQ(m_site.leaves.size(), 1u);
    EXPECT_FALSE(m_site.leaves[0]);
}

TEST_F(PhotoEditorTest, WebPhotoRefusedByTheServiceComesBackByteForByte)
{
    const int32_t photo = AddRealPhoto("O");
    ASSERT_TRUE(OpenInEditor("O", m_album, photo));
    const std::string original = ReadAll(m_photoPath);
    m_site.photoPath = m_photoPath;
    m_view->DoCommand("Tint", "Negative");

    // No connection: nothing is touched, the user is told.
    m_site.connects = false;
    m_view->DoCommand("Save", "");
    EXPECT_EQ(ReadAll(m_photoPath), original);
    EXPECT_EQ(m_messages.size(), 1u);

    // Refused: the service saw the new file, the store keeps the old one.
    m_site.connects = true;
    m_site.accepts = false;
    m_view->DoCommand("Save", "");
    EXPECT_NE(m_site.sentFile, original);
    EXPECT_FALSE(m_site.sentFile.empty());
    EXPECT_EQ(ReadAll(m_photoPath), original);
    EXPECT_FALSE(IsExistingFile(m_photoPath + ".jpp"));
    EXPECT_EQ(m_view->GetUndoIndex(), 0);

    // Taken: the new file stays and the backup goes.
    m_site.accepts = true;
    m_view->DoCommand("Save", "");
    EXPECT_EQ(ReadAll(m_photoPath), m_site.sentFile);
    EXPECT_FALSE(IsExistingFile(m_photoPath + ".jpp"));
    EXPECT_EQ(m_view->GetUndoIndex(), -1);
}

TEST_F(PhotoEditorTest, CropFromThePanelKeepsTheTrackedQuarter)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(OpenInEditor("L", m_album, photo));
    CWnd* edit = m_bar->AddPage(RUNTIME_CLASS(CEidtPhoto), 186, "Edit", 0);
    ASSERT_TRUE(PumpUntil([this] { return !m_view->GetShownPictureRect().IsRectEmpty(); }));
    const CRect shown = m_view->GetShownPictureRect();
    EXPECT_EQ(shown.Width(), 80);  // a small picture is shown at its size
    Press(edit, 1140);
    EXPECT_EQ(m_view->m_nEditMode, 3);
    const CRect placed = m_view->GetTracker().m_rect;
    EXPECT_EQ(placed, CRect(shown.left + 1, shown.top + 1, shown.left + 41, shown.top + 31));
    EXPECT_TRUE(m_view->GetDlgItem(1173)->IsWindowVisible());
    SaveShot("editor-crop.bmp");
    // Dragged past the picture's top-left, the tracker stops at its edges.
    m_view->GetTracker().m_rect = CRect(shown.left - 5, shown.top - 5, shown.left + 35, shown.top + 25);
    m_view->GetTracker().AdjustRect(8, &m_view->GetTracker().m_rect);
    EXPECT_EQ(m_view->GetTracker().m_rect, CRect(shown.left, shown.top, shown.left + 40, shown.top + 30));
    ::SendMessageA(m_view->GetDlgItem(1173)->m_hWnd, BM_CLICK, 0, 0);
    EXPECT_EQ(m_view->GetUndoIndex(), 0);
    EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 40u);
    EXPECT_EQ(m_view->GetWorkingPicture()->GetHeight(), 30u);
    EXPECT_FALSE(m_view->GetDlgItem(1173)->IsWindowVisible());
}

// Each press of a picture button is a click of its own, also a second one
// within the double-click time: the owner-drawn button once reported that
// one as a double click, and it did nothing (a tool pressed twice acted
// once, sixty Undos undid about twenty).
TEST_F(PhotoEditorTest, APictureButtonPressedTwiceQuicklyActsTwice)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(OpenInEditor("L", m_album, photo));
    CWnd* edit = m_bar->AddPage(RUNTIME_CLASS(CEidtPhoto), 186, "Edit", 0);
    ASSERT_NE(edit, nullptr);
    m_bar->SetActivePage(0);
    ::SetForegroundWindow(m_frame->m_hWnd);
    PumpUntil([] { return false; }, 300);
    struct Case {
        const char* what;
        HWND button;
        int undoIndex;  // after the two presses
    } const cases[] = {
        {"the panel's turn to the right", edit->GetDlgItem(1135)->m_hWnd, 1},
        {"the editor's Undo", m_view->GetDlgItem(IDC_EDITPHOTO_UNDO)->m_hWnd, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(::IsWindowVisible(c.button) && ::IsWindowEnabled(c.button));
        CRect rect;
        ::GetClientRect(c.button, &rect);
        for (int press = 0; press < 2; ++press) {
            ClickInWindow(c.button, rect.CenterPoint());
            PumpUntil([] { return false; }, 200);
        }
        EXPECT_EQ(m_view->GetUndoIndex(), c.undoIndex);
        // Away from the button, so the next press starts afresh.
        MoveMouseTo(CPoint(0, 0));
        PumpUntil([] { return false; }, 600);
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// A tool that cannot act on a grey picture (a grey JPEG, or a photo made
// black-and-white) says so and records no step, Repair too: Exit then has
// no change to ask about. Repair once recorded a step that changed nothing,
// and the other tools did nothing without a word.
TEST_F(PhotoEditorTest, AToolThatCannotActOnAGreyPictureSaysSoAndRecordsNoStep)
{
    const std::string greyText = std::string(LangString("IDS_EDITPHOTO_GREYPICTURE"));
    const struct {
        const char* action;
        const char* value;
    } tools[] = {
        {"Light", "10"},   {"Contrast", "10"}, {"Gamma", "10"},    {"Tint", "Red"},
        {"Tint", "Pink"},  {"Repair", ""},     {"Tint", "Monochrome"},
    };
    struct Picture {
        const char* what;
        bool greyFile;  // else a colour photo made black-and-white first
    } const pictures[] = {{"an 8-bit grey JPEG", true}, {"a photo after black-and-white", false}};
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.what);
        int32_t photo = 0;
        if (picture.greyFile) {
            photo = AddPlainPhoto(80, 60);
            CPixImageJPG grey;
            ASSERT_TRUE(grey.Create(80, 60, 8));
            grey.SetGrayPalette();
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 80; ++x)
                    grey.SetPixelIndex(x, y, static_cast<BYTE>(x * 3));
            ASSERT_TRUE(grey.Save(m_photoPath));
        } else {
            photo = AddRealPhoto("L");
        }
        ASSERT_TRUE(OpenInEditor("L", m_album, photo));
        int steps = -1;
        if (!picture.greyFile) {
            m_view->DoCommand("Tint", "Monochrome");
            steps = 0;
        }
        ASSERT_EQ(m_view->GetUndoIndex(), steps);
        ASSERT_TRUE(m_view->GetWorkingPicture()->IsGrayScale());
        for (const auto& tool : tools) {
            m_messages.clear();
            m_view->DoCommand(tool.action, tool.value);
            EXPECT_EQ(m_messages, std::vector<std::string>{greyText}) << tool.action << " " << tool.value;
            EXPECT_EQ(m_view->GetUndoIndex(), steps) << tool.action << " " << tool.value;
        }
        m_messages.clear();
        m_site.leaves.clear();
        if (picture.greyFile) {
            // Nothing changed: Exit asks nothing and leaves.
            m_view->DoCommand("Cancel", "");
            EXPECT_TRUE(m_messages.empty()) << m_messages.front();
            EXPECT_EQ(m_site.leaves.size(), 1u);
        } else {
            // A tool that works on grey still records its step.
            m_view->DoCommand("Tint", "Negative");
            EXPECT_EQ(m_view->GetUndoIndex(), steps + 1);
            EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        }
    }
}

// The crop frame and the save question: Apply with the frame showing asks,
// and on Yes crops, saves and stays (it once left the editor); on No the
// frame and its buttons go and nothing is written (the frame once stayed,
// its OK cropped nothing and a second Save left at once).
TEST_F(PhotoEditorTest, TheSaveQuestionWithTheCropFrameShowing)
{
    struct Case {
        const char* what;
        UINT button;
        int answer;
        bool cropped;  // the stored photo is the turned photo's top left quarter
    } const cases[] = {
        {"Apply, Yes", IDC_EDITPHOTO_APPLY, IDYES, true},
        {"Apply, No", IDC_EDITPHOTO_APPLY, IDNO, false},
        {"Save, No", IDC_EDITPHOTO_SAVE, IDNO, false},
    };
    CWnd* edit = m_bar->AddPage(RUNTIME_CLASS(CEidtPhoto), 186, "Edit", 0);
    ASSERT_NE(edit, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t photo = AddRealPhoto("L");
        ASSERT_TRUE(OpenInEditor("L", m_album, photo));
        ASSERT_TRUE(PumpUntil([this] { return !m_view->GetShownPictureRect().IsRectEmpty(); }));
        // A turn first (Apply has a change to save), then the crop tool.
        Press(edit, 1135);
        ASSERT_TRUE(PumpUntil([this] { return m_view->GetShownPictureRect().Width() == 60; }));
        const std::string original = ReadAll(m_photoPath);
        Press(edit, 1140);
        ASSERT_TRUE(m_view->GetDlgItem(IDC_EDITPHOTO_TRACKEROK)->IsWindowVisible());
        m_answer = c.answer;
        m_messages.clear();
        m_site.leaves.clear();
        ::SendMessageA(m_view->GetDlgItem(c.button)->m_hWnd, BM_CLICK, 0, 0);
        EXPECT_EQ(m_messages, std::vector<std::string>{std::string(LangString("IDS_EDITPHOTO_ALERTSAVE"))});
        EXPECT_TRUE(m_site.leaves.empty()) << "the editor was left";
        EXPECT_FALSE(m_view->GetDlgItem(IDC_EDITPHOTO_TRACKEROK)->IsWindowVisible());
        EXPECT_FALSE(m_view->GetDlgItem(IDC_EDITPHOTO_TRACKERCANCEL)->IsWindowVisible());
        EXPECT_LE(m_view->GetTracker().m_rect.Width(), 0);
        if (c.cropped) {
            CPixImageJPG stored;
            ASSERT_TRUE(stored.Load(m_photoPath));
            EXPECT_EQ(stored.GetWidth(), 30u);
            EXPECT_EQ(stored.GetHeight(), 40u);
            EXPECT_EQ(m_view->GetUndoIndex(), -1);  // the saved picture is the new base
            continue;
        }
        EXPECT_EQ(ReadAll(m_photoPath), original);
        EXPECT_EQ(m_view->GetUndoIndex(), 0);  // the turn waits to be saved
        // The frame is gone, so the next Save saves the turn and leaves.
        m_messages.clear();
        ::SendMessageA(m_view->GetDlgItem(IDC_EDITPHOTO_SAVE)->m_hWnd, BM_CLICK, 0, 0);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        ASSERT_EQ(m_site.leaves.size(), 1u);
        CPixImageJPG stored;
        ASSERT_TRUE(stored.Load(m_photoPath));
        EXPECT_EQ(stored.GetWidth(), 60u);
    }
}

// Cancel of a signature text taller than the picture paints anew all that
// the frame and its text covered, beyond the picture too: strips of the
// frame once stayed below the picture.
TEST_F(PhotoEditorTest, CancelOfATallSignatureTextRepaintsAllItCovered)
{
    MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    // A narrow picture as high as the editor shows pictures, and a text
    // that wraps into more lines than its height holds.
    const int32_t photo = AddPlainPhoto(300, 2000);
    ASSERT_TRUE(OpenInEditor("L", m_album, photo));
    ASSERT_TRUE(PumpUntil([this] { return !m_view->GetShownPictureRect().IsRectEmpty(); }));
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "a day by the lake ";
    TypeSignatureText(text.c_str());
    ASSERT_TRUE(m_view->GetDlgItem(IDC_EDITPHOTO_TRACKERCANCEL)->IsWindowVisible());
    CRect covered;
    m_view->GetTracker().GetTrueRect(&covered);
    covered.UnionRect(&covered, CRect(SignatureTextRect(m_view->GetTracker().m_rect)));
    CRect box;
    m_view->GetPictureBox().GetWindowRect(&box);
    m_view->ScreenToClient(&box);
    ASSERT_GT(covered.bottom, box.bottom) << "the text does not reach past the picture: this test shows nothing";
    CRect client;
    m_view->GetClientRect(&client);
    covered.IntersectRect(&covered, &client);
    covered.InflateRect(2, 2);
    ::SendMessageA(m_view->GetDlgItem(IDC_EDITPHOTO_TRACKERCANCEL)->m_hWnd, BM_CLICK, 0, 0);
    PumpUntil([] { return false; }, 300);
    const std::vector<DWORD> afterCancel = ScreenPixelsOf(m_view->m_hWnd, covered);
    // The same place painted anew from scratch.
    ::RedrawWindow(m_view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpUntil([] { return false; }, 300);
    const std::vector<DWORD> clean = ScreenPixelsOf(m_view->m_hWnd, covered);
    ASSERT_EQ(afterCancel.size(), clean.size());
    int left = 0;
    for (size_t i = 0; i < clean.size(); ++i)
        left += afterCancel[i] != clean[i] ? 1 : 0;
    if (left)
        SaveShot("editor-signature-cancelled.bmp");
    EXPECT_EQ(left, 0) << "pixels of the frame or its text stayed after Cancel";
}

// The pixel at (x, y) of the picture, y from the top.
RGBQUAD PixelAt(const CPixImage& picture, int x, int y)
{
    return picture.GetPixelColor(x, static_cast<int>(picture.GetHeight()) - 1 - y, false);
}

bool SamePixel(RGBQUAD a, RGBQUAD b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

// The pixels that differ between two pictures of one size: their bounds
// (right and bottom exclusive, y from the top) and their count.
struct ChangedArea {
    CRect bounds;
    int count = 0;
};

ChangedArea ChangedPixels(const CPixImage& before, const CPixImage& after)
{
    ChangedArea changed;
    const int w = static_cast<int>(after.GetWidth()), h = static_cast<int>(after.GetHeight());
    changed.bounds = CRect(w, h, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!SamePixel(PixelAt(before, x, y), PixelAt(after, x, y))) {
                ++changed.count;
                changed.bounds.left = std::min(changed.bounds.left, static_cast<LONG>(x));
                changed.bounds.top = std::min(changed.bounds.top, static_cast<LONG>(y));
                changed.bounds.right = std::max(changed.bounds.right, static_cast<LONG>(x + 1));
                changed.bounds.bottom = std::max(changed.bounds.bottom, static_cast<LONG>(y + 1));
            }
    return changed;
}

// Where `part` lies in `whole`, its pixels the same as there, searched
// within `reach` of `around`; (-1, -1) when nowhere.
CPoint FindPart(const CPixImage& whole, const CPixImage& part, CPoint around, int reach)
{
    const int w = static_cast<int>(part.GetWidth()), h = static_cast<int>(part.GetHeight());
    for (int y = around.y - reach; y <= around.y + reach; ++y)
        for (int x = around.x - reach; x <= around.x + reach; ++x) {
            if (x < 0 || y < 0 || x + w > static_cast<int>(whole.GetWidth()) ||
                y + h > static_cast<int>(whole.GetHeight()))
                continue;
            bool same = true;
            for (int py = 0; py < h && same; py += 5)
                for (int px = 0; px < w && same; px += 5)
                    same = SamePixel(PixelAt(part, px, py), PixelAt(whole, x + px, y + py));
            if (same)
                return CPoint(x, y);
        }
    return CPoint(-1, -1);
}

// The tracker keeps its spot of the picture when the editor changes size
// (the main window made smaller) between placing it and OK: the signature
// text, the signature picture and the crop land where they were placed and
// moved by the mouse, as large on the picture as they would have been
// without the change, whether the picture is shown at its size (and only
// moves) or smaller than its size (and is shown smaller still). The
// tracker kept its place on the screen while the picture moved under it: a
// text placed at a photo's corner was stamped 145 pixels in, and on a
// larger photo at another scale too.
TEST_F(PhotoEditorTest, TrackerKeepsItsSpotOfThePictureWhenTheEditorChangesSize)
{
    // The signature picture: dark green.
    {
        CPixImageJPG signature;
        ASSERT_TRUE(signature.Create(150, 60, 24));
        RGBQUAD green{};
        green.rgbGreen = 110;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 150; ++x)
                signature.SetPixelColor(x, y, green);
        m_site.signaturePath = CString(m_folder.c_str()) + "\\signature.jpg";
        ASSERT_TRUE(signature.Save(m_site.signaturePath));
    }
    CWnd* edit = m_bar->AddPage(RUNTIME_CLASS(CEidtPhoto), 186, "Edit", 0);
    CWnd* named = m_bar->AddPage(RUNTIME_CLASS(CEidtPhotoNamed), 188, "Signature", 0);
    ASSERT_TRUE(edit && named);
    const CSize moveBy(30, 20);
    const struct {
        const char* what;
        int width, height;
    } photos[] = {{"shown at its size", 640, 480}, {"shown smaller than its size", 1600, 1200}};
    const struct {
        const char* what;
        int mode;
    } modes[] = {{"signature text", 1}, {"signature picture", 2}, {"crop", 3}};
    int shot = 0;
    for (const auto& p : photos) {
        SCOPED_TRACE(p.what);
        const int32_t uid = AddSpeckledPhoto(p.width, p.height);
        for (const auto& m : modes) {
            SCOPED_TRACE(m.what);
            m_frame->SetWindowPos(nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
            ASSERT_TRUE(OpenInEditor("L", m_album, uid));
            ASSERT_TRUE(PumpUntil([this] { return !m_view->GetShownPictureRect().IsRectEmpty(); }));
            const CPixImage photo(*m_view->GetWorkingPicture());
            // Placed and moved by the mouse, then put on: once at one size,
            // once with the window made smaller before OK.
            std::unique_ptr<CPixImage> put[2];
            CRect placedOn, placedAt;
            for (int run = 0; run < 2; ++run) {
                switch (m.mode) {
                case 1:
                    TypeSignatureText("Summer 2009");
                    break;
                case 2:
                    Press(named, CEidtPhotoNamed::kSignaturePictureButton);
                    break;
                default:
                    Press(edit, 1140);
                    break;
                }
                ASSERT_EQ(m_view->m_nEditMode, m.mode);
                ASSERT_TRUE(m_view->GetDlgItem(IDC_EDITPHOTO_TRACKEROK)->IsWindowVisible());
                const CRect placed = m_view->GetTracker().m_rect;
                CRect moved = placed;
                moved.OffsetRect(moveBy.cx, moveBy.cy);
                CPoint from = placed.CenterPoint();
                m_view->ClientToScreen(&from);
                // A press soon after the last one, where it was, would be a
                // double click.
                PumpUntil([] { return false; }, ::GetDoubleClickTime() + 100);
                MoveMouseTo(from);
                MouseButton(true);
                MoveMouseTo(from + CSize(moveBy.cx / 2, moveBy.cy / 2));
                MoveMouseTo(from + moveBy);
                MouseButton(false);
                ASSERT_TRUE(PumpUntil([&] { return m_view->GetTracker().m_rect == moved; }))
                    << "the tracker was not moved by the mouse: run " << run << ", from " << placed.left << ","
                    << placed.top << " to " << m_view->GetTracker().m_rect.left << ","
                    << m_view->GetTracker().m_rect.top;
                placedOn = m_view->GetShownPictureRect();
                placedAt = m_view->GetTracker().m_rect;
                if (run == 1) {
                    m_frame->SetWindowPos(nullptr, 0, 0, 880, 640, SWP_NOZORDER | SWP_NOACTIVATE);
                    PumpUntil([] { return false; }, 300);
                    const CRect shown = m_view->GetShownPictureRect();
                    const CRect tracker = m_view->GetTracker().m_rect;
                    ASSERT_NE(shown.TopLeft(), placedOn.TopLeft()) << "the picture did not move";
                    if (p.width == 640) {
                        ASSERT_EQ(shown.Size(), placedOn.Size()) << "no longer shown at its size";
                    } else {
                        ASSERT_LT(shown.Width(), placedOn.Width()) << "not shown smaller";
                    }
                    // Over the same spot of the picture, as large on it.
                    const double sx = static_cast<double>(shown.Width()) / placedOn.Width();
                    const double sy = static_cast<double>(shown.Height()) / placedOn.Height();
                    EXPECT_NEAR(tracker.left - shown.left, (placedAt.left - placedOn.left) * sx, 1.0);
                    EXPECT_NEAR(tracker.top - shown.top, (placedAt.top - placedOn.top) * sy, 1.0);
                    EXPECT_NEAR(tracker.Width(), placedAt.Width() * sx, 1.0);
                    EXPECT_NEAR(tracker.Height(), placedAt.Height() * sy, 1.0);
                    SaveWindowShot(m_frame->m_hWnd, ("tracker-resized-" + std::to_string(shot++) + ".bmp").c_str());
                }
                ::SendMessageA(m_view->GetDlgItem(IDC_EDITPHOTO_TRACKEROK)->m_hWnd, BM_CLICK, 0, 0);
                ASSERT_EQ(m_view->GetUndoIndex(), 0);
                put[run] = std::make_unique<CPixImage>(*m_view->GetWorkingPicture());
                m_view->DoCommand("Undo", "");
                ASSERT_TRUE(PumpUntil([this] { return !m_view->GetShownPictureRect().IsRectEmpty(); }));
            }
            // Where it landed without the change of size: at the spot the
            // tracker was moved to.
            const double scale = static_cast<double>(p.width) / placedOn.Width();
            const CPoint spot(static_cast<int>((placedAt.left - placedOn.left) * scale),
                              static_cast<int>((placedAt.top - placedOn.top) * scale));
            const CPixImage& before = *put[0];
            const CPixImage& after = *put[1];
            if (m.mode == 3) {
                EXPECT_NE(FindPart(photo, before, spot, 2), CPoint(-1, -1)) << "the crop is not at the tracker";
            } else {
                const ChangedArea stamp = ChangedPixels(photo, before);
                ASSERT_GT(stamp.count, 50);
                EXPECT_NEAR(stamp.bounds.left, spot.x, 6 * scale);
                EXPECT_NEAR(stamp.bounds.top, spot.y, 6 * scale);
            }
            if (p.width == 640) {
                // Shown at its size, the picture only moved: the same
                // pixels as without the change.
                ASSERT_EQ(after.GetWidth(), before.GetWidth());
                ASSERT_EQ(after.GetHeight(), before.GetHeight());
                EXPECT_EQ(ChangedPixels(before, after).count, 0);
                continue;
            }
            // Shown smaller still: the same within a pixel of the screen.
            const double reach = std::ceil(static_cast<double>(p.width) / m_view->GetShownPictureRect().Width()) + 1;
            if (m.mode == 3) {
                EXPECT_NEAR(after.GetWidth(), before.GetWidth(), reach);
                EXPECT_NEAR(after.GetHeight(), before.GetHeight(), reach);
                const CPoint at = FindPart(photo, after, spot, static_cast<int>(2 * reach));
                ASSERT_NE(at, CPoint(-1, -1)) << "the crop is not where the tracker was";
                EXPECT_NEAR(at.x, FindPart(photo, before, spot, 2).x, reach);
                EXPECT_NEAR(at.y, FindPart(photo, before, spot, 2).y, reach);
            } else {
                const ChangedArea was = ChangedPixels(photo, before), is = ChangedPixels(photo, after);
                EXPECT_NEAR(is.bounds.left, was.bounds.left, reach);
                EXPECT_NEAR(is.bounds.top, was.bounds.top, reach);
                EXPECT_NEAR(is.bounds.right, was.bounds.right, 2 * reach);
                EXPECT_NEAR(is.bounds.bottom, was.bounds.bottom, 2 * reach);
                EXPECT_NEAR(is.count, was.count, 0.08 * was.count);
            }
        }
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// The 61st step (a full ring) and a step taken with redo steps waiting,
// each one whose file cannot be written (a picture wider than a JPEG may
// be): the history stays as it was, file for file, and the user is told.
TEST_F(PhotoEditorTest, StepThatCannotBeWrittenLeavesTheHistoryAsItWas)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(OpenInEditor("L", m_album, photo));
    for (int i = 0; i < 60; ++i)
        m_view->DoCommand("Rotate", i % 2 ? "Left" : "Right");
    ASSERT_EQ(m_view->GetUndoIndex(), 59);
    ASSERT_FALSE(m_view->IsHistoryLost());
    std::vector<std::string> steps;
    for (int step = 0; step < 60; ++step)
        steps.push_back(ReadAll(m_view->GetUndoFilePath(step)));

    struct Case {
        const char* name;
        int undos;
    } cases[] = {{"full ring", 0}, {"redo steps waiting", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.undos; ++i)
            m_view->DoCommand("Undo", "");
        const int index = m_view->GetUndoIndex();
        const uint32_t width = m_view->GetWorkingPicture()->GetWidth();
        m_messages.clear();
        ASSERT_TRUE(m_view->GetWorkingPicture()->Create(70000, 2, 24));
        m_view->DoCommand("Tint", "Negative");
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_view->GetUndoIndex(), index);
        EXPECT_EQ(m_view->GetRedoCount(), c.undos);
        EXPECT_FALSE(m_view->IsHistoryLost());
        EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), width);
        for (int step = 0; step < 60; ++step)
            EXPECT_TRUE(ReadAll(m_view->GetUndoFilePath(step)) == steps[static_cast<size_t>(step)]) << "step " << step;
        for (int i = 0; i < c.undos; ++i)
            m_view->DoCommand("Redo", "");
        EXPECT_EQ(m_view->GetUndoIndex(), 59);
    }
    // The next step that can be written takes the oldest one's place.
    m_view->DoCommand("Tint", "Negative");
    EXPECT_EQ(m_view->GetUndoIndex(), 59);
    EXPECT_TRUE(m_view->IsHistoryLost());
    EXPECT_TRUE(ReadAll(m_view->GetUndoFilePath(0)) == steps[1]);
}

// A photo the store keeps in a container opens in the editor, undoes back
// to its stored picture, and is saved back into a container under the same
// ciphers, key and header text, with its thumbnail and size columns.
TEST_F(PhotoEditorTest, ContainerPhotoIsEditedAndSavedAsTheStoreKeepsIt)
{
    ContainerSettings rijndael;
    rijndael.cipherType = CipherRijndael;
    rijndael.blockSize = 16;
    rijndael.keyLength = 32;
    ContainerSettings stream;
    stream.cipherType = CipherXor256Stream;
    stream.mode = 0;
    for (int i = 0; i < 32; ++i) {
        rijndael.keyMaterial[i] = static_cast<uint8_t>(7 * i + 1);
        stream.keyMaterial[i] = static_cast<uint8_t>(200 - 3 * i);
    }
    struct Case {
        const char* name;
        const ContainerSettings* settings;
        std::string headerText;
    } cases[] = {
        {"Rijndael with a description", &rijndael, "<PictureDescription Title=\"sunset over the bay\"/>"},
        {"stream cipher, no header text", &stream, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t photo = AddRealPhoto("A", c.settings, c.headerText);
        const ContainerLook before = LookIntoContainer(m_photoPath);
        ASSERT_EQ(before.width, 80u);
        const CString thumb = StorePhotoThumb(db().GetDataFolder(), "A", m_album, photo);
        const std::string oldThumb = ReadAll(thumb);
        ASSERT_TRUE(m_view->OpenPhoto("A", m_album, photo));
        EXPECT_EQ(m_view->GetPhotoPath(), m_photoPath);
        EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 80u);

        m_view->DoCommand("Rotate", "Right");
        EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 60u);
        m_view->DoCommand("Undo", "");
        EXPECT_EQ(m_view->GetUndoIndex(), -1);
        EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 80u);
        m_view->DoCommand("Redo", "");
        m_view->DoCommand("Save", "1");
        EXPECT_TRUE(m_messages.empty()) << m_messages[0];

        const ContainerLook after = LookIntoContainer(m_photoPath);
        EXPECT_EQ(after.width, 60u);
        EXPECT_EQ(after.height, 80u);
        EXPECT_EQ(after.cipherType, before.cipherType);
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.blockSize, before.blockSize);
        EXPECT_EQ(after.keyLength, before.keyLength);
        EXPECT_EQ(after.keyMaterial, before.keyMaterial);
        EXPECT_EQ(after.headerText, c.headerText);
        const CString jpeg = StorePhotoFile(db().GetDataFolder(), "A", m_album, photo, true);
        EXPECT_FALSE(IsExistingFile(jpeg));
        EXPECT_FALSE(IsExistingFile(m_photoPath + ".new"));
        EXPECT_EQ(db().QueryInt(SqlText("Select Width From Photo Where UID=%d", photo)), 60);
        EXPECT_EQ(db().QueryInt(SqlText("Select FileSize From Photo Where UID=%d", photo)),
                  static_cast<int>(GetFileLength(m_photoPath)));
        EXPECT_TRUE(ReadAll(thumb) != oldThumb);
        EXPECT_TRUE(CPixImageJPG().Load(thumb));
    }
}

// What a stamped signature is checked against: the tracker's area where the
// picture is shown and in the picture's pixels, the screen under it while
// the tracker showed the text, and the stamp read back.
struct SignatureStamp {
    CRect shown, area;
    double scaleX = 1, scaleY = 1;
    CRect mapped;  // the area in the picture's pixels
    std::vector<DWORD> screen;
    StampedInk stamp;
};

const COLORREF kPhotoGrey = RGB(230, 230, 230);

// The text pixels the screen shows in the tracker's area: clearly off the
// picture's grey, leaving out the tracker's dotted line (one pixel inside
// the area all round).
std::vector<bool> ScreenInk(const SignatureStamp& s)
{
    const int w = s.area.Width(), h = s.area.Height();
    std::vector<bool> ink(static_cast<size_t>(w) * h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x == 1 || x == w - 2 || y == 1 || y == h - 2)
                continue;
            ink[static_cast<size_t>(y) * w + x] = Distance(s.screen[static_cast<size_t>(y) * w + x], kPhotoGrey) > 60;
        }
    return ink;
}

// On a picture shown at its size the stamp is the tracker's text pixel for
// pixel, in the same colour: the stamp paints every pixel the text touches
// in full colour, so the tracker shows its text unsmoothed (smoothed, its
// faint edge pixels came out solid and the stamp bolder than shown).
void ExpectStampIsTheTrackersText(const SignatureStamp& s, COLORREF colour)
{
    const std::vector<bool> screenInk = ScreenInk(s);
    const int w = s.area.Width();
    int strong = 0, missed = 0;
    for (int y = 0; y < s.area.Height(); ++y)
        for (int x = 0; x < w; ++x)
            if (screenInk[static_cast<size_t>(y) * w + x]) {
                ++strong;
                if (!s.stamp.At(s.mapped.left + x, s.mapped.top + y))
                    ++missed;
            }
    EXPECT_GT(strong, 30);
    EXPECT_LE(missed, strong / 50) << strong << " text pixels on the screen";
    int unseen = 0;
    for (int y = s.stamp.top; y <= s.stamp.bottom; ++y)
        for (int x = s.stamp.left; x <= s.stamp.right; ++x)
            if (s.stamp.At(x, y) && s.mapped.PtInRect(CPoint(x, y)) &&
                Distance(s.screen[static_cast<size_t>(y - s.mapped.top) * w + (x - s.mapped.left)], kPhotoGrey) < 8)
                ++unseen;
    EXPECT_LE(unseen, s.stamp.count / 10) << s.stamp.count << " stamped pixels";
    int paler = 0;
    for (int y = s.stamp.top; y <= s.stamp.bottom; ++y)
        for (int x = s.stamp.left; x <= s.stamp.right; ++x)
            if (s.stamp.At(x, y) && s.mapped.PtInRect(CPoint(x, y)) &&
                Distance(s.screen[static_cast<size_t>(y - s.mapped.top) * w + (x - s.mapped.left)], colour) > 8)
                ++paler;
    EXPECT_LE(paler, s.stamp.count / 20) << "stamped pixels the tracker showed paler, of " << s.stamp.count;
}

// The signature text is stamped as the editor showed it: the tracker's
// lines, in its font and colour, at its place, with nothing behind it; on a
// picture shown smaller than its size, grown as the picture is. It came out
// as 36-pixel Arial on a rounded dark green box, centred on the tracker's
// left edge and mostly above the picture, and a text wider than the picture
// on one line cut at its edge.
TEST_F(PhotoEditorTest, SignatureTextIsStampedAsTheTrackerShowsIt)
{
    MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    const char* shortText = "Summer 2009 WWWWWW";
    const char* longText =
        "Summer 2009 at the lake house with the whole family, swimming and sailing every day until the sun set";
    const char* chosenLongText = "Summer 2009 at the lake house, swimming and sailing every day";
    // Wider than the larger picture is shown.
    const char* longerText = "Summer 2009 at the lake house with the whole family, swimming and sailing every "
                             "day and fishing on the jetty until the sun set";
    struct Case {
        const char* what;
        int width, height;
        bool chooseFont;
        COLORREF colour;
        const char* text;
        int lines;
    } const cases[] = {
        {"no font chosen", 640, 480, false, RGB(0, 0, 0), shortText, 1},
        {"no font chosen, a text wider than the picture", 640, 480, false, RGB(0, 0, 0), longText, 2},
        {"a font and colour chosen, a text wider than the picture", 640, 480, true, RGB(0, 0, 160), chosenLongText,
         2},
        {"shown smaller than its size, no font chosen, a long text", 1600, 1200, false, RGB(0, 0, 0), longerText,
         2},
        {"shown smaller than its size, a font chosen", 1600, 1200, true, RGB(0, 0, 160), shortText, 1},
        // Other scales: a font's width does not follow its height at each
        // size alike (stamps came out an eighth shorter, or longer).
        {"1170 x 877 shown smaller, no font chosen, a long text", 1170, 877, false, RGB(0, 0, 0), longerText, 2},
        {"1280 x 960 shown smaller, no font chosen, a long text", 1280, 960, false, RGB(0, 0, 0), longerText, 2},
        {"1400 x 1050 shown smaller, no font chosen, a long text", 1400, 1050, false, RGB(0, 0, 0), longerText, 2},
        {"3000 x 2250 shown smaller, no font chosen, a long text", 3000, 2250, false, RGB(0, 0, 0), longerText, 2},
        {"2000 x 1500 shown smaller, a font chosen, a long text", 2000, 1500, true, RGB(0, 0, 0), longerText, 3},
    };
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t photo = AddPlainPhoto(c.width, c.height);
        ASSERT_TRUE(OpenInEditor("L", m_album, photo));
        ASSERT_TRUE(PumpUntil([this] { return !m_view->GetShownPictureRect().IsRectEmpty(); }));
        SignatureStamp s;
        s.shown = m_view->GetShownPictureRect();
        // The font dialog's choice as the signature dialog hands it over.
        EditorSignatureTarget target(m_view);
        if (c.chooseFont) {
            LOGFONTA chosen = {};
            chosen.lfHeight = -24;
            chosen.lfWeight = FW_BOLD;
            ::lstrcpynA(chosen.lfFaceName, "Times New Roman", LF_FACESIZE);
            auto* font = new CFont;
            ASSERT_TRUE(font->CreateFontIndirect(&chosen));
            target.SetSignatureFont(font);
        } else {
            target.SetSignatureFont(nullptr);
        }
        target.SetSignatureColor(c.colour);
        TypeSignatureText(c.text);
        ASSERT_GT(m_view->GetTracker().m_rect.Width(), 0);
        ASSERT_TRUE(m_view->GetDlgItem(1173)->IsWindowVisible());
        // The text's area: the tracker grown by its dotted line, the extent
        // the text was measured for.
        s.area = m_view->GetTracker().m_rect;
        s.area.InflateRect(1, 1);
        const auto drawn = LinesDrawTextMakes(c.text, m_view->GetSignatureFont(), s.shown.Width());
        ASSERT_EQ(drawn.first, c.lines) << "the case is not what it says";
        const int lineHeight = drawn.second;
        // Placed at the picture's top left, as high as the lines DrawText
        // wraps the text into, and as wide as the picture when it wraps.
        EXPECT_EQ(s.area.TopLeft(), s.shown.TopLeft());
        EXPECT_EQ(s.area.Height(), c.lines * lineHeight);
        if (c.lines > 1) {
            EXPECT_EQ(s.area.Width(), s.shown.Width());
        }
        s.screen = ScreenPixelsOf(m_view->m_hWnd, s.area);
        SaveWindowShot(m_frame->m_hWnd, ("signature-tracker-" + std::to_string(shot) + ".bmp").c_str());

        const CPixImage before(*m_view->GetWorkingPicture());
        ::SendMessageA(m_view->GetDlgItem(1173)->m_hWnd, BM_CLICK, 0, 0);
        EXPECT_EQ(m_view->GetUndoIndex(), 0);
        SaveWindowShot(m_frame->m_hWnd, ("signature-stamped-" + std::to_string(shot++) + ".bmp").c_str());
        s.stamp = ReadStamp(before, *m_view->GetWorkingPicture(), c.colour);
        // Nothing but the text changed: no box behind it.
        EXPECT_EQ(s.stamp.changedOtherwise, 0);
        ASSERT_GT(s.stamp.count, 30);

        // Every text pixel inside the tracker's area in the picture's pixels.
        s.scaleX = static_cast<double>(c.width) / s.shown.Width();
        s.scaleY = static_cast<double>(c.height) / s.shown.Height();
        s.mapped = CRect(static_cast<int>(std::floor((s.area.left - s.shown.left) * s.scaleX)),
                         static_cast<int>(std::floor((s.area.top - s.shown.top) * s.scaleY)),
                         static_cast<int>(std::floor((s.area.right - s.shown.left) * s.scaleX)),
                         static_cast<int>(std::floor((s.area.bottom - s.shown.top) * s.scaleY)));
        EXPECT_GE(s.stamp.left, s.mapped.left);
        EXPECT_LT(s.stamp.right, s.mapped.right);
        EXPECT_GE(s.stamp.top, s.mapped.top);
        EXPECT_LT(s.stamp.bottom, s.mapped.bottom);

        // Each line shows in the tracker and in the stamp.
        const std::vector<bool> screenInk = ScreenInk(s);
        const int w = s.area.Width();
        for (int line = 0; line < c.lines; ++line) {
            bool onScreen = false, stamped = false;
            for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
                for (int x = 0; x < w; ++x)
                    onScreen = onScreen || screenInk[static_cast<size_t>(y) * w + x];
            const int from = s.mapped.top + static_cast<int>(line * lineHeight * s.scaleY);
            const int to = s.mapped.top + static_cast<int>((line + 1) * lineHeight * s.scaleY);
            for (int y = from; y < to && y < s.stamp.height; ++y)
                for (int x = s.mapped.left; x < s.mapped.right; ++x)
                    stamped = stamped || s.stamp.At(x, y);
            EXPECT_TRUE(onScreen) << "line " << line << " in the tracker";
            EXPECT_TRUE(stamped) << "line " << line << " in the stamp";
        }

        int screenLeft = w, screenTop = s.area.Height(), screenRight = -1, screenBottom = -1;
        int strong = 0;
        for (int y = 0; y < s.area.Height(); ++y)
            for (int x = 0; x < w; ++x)
                if (screenInk[static_cast<size_t>(y) * w + x]) {
                    screenLeft = std::min(screenLeft, x);
                    screenRight = std::max(screenRight, x);
                    screenTop = std::min(screenTop, y);
                    screenBottom = std::max(screenBottom, y);
                    ++strong;
                }
        ASSERT_GT(strong, 30);
        if (s.scaleX == 1.0 && s.scaleY == 1.0) {
            ExpectStampIsTheTrackersText(s, c.colour);
        } else {
            // Shown smaller: the stamp is the tracker's text grown by the
            // picture's scale.
            EXPECT_NEAR(s.stamp.left - s.mapped.left, screenLeft * s.scaleX, s.scaleX + 2);
            EXPECT_NEAR(s.stamp.top - s.mapped.top, screenTop * s.scaleY, s.scaleY + 2);
            EXPECT_NEAR(s.stamp.right - s.stamp.left + 1, (screenRight - screenLeft + 1) * s.scaleX,
                        0.04 * (screenRight - screenLeft + 1) * s.scaleX);
            EXPECT_NEAR(s.stamp.bottom - s.stamp.top + 1, (screenBottom - screenTop + 1) * s.scaleY,
                        0.1 * (screenBottom - screenTop + 1) * s.scaleY);
        }
    }
}

// Without a chosen font the signature text is shown, and stamped, in a font
// that grows with the picture. The font a window's device context starts
// with is the system's bitmap font, which comes in one size only: on a
// photo shown smaller than its size the stamp took another face, a tenth
// shorter than the tracker showed the text.
TEST_F(PhotoEditorTest, SignatureTextWithoutAChosenFontIsInAFontThatGrows)
{
    EditorSignatureTarget target(m_view);
    target.SetSignatureFont(nullptr);
    HFONT font = m_view->GetSignatureFont();
    ASSERT_NE(font, nullptr);
    LOGFONTA shown = {};
    ASSERT_EQ(::GetObjectA(font, sizeof(shown), &shown), static_cast<int>(sizeof(shown)));
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    const char* text = "Summer 2009 at the lake house";
    const int length = static_cast<int>(std::strlen(text));
    HGDIOBJ old = ::SelectObject(memory, font);
    TEXTMETRICA metrics = {};
    ASSERT_TRUE(::GetTextMetricsA(memory, &metrics));
    SIZE normal = {};
    ::GetTextExtentPoint32A(memory, text, length, &normal);
    ::SelectObject(memory, old);
    // As tall as the system font it stands in for, so the text is as large
    // on the picture as it was.
    LOGFONTA system = {};
    ::GetObjectA(::GetStockObject(SYSTEM_FONT), sizeof(system), &system);
    EXPECT_EQ(metrics.tmHeight, system.lfHeight);
    for (const double scale : {1.45, 2.5}) {
        SCOPED_TRACE(scale);
        LOGFONTA larger = shown;
        larger.lfHeight = static_cast<LONG>(metrics.tmHeight * scale);
        HFONT grown = ::CreateFontIndirectA(&larger);
        old = ::SelectObject(memory, grown);
        SIZE extent = {};
        ::GetTextExtentPoint32A(memory, text, length, &extent);
        ::SelectObject(memory, old);
        ::DeleteObject(grown);
        EXPECT_NEAR(extent.cx, normal.cx * scale, 0.06 * normal.cx * scale);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

// The stamp's layout over a picture shown at 1102 pixels' width, as in the
// program's window, at many scales: its ink stays in the tracker's area and
// in its own text block (the stamp draws no further than the block, and a
// size whose last glyph reached past it lost that glyph's edge: "keeps"
// ended in half an "s"), and its lines are as long as the tracker's times
// the scale.
TEST_F(PhotoEditorTest, SignatureStampLayoutKeepsItsInkWhole)
{
    EditorSignatureTarget target(m_view);
    target.SetSignatureFont(nullptr);
    HFONT shownFont = m_view->GetSignatureFont();
    const CString text = "A long signature text that is much wider than the picture shown here, written to check "
                         "that the tracker wraps it onto a second line and that the stamp keeps both lines in the "
                         "same font";
    const int shownWidth = 1102, shownHeight = 826;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, shownFont);
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(memory, &metrics);
    const std::vector<CString> lines = WrapSignatureText(memory, text, shownWidth);
    const CString joined = JoinSignatureLines(lines);
    RECT shownBox = {0, 0, 0, 0};
    ::DrawTextA(memory, joined, -1, &shownBox, DT_CALCRECT | DT_NOPREFIX);
    int32_t shownInk = 0, shownBottom = 0;
    ASSERT_TRUE(SignatureInkExtent(memory, joined, shownBox, &shownInk, &shownBottom));
    ::SelectObject(memory, old);
    ASSERT_EQ(lines.size(), 2u);
    const RECT picture = {0, 0, shownWidth, shownHeight};
    const RECT tracker = PlaceTrackerRect(kEditModeSignatureText, picture, shownWidth,
                                          static_cast<int32_t>(lines.size()) * metrics.tmHeight);
    for (int width = 1200; width <= 2400; width += 25) {
        const int height = width * 3 / 4;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const SignatureTextArea area = MapSignatureTextArea(tracker, picture, width, height);
        SignatureStampLayout layout;
        ASSERT_TRUE(LayOutSignatureStamp(shownFont, text, area, &layout));
        // The tracker's lines, each with a space that inks nothing.
        EXPECT_STREQ(layout.text, JoinSignatureLines({lines[0] + " ", lines[1] + " "}));
        HFONT font = ::CreateFontIndirectA(&layout.font);
        old = ::SelectObject(memory, font);
        RECT block = {0, 0, 0, 0};
        ::DrawTextA(memory, layout.text, -1, &block, DT_CALCRECT | DT_NOPREFIX);
        int32_t right = 0, bottom = 0;
        ASSERT_TRUE(SignatureInkExtent(memory, layout.text, block, &right, &bottom));
        ::SelectObject(memory, old);
        ::DeleteObject(font);
        EXPECT_EQ(layout.blockHeight, block.bottom);
        EXPECT_LE(right, block.right) << "the last glyph reaches past the block";
        EXPECT_LE(right, area.width);
        EXPECT_LE(bottom, area.height);
        // A pixel of font height is a twenty-fourth of these sizes; where
        // the size nearest the length would ink below the area, the stamp
        // is a size smaller.
        EXPECT_NEAR(right, shownInk * area.scaleX, 0.06 * shownInk * area.scaleX);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

// The dark ink of a picture: its drawing on the light face (the cross of
// close, the letters of the font button), not the face, its rim or the
// see-through magenta.
bool IsInk(DWORD pixel)
{
    const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
              b = static_cast<int>(pixel & 0xFF);
    return r < 90 && g < 110 && b < 150;
}

int InkOfPictureFile(const CString& path)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    BITMAP info = {};
    if (!bitmap || !::GetObjectA(bitmap, sizeof(info), &info) || info.bmBitsPixel != 24) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return -1;
    }
    int ink = 0;
    for (int y = 0; y < info.bmHeight; ++y) {
        const auto* row = static_cast<const BYTE*>(info.bmBits) + static_cast<size_t>(y) * info.bmWidthBytes;
        for (int x = 0; x < info.bmWidth; ++x)
            ink += IsInk(RGB(row[3 * x], row[3 * x + 1], row[3 * x + 2])) ? 1 : 0;
    }
    ::DeleteObject(bitmap);
    return ink;
}

// The signature dialog in each built-in language: every button shows its
// whole picture inside the window, the close button in the top right
// corner with the title beside it, the title whole. The pictures are
// pixels and the template's places dialog units, which follow the dialog
// font: under the Chinese system's font the close button's place was
// narrower than its picture and showed half its cross, an arrow.
TEST_F(PhotoEditorTest, SignatureDialogShowsItsPicturesAndTitleWholeInBothLanguages)
{
    MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    for (const char* name : {"English", "Chinese"}) {
        SCOPED_TRACE(name);
        // Chinese texts and fonts need a Chinese system.
        if (std::string(name) == "Chinese" && ::GetACP() != 936) {
            if (const char* expected = std::getenv("VL_EXPECT_ANSI_CODE_PAGE"))
                ADD_FAILURE() << "code page " << ::GetACP() << ", expected " << expected;
            continue;
        }
        CBuiltInLanguage language(m_folder + "\\program", name);
        EditorSignatureTarget target(m_view);
        auto* dialog = new CSignatureDlg(&target);
        ASSERT_TRUE(dialog->CreateModeless(nullptr, true));
        HWND window = dialog->GetSafeHwnd();
        dialog->ShowWindow(SW_SHOW);
        PumpUntil([] { return false; }, 300);
        CRect client;
        ::GetClientRect(window, &client);
        auto placeOf = [window](int id) {
            CRect rect;
            ::GetWindowRect(::GetDlgItem(window, id), &rect);
            ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
            return rect;
        };
        const struct {
            int id;
            const char* picture;
        } buttons[] = {{IDC_SIGNATURE_CLOSE, "ad_edit_photo\\close.bmp"},
                       {IDC_SIGNATURE_SETFONT, "ad_edit_photo\\setfont.bmp"},
                       {IDC_SIGNATURE_SAVE, "ad_edit_photo\\savetext.bmp"}};
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.picture);
            auto* button = dynamic_cast<CImageButton*>(CWnd::FromHandlePermanent(::GetDlgItem(window, b.id)));
            ASSERT_NE(nullptr, button);
            ASSERT_TRUE(button->HasPicture());
            const CRect place = placeOf(b.id);
            EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                        place.bottom <= client.bottom)
                << "the button at (" << place.left << "," << place.top << ")-(" << place.right << ","
                << place.bottom << ") reaches out of the window's " << client.Width() << " x " << client.Height();
            EXPECT_LE(button->GetPictureSize().cx, place.Width()) << "the picture is cut";
            EXPECT_LE(button->GetPictureSize().cy, place.Height()) << "the picture is cut";
            // As the screen shows it: all the picture's ink, none lost.
            CRect inside;
            button->GetClientRect(&inside);
            int shown = 0;
            for (DWORD pixel : WindowPixelsOf(button->GetSafeHwnd(), inside))
                shown += IsInk(pixel) ? 1 : 0;
            const int ink = InkOfPictureFile(CImageButton::ImageFilePath(b.picture));
            ASSERT_GT(ink, 20);
            EXPECT_EQ(ink, shown) << "the button shows " << shown << " of its picture's " << ink << " ink pixels";
        }
        // The close button sits in the top right corner, the title beside it.
        const CRect close = placeOf(IDC_SIGNATURE_CLOSE), title = placeOf(IDC_SIGNATURE_TITLE);
        EXPECT_LE(client.right - close.right, 6);
        EXPECT_LE(close.top, 6);
        EXPECT_LE(title.right, close.left);
        auto* label = dynamic_cast<CLabelCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(window, IDC_SIGNATURE_TITLE)));
        ASSERT_NE(nullptr, label);
        EXPECT_STREQ(static_cast<const char*>(LangString("AD_SIGNATURE_TITLE")), label->GetText());
        EXPECT_LE(label->GetFitWidth(), title.Width()) << "the title is cut";
        SaveWindowShot(window, (std::string("signature-dialog-") + name + ".bmp").c_str());
        dialog->OnCloseButton();
        EXPECT_FALSE(::IsWindow(window));
    }
}

// A Chinese signature on a Chinese system (code page 936) is stamped in
// readable characters: the ones the tracker showed, and the ones GDI draws
// from the text's own characters in the same font, not the question marks
// or strange letters of a font with another character set (the stamp's
// font once said Central European whatever the font was).
TEST_F(PhotoEditorTest, ChineseSignatureTextIsStampedReadably)
{
    if (::GetACP() != 936) {
        if (const char* expected = std::getenv("VL_EXPECT_ANSI_CODE_PAGE")) {
            FAIL() << "code page " << ::GetACP() << ", expected " << expected;
        }
        GTEST_SKIP() << "needs a Chinese system (code page 936)";
    }
    MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    // "夏天 2009 我们在湖边" in code page 936.
    const char* text = "\xcf\xc4\xcc\xec 2009 \xce\xd2\xc3\xc7\xd4\xda\xba\xfe\xb1\xdf";
    const wchar_t* characters = L"\u590f\u5929 2009 \u6211\u4eec\u5728\u6e56\u8fb9";
    const wchar_t* questionMarks = L"?? 2009 ??????";
    const int32_t photo = AddPlainPhoto(640, 480);
    ASSERT_TRUE(OpenInEditor("L", m_album, photo));
    ASSERT_TRUE(PumpUntil([this] { return !m_view->GetShownPictureRect().IsRectEmpty(); }));
    SignatureStamp s;
    s.shown = m_view->GetShownPictureRect();
    ASSERT_EQ(s.shown.Width(), 640);
    TypeSignatureText(text);
    ASSERT_GT(m_view->GetTracker().m_rect.Width(), 0);
    s.area = m_view->GetTracker().m_rect;
    s.area.InflateRect(1, 1);
    s.screen = ScreenPixelsOf(m_view->m_hWnd, s.area);
    SaveWindowShot(m_frame->m_hWnd, "signature-tracker-chinese.bmp");
    const CPixImage before(*m_view->GetWorkingPicture());
    ::SendMessageA(m_view->GetDlgItem(1173)->m_hWnd, BM_CLICK, 0, 0);
    SaveWindowShot(m_frame->m_hWnd, "signature-stamped-chinese.bmp");
    s.stamp = ReadStamp(before, *m_view->GetWorkingPicture(), RGB(0, 0, 0));
    s.mapped = CRect(s.area.left - s.shown.left, s.area.top - s.shown.top, s.area.right - s.shown.left,
                     s.area.bottom - s.shown.top);
    EXPECT_EQ(s.stamp.changedOtherwise, 0);
    ASSERT_GT(s.stamp.count, 30);
    ExpectStampIsTheTrackersText(s, RGB(0, 0, 0));

    // The same text drawn by GDI from its characters, in the font the
    // editor shows it in, white on black in the area's size.
    auto drawnInk = [&](const wchar_t* drawn) {
        const int w = s.area.Width(), h = s.area.Height();
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC view = ::GetDC(m_view->m_hWnd);
        HGDIOBJ font = m_view->GetSignatureFont();
        HDC memory = ::CreateCompatibleDC(view);
        void* bits = nullptr;
        HBITMAP bitmap = ::CreateDIBSection(view, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
        HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
        HGDIOBJ oldFont = ::SelectObject(memory, font);
        ::SetTextColor(memory, RGB(255, 255, 255));
        ::SetBkMode(memory, TRANSPARENT);
        RECT box = {0, 0, w, h};
        ::DrawTextW(memory, drawn, -1, &box, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        ::GdiFlush();
        std::vector<bool> ink(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < ink.size(); ++i)
            ink[i] = (static_cast<const DWORD*>(bits)[i] & 0xFF) != 0;
        ::SelectObject(memory, oldFont);
        ::SelectObject(memory, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(m_view->m_hWnd, view);
        return ink;
    };
    // How much of the stamp and the drawing are the same pixels.
    auto overlap = [&](const std::vector<bool>& ink) {
        int both = 0, either = 0;
        for (int y = 0; y < s.area.Height(); ++y)
            for (int x = 0; x < s.area.Width(); ++x) {
                const bool a = ink[static_cast<size_t>(y) * s.area.Width() + x];
                const bool b = s.stamp.At(s.mapped.left + x, s.mapped.top + y);
                both += a && b;
                either += a || b;
            }
        return either ? static_cast<double>(both) / either : 0.0;
    };
    const double asCharacters = overlap(drawnInk(characters)), asQuestionMarks = overlap(drawnInk(questionMarks));
    EXPECT_GT(asCharacters, 0.8);
    EXPECT_LT(asQuestionMarks, 0.5);
}

}  // namespace
