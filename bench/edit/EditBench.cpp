// bench_editor PHOTO.jpg [ROUNDS]: the photo editor on a real window, the
// photo filed into a fresh library and opened as the program opens it. For
// each panel action it prints one line "name ms cropWxH": the best of ROUNDS
// (3 by default) of the time from the button's click to the picture shown
// again with the step's undo file on disk. Between rounds the step is undone
// (not timed), so every round edits the original picture.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "edit/AdvanceEditPhotoFormView.h"
#include "edit/EidtPhoto.h"
#include "edit/EidtPhotoColor.h"
#include "edit/EidtPhotoEffect.h"
#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "resources/resource.h"
#include "ui/AutoHideFrame.h"
#include "ui/AutoHidePageBar.h"

// Built before main starts, so the application object exists before any window is made.
CWinApp theBenchApp("VellumarEditorBench");

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Handles what is queued and returns as soon as the queue is empty; it does not wait for new
// messages.
void Pump()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// SendMessage returns only after the button has handled the click and its parent has been
// notified, so work done in the click handler falls inside the caller's timing. A missing button
// ends the program, as no timing would mean anything.
void Click(CWnd* parent, UINT id)
{
    CWnd* button = parent->GetDlgItem(id);
    if (!button) {
        std::fprintf(stderr, "bench_editor: no button %u\n", id);
        std::exit(1);
    }
    ::SendMessageA(button->m_hWnd, BM_CLICK, 0, 0);
}

struct Action {
    const char* name;
    int panel;  // 0 edit, 1 colour, 2 effect
    // Unique only within its panel: 1140 is "gray" on the effect panel and "crop" on the edit
    // panel.
    UINT button;
};

