// CAdvanceEditPhotoFormView: the photo editor, the form view in which one
// stored photo is edited in place. Every edit arrives as a named command
// (DoCommand) from the view's own buttons and mouse and from the photo-edit
// panels; each successful edit is kept as a numbered JPEG file in the
// library's temporary folder, which gives a linear undo and redo history of
// at most 60 steps. A photo the store keeps in a container (".vlw") is
// edited as its picture and saved back into a container under the same
// ciphers, key and description. Saving writes the picture over the stored
// photo (and, for a web album, sends it to the service, putting the old
// file back when that fails), then renews its thumbnail and its size
// columns.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "edit/CropTracker.h"
#include "edit/EditGeometry.h"
#include "framework/Afx.h"
#include "ui/DialogFont.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"
#include "ui/PictureBox.h"

class CPixImage;
class CPixImageJPG;
class CPhotoEditorSite;

class CAdvanceEditPhotoFormView : public CFormView {
    DECLARE_DYNCREATE(CAdvanceEditPhotoFormView)
public:
    enum { kMaxUndoSteps = 60 };

    CAdvanceEditPhotoFormView();
    ~CAdvanceEditPhotoFormView() override;

    // Opens the stored photo <data folder>\<kind>\<album>\<photo>.jpg (or
    // .vlw, a container) of the shared library as the working picture,
    // dropping any earlier editing; true when the picture loaded. It is
    // shown by OpenPictureFile.
    BOOL OpenPhoto(const CString& kind, int albumUID, int photoUID);
    // Shows a picture file (".jpg", else a photo container, shown only with
    // its header text) in the picture box; albumFolder is kept: leaving the
    // editor redraws the photo's thumbnail from its "TH" folder. True when
    // shown.
    BOOL OpenPictureFile(const CString& filePath, const CString& albumFolder);
    // The photo's name in the label beside the buttons.
    void ShowPhotoName(const CString& name);
    // The named-command entry point of the buttons, the mouse and the panels.
    void DoCommand(const CString& command, const CString& argument);
    // One edit on the working picture; true when a step is to be recorded.
    bool ApplyEditAction(const CString& action, const CString& value);
    // Leaves the editor as its Exit button does: asks whether to save an
    // unsaved change (or a placed item), then goes back to the album
    // browser unless the person chose to save and the save failed.
    void Exit();

    // The editor the panels talk to (the last one made), or null.
    static CAdvanceEditPhotoFormView* GetCurrent();
    // The program's site (web service and main window); the view does not
    // own it. Null leaves the editor without them.
    static void SetSite(CPhotoEditorSite* site);
    static CPhotoEditorSite* GetSite();

    // State the panels and the signature dialog use.
    int m_nEditMode = kEditModeNone;
    CString m_strSignatureText;
    CFont* m_pSignatureFont = nullptr;  // owned
    // The unsmoothed copy GetSignatureFont hands out, and what it was made
    // from.
    mutable HFONT m_hShownSignatureFont = nullptr;
    mutable LOGFONTA m_shownSignatureFrom = {};
    COLORREF m_crSignatureColor = 0;
    CImageButton m_btnSelectSignature;
    CImageButton m_btnChangeSignature;
    BYTE m_bPictureApplied = 0;

    // Read-outs for the program and its tests.
    int GetUndoIndex() const { return m_nUndoIndex; }
    int GetRedoCount() const { return m_nRedoCount; }
    bool IsHistoryLost() const { return m_bHistoryLost != 0; }
    CPixImageJPG* GetWorkingPicture() const { return m_pPicture; }
    const CString& GetPhotoPath() const { return m_strPhotoPath; }
    const CString& GetTempFolder() const { return m_strTempFolder; }
    const CString& GetAlbumFolder() const { return m_strAlbumFolder; }
    CString GetUndoFilePath(int step) const;
    CCropTracker& GetTracker() { return m_tracker; }
    CPictureBox& GetPictureBox() { return m_pictureBox; }
    // Where the picture is shown, in the view's client coordinates; empty
    // before the box has laid it out.
    CRect GetShownPictureRect() const;
    // The font the signature text is shown in, one of the view's: the one
    // chosen in the signature dialog, else the dialog font's face at the
    // system font's height, without smoothing (the stamp paints whole
    // pixels only, so smoothed edges would come out solid and the text
    // bolder than shown). The tracker, its placement and the stamp all take
    // it here.
    HFONT GetSignatureFont() const;

