// The import screens and their dialogs in each built-in language, as a
// person meets them in the running program's window: the photo and the
// video import screens (maximised and in a 1000 x 760 window), the device
// menu, the camera picker and the camera's picture, the open dialog's own
// controls, the progress window of a run, the album picker of photos and of
// videos with the album editor it opens, and every message box on the way.
// Each text is read back from its window (its caption, a label's text, a
// button's tooltip, a menu item): in Chinese none holds an English word but
// the program's name (the names of devices, albums and files are the
// person's, and are not read as words here), in no language is a key
// missing, and nothing is cut: each text fits its control, each picture its
// button (with no seam of its see-through colour), each control its window.
#include <gtest/gtest.h>

#include <windows.h>
#include <comdef.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/VellumarApp.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "browser/ListViewEx.h"
#include "browser/ProgressDlg.h"
#include "framework/MessageBox.h"
#include "image/PixImage.h"
#include "import/ImportFileDlg.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoTopFormView.h"
#include "import/SelectAlbumDlg.h"
#include "import/SelectCameraDlg.h"
#include "library/AlbumDB.h"
#include "resources/resource.h"
#include "tests/devices/TestDevices.h"
#include "tests/import/AviFixture.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PictureButtonCheck.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestPixels.h"
#include "tests/support/TestMenus.h"
#include "tests/support/TestWindows.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"
#include "ui/TabView1.h"

namespace {

const char kSecondCamera[] = "Second Test Camera";

bool PumpUntilDone(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs, true);
}

std::string WindowText(HWND window)
{
    char text[2048] = {0};
    ::SendMessageA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

std::string ClassOf(HWND window)
{
    char name[64] = {0};
    ::GetClassNameA(window, name, sizeof(name));
    return name;
}

// The words of a text in Latin letters, two or more of them in a row (read
// as characters: a Chinese character's second byte may be a letter's),
// less the program's name, which every language writes so.
std::vector<std::string> LatinWordsIn(const std::string& text)
{
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(
        ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &wide[0],
                              static_cast<int>(wide.size()))));
    std::vector<std::string> words;
    std::string word;
    auto flush = [&]() {
        if (word.size() >= 2 && word != "Vellumar")
            words.push_back(word);
        word.clear();
    };
    for (wchar_t c : wide) {
        if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))
            word += static_cast<char>(c);
        else
            flush();
    }
    flush();
    return words;
}