// The panel buttons whose actions ImageMagick also has.
const Action kActions[] = {
    {"rotate90", 0, 1135}, {"mirror", 0, 1138},   {"gamma", 1, 1152}, {"light", 1, 1148},
    {"contrast", 1, 1147}, {"negate", 2, 1141},   {"gray", 2, 1140},  {"crop", 0, 1140},
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_editor PHOTO.jpg [ROUNDS]\n");
        return 2;
    }
    // At least one round runs, even for 0 or a text that is no number; otherwise the starting
    // value of best would be printed.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    // A message box would wait for a person and stall the run. The text goes to stderr instead,
    // and the caller gets IDNO as the answer.
    AfxSetMessageBoxHandler([](HWND, const char* text, const char*, UINT) {
        std::fprintf(stderr, "bench_editor: message: %s\n", text);
        return IDNO;
    });
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof(temp), temp);
    // GetTempPath ends its result with a backslash, so the name can follow directly.
    const std::string folder = std::string(temp) + "vl-editor-bench";
    std::error_code ignored;
    // Clears what an earlier run left behind. With the error code passed in, a failure does not
    // throw.
    std::filesystem::remove_all(folder, ignored);
    // Has to come before CAlbumDB is created, which gets no path of its own.
    SetDataBasePath(folder.c_str());
    int status = 0;
    {
        // The block closes the database before the folder is deleted at the end, since Windows
        // refuses to delete files that are still open without delete sharing.
        CAlbumDB db;
        // The global points to a local object, so it is set back to null before the block ends.
        g_pAlbumDB = &db;
        bool created = false;
        const int32_t category = db.GetOrAddCategory(&created, "L", "Bench", 0, true, true);
        const int32_t album = db.GetOrAddAlbum(&created, "L", "Editor", category, 0, true);
        db.CreateAlbumThumbFolder(album, "L");
        // Loaded here for the width and height of the photo's row, and to stop early on a file
        // that cannot be read. The editor later opens the stored copy.
        CPixImageJPG source;
        if (!source.Load(argv[1])) {
            std::fprintf(stderr, "bench_editor: cannot read %s\n", argv[1]);
            return 1;
        }
        const int32_t photo = db.AddLocalPhoto("L", album, "Twelve megapixels", static_cast<int32_t>(source.GetWidth()),
                                               static_cast<int32_t>(source.GetHeight()), 0, "2026-12-12 12:00:00");
        // The path depends on the album and photo ids, so the rows are added first and the file is
        // copied after them.
        const CString stored = StorePhotoFile(db.GetDataFolder(), "L", album, photo, true);
        // Cutting at the last backslash leaves the folder, which must exist before CopyFile can
        // write into it.
        CreateDirectoryRecursive(stored.Left(stored.ReverseFind('\\')));
        if (album <= 0 || photo <= 0 || !::CopyFileA(argv[1], stored, FALSE)) {
            std::fprintf(stderr, "bench_editor: cannot file %s into the library\n", argv[1]);
            return 1;
        }

        auto* frame = new CAutoHideFrame;
        frame->Create(nullptr, "editor bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1280, 900));
        auto* view = new CAdvanceEditPhotoFormView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST,
                     nullptr);
        auto* bar = new CAutoHidePageBar;
        bar->Create("TabbedPaneBar", frame, CSize(160, 260), TRUE, 123, WS_CHILD | WS_VISIBLE);
        bar->EnableDocking(CBRS_ALIGN_LEFT);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(bar, AFX_IDW_DOCKBAR_LEFT);
        view->OnInitialUpdate();
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        // Action::panel indexes this array, so the order has to stay edit, colour, effect.
        CWnd* panels[3] = {bar->AddPage(RUNTIME_CLASS(CEidtPhoto), 186, "Edit", 0),
                           bar->AddPage(RUNTIME_CLASS(CEidtPhotoColor), 189, "Colour", 0),
                           bar->AddPage(RUNTIME_CLASS(CEidtPhotoEffect), 187, "Effect", 0)};
        const auto opened = Clock::now();
        if (!view->OpenPhoto("L", album, photo) ||
            !view->OpenPictureFile(view->GetPhotoPath(), StoreAlbumFolder(db.GetDataFolder(), "L", album))) {
            std::fprintf(stderr, "bench_editor: the editor did not open the photo\n");
            return 1;
        }
        // UpdateWindow paints at once if anything is invalid, without waiting for the message
        // loop, so the printed opening time includes the first painting.
        view->UpdateWindow();
        view->GetPictureBox().UpdateWindow();
        Pump();
        std::printf("open %.1f\n", Ms(opened, Clock::now()));
        // Kept to check after each undo that the picture has its original size again.
        const uint32_t width = view->GetWorkingPicture()->GetWidth();
        const uint32_t height = view->GetWorkingPicture()->GetHeight();

        for (const Action& action : kActions) {
            double best = 1e12;
            CString crop = "-";
            for (int round = 0; round < rounds; ++round) {
                CWnd* panel = panels[action.panel];
                // Messages left by the step before are handled now, so they do not count towards
                // this one.
                Pump();
                const auto start = Clock::now();
                if (std::string(action.name) == "crop") {
                    // The tracker's placement, then its OK button: the crop
                    // itself runs on OK.
                    Click(panel, action.button);
                    // This button belongs to the view, not to the panel.
                    Click(view, IDC_EDITPHOTO_TRACKEROK);
                } else {
                    Click(panel, action.button);
                }
                // Shown again: the picture box painted the new picture.
                view->GetPictureBox().UpdateWindow();
                view->UpdateWindow();
                // Read before the undo file is looked for, so the check itself is not timed.
                const double ms = Ms(start, Clock::now());
                // Each round starts with its predecessor undone, so its own step must be number 0
                // and its file must already exist. An index other than 0 means that no step was
                // recorded or that an earlier one is still there.
                const bool stepped = view->GetUndoIndex() == 0 && IsExistingFile(view->GetUndoFilePath(0));
                if (!stepped) {
                    std::fprintf(stderr, "bench_editor: %s recorded no step\n", action.name);
                    // The run goes on to the other actions, and the failure shows in the exit
                    // code.
                    status = 1;
                }
                best = std::min(best, ms);
                CPixImageJPG* picture = view->GetWorkingPicture();
                // Read before the undo, which brings back the full size. For the other actions the
                // column stays "-".
                if (std::string(action.name) == "crop")
                    crop.Format("%ux%u", picture->GetWidth(), picture->GetHeight());
                // Takes the step back, so the next round starts from the original picture and
                // records step 0 again.
                view->DoCommand("Undo", "");
                Pump();
                // Compares sizes: a 4000x3000 photo left rotated would show as 3000x4000 and be
                // reported.
                if (view->GetWorkingPicture()->GetWidth() != width ||
                    view->GetWorkingPicture()->GetHeight() != height) {
                    std::fprintf(stderr, "bench_editor: undo after %s did not restore the picture\n", action.name);
                    status = 1;
                }
            }
            std::printf("%s %.1f %s\n", action.name, best, static_cast<const char*>(crop));
            // Sends each line out at once, so finished results are not lost if a later action ends
            // the program.
            std::fflush(stdout);
        }
        // The frame's window goes first and takes its child windows with it; the bar object is
        // deleted after that.
        frame->DestroyWindow();
        delete bar;
        g_pAlbumDB = nullptr;
    }
    // The database is closed by now, so its files can be deleted with the rest of the folder.
    std::filesystem::remove_all(folder, ignored);
    return status;
}