    void OnInitialUpdate() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override {}

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnDestroy();
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnApply();
    afx_msg void OnSave();
    afx_msg void OnExit();
    afx_msg void OnTrackerOK();
    afx_msg void OnTrackerCancel();
    afx_msg void OnSelectSignaturePicture();
    afx_msg LRESULT OnPicturePainted(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The undo ring and saving (AdvanceEditPhotoSave.cpp).
    void ClearUndoFiles(bool freePictures);
    bool PushUndoState();
    void UpdateUndoButtons();
    // The file the working picture now equals: the undo file of the index,
    // or the stored photo at -1.
    CString CurrentStateFile() const;
    // Where a new step is written before it joins the history.
    CString PendingUndoFilePath() const;
    // Loads an undo file, or the stored photo in the form the store keeps
    // it, into picture.
    bool LoadStateFile(const CString& path, CPixImageJPG& picture) const;
    // Writes the working picture to path in the form the store keeps the
    // photo: a JPEG file, or a container made like the one opened.
    bool WriteStoredForm(const CString& path);
    bool ReloadWorkingPicture();
    void ShowCurrentState();
    bool SavePhoto();
    bool WritePictureOver(const CString& path);
    void LeaveEditor(bool refresh);

    void LayoutControls();
    void ShowTrackerWithPlacement();
    // The working picture's own size.
    CSize PictureSize() const;
    // Records the spot of the picture the tracker covers now, after it was
    // placed or moved.
    void KeepTrackerSpot();
    // Brings the tracker to where its spot of the picture is shown now,
    // after a layout or a change of the shown picture.
    void FollowPicture();
    // The placed signature text in the tracker, shown at another scale
    // than it was placed at.
    void DrawScaledSignatureText(HDC hdc, const CRect& area, const CRect& shown);
    void FreeScaledSignatureFont();
    void DrawTracker();
    void ClearTracker();
    bool LoadSignaturePicture(const CString& path);
    void ShowMessage(const char* text);

    CDialogFont m_dialogFont;
    CImageButton m_btnUndo, m_btnRedo, m_btnApply, m_btnSave, m_btnExit;
    CLabelCtrl m_labelName, m_labelPhotoName;
    CString m_strAlbumFolder;
    CPictureBox m_pictureBox;
    int m_bHistoryLost = 0;
    int m_nAlbumUID = 0;
    int m_nPhotoUID = 0;
    CString m_strKind;
    CString m_strPhotoPath;
    // The stored photo is a container; its bytes as opened give the new
    // one its ciphers, key and header text.
    bool m_bContainer = false;
    std::vector<uint8_t> m_container;
    CString m_strTempFolder;
    CPixImageJPG* m_pPicture = nullptr;
    CPixImageJPG* m_pSignature = nullptr;
    int m_nUndoIndex = -1;
    int m_nRedoCount = 0;
    CString m_strSignaturePath;
    CCropTracker m_tracker;
    // The tracker's rectangle on the picture, in the picture's pixels, and
    // the shown picture its screen rectangle was last made for.
    PictureRect m_trackerSpot{};
    CRect m_rectTrackerShownOn;
    // The signature text as it was placed: its area on the picture, the
    // width its lines were wrapped at and the picture's scale then, and the
    // picture's shown size then. The text keeps its lines and size on the
    // picture when the picture is shown at another size.
    SignatureTextArea m_textPlaced{};
    CSize m_textPlacedOn;
    // The tracker's text at another shown size: its font and lines, and
    // the shown picture and area they were made for.
    HFONT m_hScaledTextFont = nullptr;
    CString m_strScaledText;
    CSize m_scaledTextShown;
    CSize m_scaledTextArea;
    CImageButton m_btnTrackerOK, m_btnTrackerCancel;
    CStatic m_frame;
    bool m_bControlsBound = false;
};
