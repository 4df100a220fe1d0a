// CImportPhotoTopFormView: the upper pane of the photo import screen, with
// its five buttons: select device (the picture sources: removable drives,
// files, camera), Import (the album picker, which files what was staged),
// finish, cancel and help. A chosen source becomes an import list that the
// import manager stages on its thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/XmlHelpers.h"
#include "import/CaptureVideo.h"
#include "import/ImportManager.h"
#include "import/Twain.h"
#include "import/SelectAlbumDlg.h"
#include "ui/ImageButton.h"
#include "ui/PaneView.h"

class CAlbumDB;

// The strip's camera, while it runs, is its manager's pending device.
class CImportPhotoTopFormView : public CPaneView, public CTwain, public CPendingDevice {
    DECLARE_DYNCREATE(CImportPhotoTopFormView)
public:
    enum {
        kSelectDeviceId = 1182,
        kImportId = 1183,
        kFinishId = 1184,  // finish and cancel both leave the screen
        kHelpId = 1185,
        kProgressLabelId = 1186,
    };
    // The device menu's commands; removable drives count up from
    // kFirstDriveId. Take picture is offered while the camera is shown.
    enum { kTakePictureId = 8096, kStopCameraId = 8097, kCameraId = 8098, kFilesId = 8099, kFirstDriveId = 8001 };

    // What the screen needs of the program around it.
    struct Host {
        // The staged pictures changed: the screen's thumbnail list shows the
        // staging folder again.
        std::function<void()> refreshStaged;
        // Leaves the import screen for the album tab; with an album above 0,
        // the tab's tree opens on it (in that category).
        std::function<void(int32_t category, int32_t album)> leave;
        // The album the picker opens on.
        std::function<int32_t()> lastShownAlbum;
        // The album editor for a new album (none: cannot be made here).
        CSelectAlbumDlg::NewAlbumEditor newAlbum;
        // The on-line help page.
        std::function<void()> help;
        // The window the camera's picture is shown in (the preview pane).
        std::function<HWND()> cameraWindow;
        // A staging run started, went one file further (its progress text)
        // and ended: the progress window's part.
        std::function<void()> runStarted;
        std::function<void(const CString&)> runProgress;
        std::function<void()> runEnded;
    };

    CImportPhotoTopFormView();
    ~CImportPhotoTopFormView() override;

    // Serves the manager's staging runs from now on (null to stop): the
    // view becomes the manager's observer and the owner of its messages.
    void SetImportManager(CAlbumDB* db, CImportManager* manager);
    void SetHost(Host host) { m_host = std::move(host); }
    // Photo or video import: the file filters and the picker's kind.
    void SetVideoMode(bool video) { m_bVideo = video; }
    bool IsCapturing() const { return m_bCapturing; }
    // The camera window; its graph runs while IsCapturing().
    CCaptureVideo& GetCamera() { return *m_camera; }
    // Fits the camera's picture to its window again (after a size change).
    void ResizeCameraPicture();
    // Takes the camera's current picture into the staging area; false when
    // there is none (said) or it cannot be staged.
    bool TakePicture();
    // Stops the camera and gives the screen its staged pictures back.
    void StopCamera();
    // The camera stops and its device is let go, a clip being recorded is
    // closed and kept (the lost handler's part), and the screen gets its
    // staged pictures back: when another import screen is entered, and
    // before this one files or is left.
    void ReleaseDevice() override;
    // The scanner sources the device menu offers (their product names), in
    // the order of their ids after the drives'.
    std::vector<CString> ListScanners();
    // Starts an acquisition from the named source; its pictures arrive
    // through the window's messages. False when it cannot start (said).
    bool AcquireFrom(const CString& source);
    // A picture a scanner handed over, as a packed DIB: staged, or, when it
    // is not an uncompressed bitmap of 1, 4, 8 or 24 bits whose rows are
    // all there, refused with a message and nothing staged.
    void CopyImage(HANDLE dib, const TW_IMAGEINFO& info) override;
    // A device-dependent bitmap of a packed DIB of that kind; null for any
    // other (the size is the DIB's bytes).
    static HBITMAP BitmapFromPackedDib(const void* dib, size_t size);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Called after the camera stopped under the screen, when it went away
    // (the user was told) or another import screen was entered; a recording
    // is closed by then, and the video screen keeps its clip.
    void SetCameraLostHandler(std::function<void()> handler) { m_onCameraLost = std::move(handler); }

    // Acts on a device menu choice (ids of 8000 or less do nothing);
    // `driveRoot` is the text of a drive's menu item.
    void ChooseSource(UINT id, const CString& driveRoot = CString());
    // Stages the list's pictures; false when the list is empty or a run is
    // already going.
    bool StartRun(IXMLDOMElement* list);
    // The Import command: the camera stopped (a recording kept), then the
    // album picker and back to the albums; with nothing staged to file,
    // says so instead.
    void ImportStaged();
    // Empties the staging area and gives the albums back the screen.
    void LeaveImportView(int32_t category = 0, int32_t album = 0);
    // Before the staging area is emptied: when it holds items that exist
    // nowhere else (camera stills, scans, recorded clips), asks whether to
    // file them, discard them or stay. True when it may be emptied now
    // (nothing to lose, or discarding was chosen); filing goes through the
    // album picker, which leaves the screen itself when it files them.
    bool MayDiscardStaged();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDestroy();
    afx_msg void OnSelectDevice();
    afx_msg void OnImport();
    afx_msg void OnFinish();
    afx_msg void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    // The "ImportRoot" list of the paths; null when the document is missing.
    XmlElementPtr MakeImportList(const std::vector<CString>& paths) const;
    void ChooseFiles();
    // Camera: none present is said; of several, the user picks one.
    void ChooseCamera();
    void OnCameraLost();
    // Stops the camera and lets go of its device, which is then no longer
    // the manager's pending one.
    void CloseCamera();

    CAlbumDB* m_pDB = nullptr;
    CImportManager* m_pManager = nullptr;
    Host m_host;
    bool m_bVideo = false;
    bool m_bCapturing = false;
    std::vector<CString> m_scanners;
    UINT m_firstScannerId = 0;
    std::unique_ptr<CCaptureVideo> m_camera;
    std::function<void()> m_onCameraLost;
    CImageButton m_buttons[5];
    HWND m_hProgress = nullptr;
    HBRUSH m_hBrush = nullptr;
};