// The extent of a text drawn in the window's font (or the given one),
// wrapped at width when wrap is set.
CSize DrawnExtent(HWND window, HFONT font, const std::string& text, bool wrap = false, int width = 0,
                  UINT prefix = 0)
{
    HDC dc = ::GetDC(window);
    if (!font)
        font = reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    RECT rect = {0, 0, wrap ? width : 0, 0};
    ::DrawTextA(dc, text.c_str(), -1, &rect, DT_CALCRECT | prefix | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return CSize(rect.right - rect.left, rect.bottom - rect.top);
}

// Reads the texts of a window and its shown controls back and checks them.
class CTextCheck {
public:
    CTextCheck(bool chinese, std::vector<std::string>* seen) : m_bChinese(chinese), m_seen(seen) {}

    // A text the program shows: in the language, and not a missing key.
    void Language(const std::string& text, const std::string& where)
    {
        if (text.empty())
            return;
        m_seen->push_back(where + ": " + text);
        EXPECT_NE("Not found", text) << where << ": a language key is missing";
        if (m_bChinese) {
            const std::vector<std::string> words = LatinWordsIn(text);
            EXPECT_TRUE(words.empty()) << where << " says \"" << text << "\" in English (\"" << words.front()
                                       << "\")";
        }
    }

    // The window (a dialog's caption too) and every shown control in it.
    void Window(HWND root, const std::string& where)
    {
        ASSERT_TRUE(::IsWindow(root)) << where;
        if ((::GetWindowLongA(root, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
            Caption(root, where);
        std::vector<HWND> controls;
        ::EnumChildWindows(
            root,
            [](HWND child, LPARAM list) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&controls));
        for (HWND control : controls)
            if (::IsWindowVisible(control))
                Control(control, where);
    }

private:
    void Caption(HWND window, const std::string& where)
    {
        const std::string text = WindowText(window);
        Language(text, where + " caption");
        NONCLIENTMETRICSA metrics = {};
        metrics.cbSize = sizeof(metrics);
        ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        HFONT font = ::CreateFontIndirectA(&metrics.lfCaptionFont);
        const CSize extent = DrawnExtent(window, font, text, false, 0, DT_NOPREFIX);
        ::DeleteObject(font);
        CRect rect;
        ::GetWindowRect(window, &rect);
        // The frame, the close button and a margin either side.
        const int room = rect.Width() - 2 * ::GetSystemMetrics(SM_CXDLGFRAME) - metrics.iCaptionWidth - 8;
        EXPECT_LE(extent.cx, room) << where << ": the caption \"" << text << "\" is cut";
    }

    // A control lies wholly inside its parent's client area.
    void Inside(HWND control, const std::string& what)
    {
        HWND parent = ::GetParent(control);
        CRect client, rect;
        ::GetClientRect(parent, &client);
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_TRUE(rect.left >= client.left && rect.top >= client.top && rect.right <= client.right &&
                    rect.bottom <= client.bottom)
            << what << " at (" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom
            << ") reaches out of its window's (" << client.right << " x " << client.bottom << ")";
    }

    void Control(HWND control, const std::string& where)
    {
        const std::string kind = ClassOf(control);
        const LONG style = ::GetWindowLongA(control, GWL_STYLE);
        CRect client;
        ::GetClientRect(control, &client);
        const std::string what = where + " control " + std::to_string(::GetDlgCtrlID(control));
        CWnd* object = CWnd::FromHandlePermanent(control);
        if (auto* button = dynamic_cast<CImageButton*>(object)) {
            const std::string text = WindowText(control);
            Language(text, what + " caption");
            Language(TooltipTextOf(button), what + " tooltip");
            const CSize extent = text.empty() ? CSize(0, 0) : DrawnExtent(control, nullptr, text);
            if (button->HasPicture()) {
                const CSize picture = button->GetPictureSize();
                // The picture with the caption beside it, as the button draws them.
                const int width = picture.cx + (text.empty() ? 0 : 4 + extent.cx + 3);
                EXPECT_LE(width, client.Width()) << what << ": its picture" << (text.empty() ? "" : " and \"" + text + "\"")
                                                 << " are cut (" << picture.cx << " x " << picture.cy << ")";
                EXPECT_LE(picture.cy, client.Height()) << what << ": its picture is cut";
                ExpectNoSeeThroughColourShows(button, what);
            } else {
                EXPECT_LE(extent.cx, client.Width() - 6) << what << ": \"" << text << "\" is cut";
            }
            Inside(control, what);
            return;
        }
        if (auto* label = dynamic_cast<CLabelCtrl*>(object)) {
            const std::string text = static_cast<const char*>(label->GetText());
            Language(text, what);
            if (!text.empty()) {
                EXPECT_LE(label->GetFitWidth(), client.Width()) << what << ": \"" << text << "\" is cut";
                Inside(control, what);
            }
            return;
        }
        if (kind == "Button") {
            const LONG type = style & BS_TYPEMASK;
            const std::string text = WindowText(control);
            if (type == BS_GROUPBOX || text.empty())
                return;
            Language(text, what);
            const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                             type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
            const int room = client.Width() - (box ? ::GetSystemMetrics(SM_CXMENUCHECK) + 4 : 6);
            const CSize extent = DrawnExtent(control, nullptr, text);
            EXPECT_LE(extent.cx, room) << what << ": \"" << text << "\" is cut";
            EXPECT_LE(extent.cy, client.Height()) << what << ": \"" << text << "\" is cut";
            Inside(control, what);
            return;
        }
        if (kind == "Static") {
            const LONG type = style & SS_TYPEMASK;
            const std::string text = WindowText(control);
            if (text.empty() || !(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                                  type == SS_LEFTNOWORDWRAP))
                return;
            Language(text, what);
            const bool wraps = (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) && !(style & SS_ENDELLIPSIS);
            const CSize extent = DrawnExtent(control, nullptr, text, wraps, client.Width());
            EXPECT_LE(extent.cx, client.Width()) << what << ": \"" << text << "\" is cut";
            EXPECT_LE(extent.cy, client.Height()) << what << ": \"" << text << "\" is cut";
            Inside(control, what);
            return;
        }
        if (kind == "ComboBox") {
            // Its items are the person's (albums, cameras): not words of the
            // language, but they must show whole.
            const int count = static_cast<int>(::SendMessageA(control, CB_GETCOUNT, 0, 0));
            const int room = client.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 6;
            for (int i = 0; i < count; ++i) {
                char item[512] = {0};
                ::SendMessageA(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                EXPECT_LE(DrawnExtent(control, nullptr, item, false, 0, DT_NOPREFIX).cx, room)
                    << what << ": the item \"" << item << "\" is cut";
            }
            Inside(control, what);
            return;
        }
        if (kind == "SysHeader32") {
            const int count = static_cast<int>(::SendMessageA(control, HDM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char text[256] = {0};
                HDITEMA item = {};
                item.mask = HDI_TEXT | HDI_WIDTH;
                item.pszText = text;
                item.cchTextMax = sizeof(text);
                ::SendMessageA(control, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
                Language(text, what + " column " + std::to_string(i));
                EXPECT_LE(DrawnExtent(control, nullptr, text).cx + 12, item.cxy)
                    << what << ": the column header \"" << text << "\" is cut";
            }
        }
    }

    bool m_bChinese;
    std::vector<std::string>* m_seen;
};

// The texts of the shown menu's items, the person's devices left out (the
// drives and scanners, which come first and count up from kFirstDriveId).
std::vector<std::string> MenuTexts(HWND window)
{
    std::vector<std::string> texts;
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
        const UINT id = ::GetMenuItemID(menu, i);
        if (id == 0 || (id >= CImportPhotoTopFormView::kFirstDriveId && id < CImportPhotoTopFormView::kTakePictureId))
            continue;
        char text[256] = {0};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

class ImportLanguageProgramTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_bChinese = std::string(GetParam()) == "Chinese";
        if (m_bChinese && ::GetACP() != 936) {
            if (const char* expected = std::getenv("VL_EXPECT_ANSI_CODE_PAGE"))
                FAIL() << "code page " << ::GetACP() << ", expected " << expected;
            GTEST_SKIP() << "Chinese texts need a Chinese system (code page 936)";
        }
        m_footage = m_folder.Path() + "\\footage.avi";
        ASSERT_TRUE(WriteQuadrantAvi(m_footage.c_str(), 160, 120, 10));
        // Two cameras, so that the picker asks which.
        testdevices::SetSetting("CameraName", kSecondCamera);
        ASSERT_TRUE(testdevices::InstallTestCamera(m_footage));
        testdevices::ClearSetting("CameraName");
        ASSERT_TRUE(testdevices::InstallTestCamera(m_footage));
        CImportManager::InstallFactory();
        m_library.reset(new CTestLibrary("vl-import-language-"));
        const int32_t category = m_library->Category("L", "Holiday");
        m_library->Album("L", category, "Coast", 0);
        // The program's texts, as its start installs them.
        m_previousText = SetLangTextSource([](const char* key) { return theApp.GetLangString(key); });
        m_previousTranslator = SetLangDialogTranslator(
            [](CWnd* dialog, int id, bool video) { theApp.TranslateDialog(dialog, id, video); });
        ASSERT_TRUE(m_main.Create(m_folder.Path(), GetParam()));
        ASSERT_EQ(theApp.GetLanguage().GetLanguageName(), CString(GetParam()));
        // Every message box is answered and read: No where it asks whether
        // to discard (so the screen is left), OK elsewhere.
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT type) {
            m_messages.push_back(text);
            return (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : IDOK;
        });
        m_frame = m_main.Frame();
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    }

    void TearDown() override
    {
        if (m_previousBox)
            AfxSetMessageBoxHandler(m_previousBox);
        m_main.Destroy();
        m_frame = nullptr;
        SetLangDialogTranslator(m_previousTranslator);
        SetLangTextSource(m_previousText);
        m_library.reset();
        testdevices::SetSetting("CameraName", kSecondCamera);
        testdevices::RemoveTestCamera();
        testdevices::ClearSetting("CameraName");
        testdevices::RemoveTestCamera();
    }

    CImportPhotoTopFormView* Strip()
    {
        CTabView1* pane = m_frame->GetCurrentTabPane();
        return pane ? DYNAMIC_DOWNCAST(CImportPhotoTopFormView, pane->GetImportStrip()) : nullptr;
    }

    HWND StripButton(UINT id) { return ::GetDlgItem(Strip()->GetSafeHwnd(), id); }

    // The import screen, maximised and in a 1000 x 760 window.
    void CheckScreenAtBothSizes(const std::string& what)
    {
        for (bool maximised : {true, false}) {
            if (maximised) {
                m_frame->ShowWindow(SW_MAXIMIZE);
            } else {
                m_frame->ShowWindow(SW_RESTORE);
                m_frame->SetWindowPos(nullptr, 0, 0, 1000, 760, SWP_NOZORDER);
            }
            PumpUntilDone([] { return false; }, 400);
            CRect frame;
            m_frame->GetWindowRect(&frame);
            const std::string where = what + " at " + std::to_string(frame.Width()) + " x " +
                                      std::to_string(frame.Height());
            SCOPED_TRACE(where);
            m_check.Window(m_frame->GetSplitter().GetRowPane(m_frame->ImportRow())->GetSafeHwnd(), where);
            SaveWindowShot(m_frame->GetSafeHwnd(), ("import-language-" + std::string(GetParam()) + "-" + what +
                                                    (maximised ? "-maximised" : "-1000x760") + ".bmp")
                                                       .c_str());
        }
        m_frame->ShowWindow(SW_MAXIMIZE);
        PumpUntilDone([] { return false; }, 200);
    }

    // Opens the device menu, reads it, and chooses the command (none: the
    // menu closes); then does next in the modal loops the choice opens,
    // until it says it is done.
    bool ThroughDeviceMenu(UINT command, const std::string& what, std::function<bool()> next = nullptr)
    {
        HWND button = StripButton(CImportPhotoTopFormView::kSelectDeviceId);
        bool read = false, chosen = false;
        DWORD clickedAt = 0;
        return WithModalStep([button]() { ::SendMessageA(button, BM_CLICK, 0, 0); },
                        [&, command, what]() {
                            HWND window = ShownMenuOfThisThread();
                            if (!chosen) {
                                if (!window)
                                    return false;
                                if (!read) {
                                    for (const std::string& text : MenuTexts(window))
                                        m_check.Language(text, what + " menu item");
                                    read = true;
                                }
                                HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0));
                                RECT rect = {};
                                int position = -1;
                                for (int i = 0; command && i < ::GetMenuItemCount(menu); ++i)
                                    if (::GetMenuItemID(menu, i) == command)
                                        position = i;
                                if (position < 0 || !::GetMenuItemRect(nullptr, menu, position, &rect)) {
                                    ::EndMenu();
                                    return !command;
                                }
                                MoveMouseTo(CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
                                MouseButton(true);
                                MouseButton(false);
                                chosen = true;
                                clickedAt = ::GetTickCount();
                                return false;
                            }
                            if (window) {
                                // A click that came too early for the menu is given again.
                                if (::GetTickCount() - clickedAt > 500)
                                    chosen = false;
                                return false;
                            }
                            return !next || next();
                        });
    }

    // Presses a button of a dialog as a person does.
    static void Press(HWND dialog, int id)
    {
        ::PostMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    }

    // A card of photos as a camera's (each takes a moment to stage) and
    // the import list that names them.
    XmlElementPtr ListOf(const std::vector<CString>& paths)
    {
        XmlElementPtr list;
        EXPECT_EQ(S_OK, g_pAlbumDB->GetXmlDocument()->createElement(_bstr_t("ImportRoot"), list.GetAddressOf()));
        for (const CString& path : paths) {
            IXMLDOMNode* node = AppendXMLChild(g_pAlbumDB->GetXmlDocument(), list.Get(), "Import");
            XmlElementPtr child;
            node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
            node->Release();
            SetXMLAttribute(child.Get(), "Action", "Image");
            SetXMLAttribute(child.Get(), "Name", path);
        }
        return list;
    }

    std::vector<CString> CardOfPhotos(int count)
    {
        const CString card = JoinPath(CString(m_folder.Path().c_str()), "card");
        ::CreateDirectoryA(card, nullptr);
        const CString first = JoinPath(card, "photo000.jpg");
        EXPECT_TRUE(PhotoLike(1600, 1200).Save(first, PIXIMAGE_FORMAT_JPG));
        std::vector<CString> paths = {first};
        for (int i = 1; i < count; ++i) {
            CString name;
            name.Format("photo%03d.jpg", i);
            paths.push_back(JoinPath(card, name));
            EXPECT_TRUE(::CreateHardLinkA(paths.back(), first, nullptr) || ::CopyFileA(first, paths.back(), TRUE));
        }
        return paths;
    }

    bool m_bChinese = false;
    CTempFolder m_folder;
    std::string m_footage;
    std::unique_ptr<CTestLibrary> m_library;
    CTestMainFrame m_main;
    CMainFrame* m_frame = nullptr;
    LangTextSource m_previousText = nullptr;
    LangDialogTranslator m_previousTranslator = nullptr;
    AfxMessageBoxHandler m_previousBox;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_seen;
    CTextCheck m_check{false, &m_seen};
};

TEST_P(ImportLanguageProgramTest, ImportScreensAndDialogsSpeakTheLanguageAndShowEveryTextWhole)
{
    m_check = CTextCheck(m_bChinese, &m_seen);
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    ASSERT_NE(nullptr, manager);

    // The photo import screen, empty.
    m_frame->ShowImportPhotoView();
    ASSERT_TRUE(m_frame->IsImportMode());
    ASSERT_NE(nullptr, Strip());
    CheckScreenAtBothSizes("photo-import");

    // The camera: the picker asks which of the two, and its picture shows.
    bool picked = false;
    ASSERT_TRUE(ThroughDeviceMenu(CImportPhotoTopFormView::kCameraId, "device", [&]() {
        HWND picker = ShownDialogWith(CSelectCameraDlg::kDeviceComboId);
        if (!picker)
            return picked;
        if (!picked) {
            m_check.Window(picker, "camera picker");
            picked = true;
            Press(picker, CSelectCameraDlg::kOkId);
        }
        return false;
    })) << "the camera picker did not show";
    ASSERT_TRUE(Strip()->IsCapturing()) << (m_messages.empty() ? "" : m_messages.back());
    EXPECT_TRUE(PumpUntilDone([&] { return Strip()->GetCamera().FramesSeen() > 3; }, 10000));
    CheckScreenAtBothSizes("camera");
    ASSERT_TRUE(ThroughDeviceMenu(CImportPhotoTopFormView::kTakePictureId, "device, camera on"));
    EXPECT_EQ(1, manager->GetStagedTotal());
    ASSERT_TRUE(ThroughDeviceMenu(CImportPhotoTopFormView::kStopCameraId, "device, camera on"));
    ASSERT_FALSE(Strip()->IsCapturing());

    // The open dialog: its own texts are the system's; the ones it takes
    // in from the program are read.
    bool filesRead = false;
    int filesShown = 0;
    ASSERT_TRUE(ThroughDeviceMenu(CImportPhotoTopFormView::kFilesId, "device", [&]() {
        CImportFileDlg* files = CImportFileDlg::GetRunning();
        HWND window = files ? files->GetFileDialog() : nullptr;
        if (!window)
            return filesRead;
        // The program's part: the child dialog with Insert in it.
        HWND child = nullptr;
        while ((child = ::FindWindowExA(window, child, "#32770", nullptr)) != nullptr &&
               !::GetDlgItem(child, CImportFileDlg::kInsertId)) {
        }
        // Read at the timer's second round with the dialog shown: laid out.
        if (!filesRead && child && ::IsWindowVisible(window) && ++filesShown >= 2) {
            m_check.Window(child, "open dialog");
            filesRead = true;
            Press(child, CImportFileDlg::kCancelId);
        }
        return false;
    })) << "the open dialog did not show";
    EXPECT_TRUE(filesRead);

    // A run's progress window, read while the run goes on.
    manager->SetStagingThreads(1);
    XmlElementPtr card = ListOf(CardOfPhotos(60));
    ASSERT_TRUE(Strip()->StartRun(card.Get()));
    HWND progress = nullptr;
    ASSERT_TRUE(PumpUntilDone([&] {
        HWND window = ShownDialogWith(CProgressDlg::IDC_STOP);
        if (window && ::GetWindowTextLengthA(::GetDlgItem(window, CProgressDlg::IDC_STATUS)) > 0)
            progress = window;
        return progress != nullptr;
    }, 30000)) << "no progress window with a text";
    ASSERT_TRUE(manager->IsImportRunning()) << "the run ended before its window was read";
    m_check.Window(progress, "progress window");
    ASSERT_TRUE(PumpUntilDone([&] { return !manager->IsImportRunning(); }, 60000));
    CheckScreenAtBothSizes("photos-staged");

    // The album picker: read, then Import with no album chosen says so,
    // and Cancel keeps the pictures.
    const size_t told = m_messages.size();
    bool pickerRead = false;
    ASSERT_TRUE(WithModalStep([&]() { ::SendMessageA(StripButton(CImportPhotoTopFormView::kImportId), BM_CLICK, 0, 0); },
                         [&]() {
                             HWND picker = ShownDialogWith(CSelectAlbumDlg::kAlbumComboId);
                             if (!picker)
                                 return pickerRead;
                             if (!pickerRead) {
                                 m_check.Window(picker, "album picker");
                                 pickerRead = true;
                                 HWND albums = ::GetDlgItem(picker, CSelectAlbumDlg::kAlbumComboId);
                                 ::SendMessageA(albums, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                                 ::SendMessageA(::GetDlgItem(picker, CSelectAlbumDlg::kImportId), BM_CLICK, 0, 0);
                                 Press(picker, IDCANCEL);
                             }
                             return false;
                         }))
        << "the album picker did not show";
    ASSERT_EQ(told + 1, m_messages.size()) << "Import without an album is not refused";
    // Leaving with the camera's picture staged asks first (answered No).
    ::SendMessageA(StripButton(CImportPhotoTopFormView::kFinishId), BM_CLICK, 0, 0);
    EXPECT_FALSE(m_frame->IsImportMode());
    EXPECT_EQ(told + 2, m_messages.size()) << "leaving did not ask about the camera's picture";

    // The video import screen, a clip staged, and its album picker: with
    // no video album yet the album editor comes first.
    m_frame->ShowImportVideoView();
    ASSERT_NE(nullptr, Strip());
    CheckScreenAtBothSizes("video-import");
    ASSERT_TRUE(ThroughDeviceMenu(0, "video device"));
    const CString clip = JoinPath(CString(m_folder.Path().c_str()), "clip.avi");
    ASSERT_TRUE(WriteQuadrantAvi(clip, 160, 120, 5));
    XmlElementPtr clips = ListOf({clip});
    ASSERT_TRUE(Strip()->StartRun(clips.Get()));
    ASSERT_TRUE(PumpUntilDone([&] { return !manager->IsImportRunning() && manager->GetStagedTotal() == 1; }, 30000))
        << (m_messages.empty() ? "" : m_messages.back());
    CheckScreenAtBothSizes("clip-staged");
    bool editorRead = false, videoPickerRead = false;
    int editorShown = 0;
    ASSERT_TRUE(WithModalStep([&]() { ::SendMessageA(StripButton(CImportPhotoTopFormView::kImportId), BM_CLICK, 0, 0); },
                         [&]() {
                             if (!editorRead) {
                                 HWND editor = ShownDialogWith(IDC_MYALBUM_NAME);
                                 if (!editor || ++editorShown < 2)
                                     return false;
                                 m_check.Window(editor, "new video album");
                                 editorRead = true;
                                 ::PostMessageA(editor, WM_COMMAND, IDCANCEL, 0);
                                 return false;
                             }
                             HWND picker = ShownDialogWith(CSelectAlbumDlg::kAlbumComboId);
                             if (!picker)
                                 return videoPickerRead;
                             if (!videoPickerRead) {
                                 m_check.Window(picker, "video album picker");
                                 videoPickerRead = true;
                                 Press(picker, IDCANCEL);
                             }
                             return false;
                         }))
        << "the album editor or the video album picker did not show";
    ::SendMessageA(StripButton(CImportPhotoTopFormView::kFinishId), BM_CLICK, 0, 0);
    EXPECT_FALSE(m_frame->IsImportMode());

    // Every message box on the way.
    for (const std::string& message : m_messages)
        m_check.Language(message, "message box");
    EXPECT_GT(m_seen.size(), 40u) << "too few texts were read";
}

INSTANTIATE_TEST_SUITE_P(BuiltInLanguages, ImportLanguageProgramTest, ::testing::Values("English", "Chinese"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
