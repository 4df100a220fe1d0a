/*
 * Edits one photo, held in m_pPicture, in an MFC form view. OpenPhoto resets the history and loads
 * the picture; after that the button handlers feed named commands to DoCommand, which deals with
 * saving, leaving, undo and placement itself and passes other names to ApplyEditAction. A finished
 * edit is pushed as an undo state, a failed one is rolled back by reloading the working picture.
 * While a text, signature or crop frame is being placed, m_tracker holds its rectangle and
 * m_nEditMode its kind, and both have to be valid until the edit has run.
 */
#include "edit/AdvanceEditPhotoFormView.h"

#include <commdlg.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "crypt/ContainerFile.h"
#include "edit/PhotoEditActions.h"
#include "edit/PhotoEditorSite.h"
#include "edit/SignatureText.h"
#include "image/codecs/PixImageJPG.h"
#include "resources/resource.h"
#include "ui/PictureButton.h"

namespace {

const COLORREF kBackground = RGB(0xE7, 0xE7, 0xE7);
CAdvanceEditPhotoFormView* g_pCurrentEditor = nullptr;
// Not owned by the view, and possibly null: the commands below test it before each use.
CPhotoEditorSite* g_pEditorSite = nullptr;
// The picture box's "painted" message, registered before the map is read.
const UINT g_uPicturePainted = CPictureBox::PaintedMessage();

}  // namespace

IMPLEMENT_DYNCREATE(CAdvanceEditPhotoFormView, CFormView)

BEGIN_MESSAGE_MAP(CAdvanceEditPhotoFormView, CFormView)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_EDITPHOTO_UNDO, &CAdvanceEditPhotoFormView::OnUndo)
    ON_BN_CLICKED(IDC_EDITPHOTO_REDO, &CAdvanceEditPhotoFormView::OnRedo)
    ON_BN_CLICKED(IDC_EDITPHOTO_APPLY, &CAdvanceEditPhotoFormView::OnApply)
    ON_BN_CLICKED(IDC_EDITPHOTO_SAVE, &CAdvanceEditPhotoFormView::OnSave)
    ON_BN_CLICKED(IDC_EDITPHOTO_EXIT, &CAdvanceEditPhotoFormView::OnExit)
    ON_BN_CLICKED(IDC_EDITPHOTO_TRACKEROK, &CAdvanceEditPhotoFormView::OnTrackerOK)
    ON_BN_CLICKED(IDC_EDITPHOTO_TRACKERCANCEL, &CAdvanceEditPhotoFormView::OnTrackerCancel)
    ON_BN_CLICKED(IDC_EDITPHOTO_SELECTSIGNATURE, &CAdvanceEditPhotoFormView::OnSelectSignaturePicture)
    ON_BN_CLICKED(IDC_EDITPHOTO_CHANGESIGNATURE, &CAdvanceEditPhotoFormView::OnSelectSignaturePicture)
    ON_REGISTERED_MESSAGE(g_uPicturePainted, &CAdvanceEditPhotoFormView::OnPicturePainted)
END_MESSAGE_MAP()

CAdvanceEditPhotoFormView::CAdvanceEditPhotoFormView() : CFormView(IDD_ADVANCEEDITPHOTO)
{
    // This rectangle means that nothing is placed: its width and height are 0, and the tests for a
    // pending item ask for both to be above 0.
    m_tracker.m_rect = CRect(-1, -1, -1, -1);
    g_pCurrentEditor = this;
}

CAdvanceEditPhotoFormView::~CAdvanceEditPhotoFormView()
{
    // Another view may have been constructed since and have taken the pointer over; it must not be
    // cleared by the end of this one.
    if (g_pCurrentEditor == this)
        g_pCurrentEditor = nullptr;
    delete m_pPicture;
    delete m_pSignature;
    delete m_pSignatureFont;
    // A bare GDI handle, so no destructor would release it.
    if (m_hShownSignatureFont)
        ::DeleteObject(m_hShownSignatureFont);
    FreeScaledSignatureFont();
}

CAdvanceEditPhotoFormView* CAdvanceEditPhotoFormView::GetCurrent()
{
    return g_pCurrentEditor;
}

void CAdvanceEditPhotoFormView::SetSite(CPhotoEditorSite* site)
{
    g_pEditorSite = site;
}

CPhotoEditorSite* CAdvanceEditPhotoFormView::GetSite()
{
    return g_pEditorSite;
}

void CAdvanceEditPhotoFormView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    // The framework can call OnInitialUpdate again for the same view, and a control must not be
    // subclassed twice.
    if (m_bControlsBound)
        return;
    m_bControlsBound = true;
    m_dialogFont.Apply(AfxGetInstanceHandle(), this, IDD_ADVANCEEDITPHOTO, 96.0);
    struct Button {
        CImageButton* button;
        UINT id;
        const char* bitmapKey;
        const char* textKey;
    } const buttons[] = {
        {&m_btnUndo, IDC_EDITPHOTO_UNDO, "AD_EDIT_PHOTO_UNDO", "IDC_FULLEDIT_UNDO"},
        {&m_btnRedo, IDC_EDITPHOTO_REDO, "AD_EDIT_PHOTO_REDO", "IDC_FULLEDIT_REDO"},
        {&m_btnApply, IDC_EDITPHOTO_APPLY, "AD_EDIT_PHOTO_APPLY", "IDC_FULLEDIT_APPLY"},
        {&m_btnSave, IDC_EDITPHOTO_SAVE, "AD_EDIT_PHOTO_SAVE", "IDC_FULLEDIT_SAVE"},
        {&m_btnExit, IDC_EDITPHOTO_EXIT, "AD_EDIT_PHOTO_CANCEL", "IDC_FULLEDIT_EXIT"},
        {&m_btnTrackerOK, IDC_EDITPHOTO_TRACKEROK, "AD_EDIT_PHOTO_SIGNATURE_OK", "IDC_SIGNATURE_OK_TOOLTIP"},
        {&m_btnTrackerCancel, IDC_EDITPHOTO_TRACKERCANCEL, "AD_EDIT_PHOTO_SIGNATURE_CANCEL",
         "IDC_SIGNATURE_CANCEL_TOOLTIP"},
        {&m_btnSelectSignature, IDC_EDITPHOTO_SELECTSIGNATURE, "AD_SELECT_SIGNATURE_PIC", "AD_SELECT_SIGNATURE_PIC_TIP"},
        {&m_btnChangeSignature, IDC_EDITPHOTO_CHANGESIGNATURE, "AD_CHANGE_SIGNATURE_PIC", "AD_CHANGE_SIGNATURE_PIC_TIP"},
    };
    for (const Button& b : buttons) {
        // A control missing from the dialog template is passed over, and the rest are still set
        // up.
        if (!b.button->SubclassDlgItem(b.id, this))
            continue;
        // A missing picture leaves the button with its caption.
        SetupPictureButton(*b.button, "ad_edit_photo\\" + LangString(b.bitmapKey), LangString(b.textKey), kBackground);
    }
    for (CLabelCtrl* label : {&m_labelName, &m_labelPhotoName}) {
        if (!label->SubclassDlgItem(label == &m_labelName ? IDC_EDITPHOTO_NAMELABEL : IDC_EDITPHOTO_NAME, this))
            continue;
        label->SetBkColor(kBackground);
        label->SetTextFont("Arial", 14);
    }
    if (m_labelName.GetSafeHwnd())
        m_labelName.SetText(LangString("IDC_FULLEDIT_STATIC_PHOTONAME"));
    m_frame.SubclassDlgItem(IDC_EDITPHOTO_FRAME, this);
    if (m_pictureBox.SubclassDlgItem(IDC_EDITPHOTO_PICTURE, this)) {
        m_pictureBox.m_crBackground = kBackground;
        m_pictureBox.m_bNotify = 0;
    }
    ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    UpdateUndoButtons();
    // Comes last because the layout measures the buttons and the label text prepared above.
    LayoutControls();
}

void CAdvanceEditPhotoFormView::OnDestroy()
{
    ClearUndoFiles(true);
    CFormView::OnDestroy();
}

// --- opening ---------------------------------------------------------------

BOOL CAdvanceEditPhotoFormView::OpenPhoto(const CString& kind, int albumUID, int photoUID)
{
    // The previous photo's undo files and placement are dropped before the index, ids and folder
    // that go with them are overwritten.
    ClearUndoFiles(true);
    ClearTracker();
    m_bHistoryLost = 0;
    // -1 stands for no recorded step: Undo then does nothing, and Save leaves without writing
    // unless the history was lost.
    m_nUndoIndex = -1;
    m_nRedoCount = 0;
    m_bPictureApplied = 0;
    m_strKind = kind;
    m_nAlbumUID = albumUID;
    m_nPhotoUID = photoUID;
    const CString dataFolder = g_pAlbumDB ? g_pAlbumDB->GetDataFolder() : CString();
    m_strTempFolder.Format("%s\\temp", static_cast<const char*>(dataFolder));
    CreateDirectoryRecursive(m_strTempFolder);
    m_bContainer = g_pAlbumDB && g_pAlbumDB->IsPhotoContainer(photoUID);
    m_strPhotoPath = StorePhotoFile(dataFolder, kind, albumUID, photoUID, !m_bContainer);
    m_container.clear();
    if (m_bContainer) {
        // A container's bytes are kept as they are on disk, still enciphered, next to the decoded
        // picture. For a plain photo m_container stays empty.
        std::ifstream in(static_cast<const char*>(m_strPhotoPath), std::ios::binary);
        m_container.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    m_pPicture = new CPixImageJPG;
    const bool loaded = LoadStateFile(m_strPhotoPath, *m_pPicture);
    UpdateUndoButtons();
    // On failure the new photo's ids and paths stay set; only the return value tells the caller.
    return loaded ? TRUE : FALSE;
}

// Shows a picture without making it the edited photo: m_pPicture and the history are not touched.
// An existing ".jpg" is loaded directly, and anything else, a missing ".jpg" included, is tried as
// a container. The picture box gets its new image only after decoding succeeds, so a failure
// leaves the old one on view.
BOOL CAdvanceEditPhotoFormView::OpenPictureFile(const CString& filePath, const CString& albumFolder)
{
    m_strAlbumFolder = albumFolder;
    std::unique_ptr<CPixImage> shown(new CPixImageJPG);
    // The last four characters are compared in lower case, so "Beach.JPG" counts as ".jpg".
    CString lower = filePath.Right(4);
    lower.MakeLower();
    if (lower == ".jpg" && IsExistingFile(filePath)) {
        if (!static_cast<CPixImageJPG*>(shown.get())->Load(filePath))
            return FALSE;
    } else {
        int32_t length = 0;
        char* header = nullptr;
        uint8_t* bytes = DecryptContainerFile(filePath, &length, &header, true);
        // A container has to yield a header text as well as picture bytes; one without a header is
        // refused here.
        const bool decoded = bytes && header && shown->Decode(bytes, static_cast<uint32_t>(length), PIXIMAGE_FORMAT_JPG);
        // Both arrays are the caller's to free, and not before Decode has read the bytes. delete[]
        // accepts null, so the failure cases need no test.
        delete[] bytes;
        delete[] header;
        if (!decoded)
            return FALSE;
    }
    // release() ends this function's ownership; from here on the picture box holds the image.
    m_pictureBox.SetImage(shown.release());
    m_pictureBox.Invalidate();
    Invalidate();
    return TRUE;
}

void CAdvanceEditPhotoFormView::ShowPhotoName(const CString& name)
{
    if (m_labelPhotoName.GetSafeHwnd())
        m_labelPhotoName.SetText(name);
}

// --- commands --------------------------------------------------------------

void CAdvanceEditPhotoFormView::ShowMessage(const char* text)
{
    AfxMessageBox(text, MB_OK);
}

// Runs one command by name and may call itself for compound steps, such as applying a placed item
// and then saving. Each nested call looks at the tracker and history afresh, so the order in which
// they are changed decides which questions the user sees.
void CAdvanceEditPhotoFormView::DoCommand(const CString& command, const CString& argument)
{
    // A frame counts as pending only if it has an area and the mode lies from signature text to
    // crop; the range test depends on the order of the enum values.
    const bool trackerPending = m_tracker.m_rect.Width() > 0 && m_tracker.m_rect.Height() > 0 &&
                                m_nEditMode >= kEditModeSignatureText && m_nEditMode <= kEditModeCrop;
    if (command == "Save") {
        // Sent by Cancel after it has applied the placed item. It saves without looking at the
        // history and stays in the editor if saving fails.
        if (argument == "Signature") {
            if (SavePhoto())
                LeaveEditor(true);
            return;
        }
        if (trackerPending) {
            // Yes: the placed item joins the picture and the save goes on
            // as asked (Apply stays, Save leaves). No: the item is let go
            // as its own Cancel lets it go; a frame left standing would
            // answer nothing, the edit mode being over.
            if (AfxMessageBox(LangString("IDS_EDITPHOTO_ALERTSAVE"), MB_YESNO) == IDYES) {
                OnTrackerOK();
                // The nested save relies on OnTrackerOK having ended the placement; with a frame
                // still pending it would ask the same question again.
                DoCommand("Save", argument);
            } else {
                OnTrackerCancel();
                m_nEditMode = kEditModeNone;
            }
            return;
        }
        // No recorded step and no lost history mean there is nothing to write, so the editor is
        // left without saving.
        if (!m_bHistoryLost && m_nUndoIndex < 0) {
            LeaveEditor(m_bPictureApplied != 0);
            return;
        }
        if (!SavePhoto())
            return;
        // "1" saves and leaves. With another argument, such as the empty one from Apply, the
        // editor stays open and the history flag is reset, so the saved steps no longer count as
        // unsaved.
        if (argument == "1") {
            ClearUndoFiles(true);
            LeaveEditor(true);
        } else {
            m_bHistoryLost = 0;
            ClearUndoFiles(false);
            UpdateUndoButtons();
        }
        return;
    }
    if (command == "Cancel") {
        // Recorded changes are asked about before a placed item. After Yes the nested save does
        // the leaving, so the editor stays open with its changes when that save fails.
        if (m_bHistoryLost || m_nUndoIndex >= 0) {
            if (AfxMessageBox(LangString("IDS_EDITPHOTO_ALERTSAVE"), MB_YESNO) == IDYES) {
                DoCommand("Save", "1");
                return;
            }
            // After No the placed item goes along with the changes, and the test below has nothing
            // left to ask about.
            ClearTracker();
        }
        if (m_tracker.m_rect.Width() > 0 && m_tracker.m_rect.Height() > 0 && m_nEditMode >= kEditModeSignatureText &&
            m_nEditMode <= kEditModeCrop) {
            if (AfxMessageBox(LangString("IDS_EDITPHOTO_ALERTSAVE"), MB_YESNO) == IDYES) {
                OnTrackerOK();
                // Emptied explicitly so that no item counts as pending when the save starts.
                m_tracker.m_rect = CRect(-1, -1, -1, -1);
                DoCommand("Save", "Signature");
                return;
            }
            ClearTracker();
        }
        ClearUndoFiles(true);
        LeaveEditor(true);
        return;
    }
    if (command == "Help") {
        if (g_pEditorSite)
            g_pEditorSite->OpenOnlineHelp();
        return;
    }
    if (command == "Undo") {
        if (m_nUndoIndex < 0)
            return;
        // Undo and Redo move one step between the two counters and keep their sum: index 2 with 0
        // redo steps becomes 1 and 1, and Redo brings back 2 and 0. Index 0 still allows one Undo,
        // down to -1. The counters are moved before the picture is reloaded.
        --m_nUndoIndex;
        ++m_nRedoCount;
        ReloadWorkingPicture();
        ShowCurrentState();
        UpdateUndoButtons();
        return;
    }
    if (command == "Redo") {
        if (m_nRedoCount <= 0)
            return;
        ++m_nUndoIndex;
        --m_nRedoCount;
        ReloadWorkingPicture();
        ShowCurrentState();
        UpdateUndoButtons();
        return;
    }
    if (command == "GetSignatureText" || command == "CutPhoto") {
        m_pictureBox.Invalidate();
        // Only the frame is brought up here. The edit itself waits for OnTrackerOK, which sends
        // AddText or SaveCutPicture.
        ShowTrackerWithPlacement();
        return;
    }
    if (command == "GetSingaturePic") {
        const CString stored = g_pEditorSite ? g_pEditorSite->GetSignatureFilePath() : CString();
        // Without a usable stored signature the user is told so and gets the select button, whose
        // handler carries on with SetSignaturePic.
        if (stored.IsEmpty() || !IsExistingFile(stored)) {
            AfxMessageBox(LangString("IDS_AD_EDITPHOTO_SIGNATURE_PIC"), MB_OK);
            m_btnSelectSignature.ShowWindow(SW_SHOW);
            return;
        }
        DoCommand("SetSignaturePic", "");
        return;
    }
    if (command == "SetSignaturePic") {
        m_strSignaturePath = g_pEditorSite ? g_pEditorSite->GetSignatureFilePath() : CString();
        // The stored signature picture is already the service's copy: it is
        // loaded as it is, not converted (and shrunk again) on every use.
        if (m_strSignaturePath.IsEmpty() || !IsExistingFile(m_strSignaturePath))
            return;
        if (!LoadSignaturePicture(m_strSignaturePath)) {
            AfxMessageBox(LangString("IDS_AD_EDITPHOTO_SIGNATURE_PIC"), MB_OK);
            return;
        }
        m_btnChangeSignature.ShowWindow(SW_SHOW);
        ClearTracker();
        m_pictureBox.Invalidate();
        ShowTrackerWithPlacement();
        return;
    }
    // Any other name is an edit action. A state is pushed only for an edit that was done, and the
    // view is refreshed only if the push succeeded.
    if (ApplyEditAction(command, argument)) {
        if (PushUndoState())
            ShowCurrentState();
    }
}

// Runs one edit on m_pPicture and returns true only if it was done. The picture, signature,
// placement and two callbacks travel in a context, so the edit code needs no access to this view.
bool CAdvanceEditPhotoFormView::ApplyEditAction(const CString& action, const CString& value)
{
    if (!m_pPicture || !m_pPicture->IsValid())
        return false;
    FollowPicture();
    PhotoEditContext context;
    context.picture = m_pPicture;
    context.signature = m_pSignature;
    // The tracker frame is in the coordinates of the shown picture, while the edit works in
    // picture pixels, so the frame is mapped by the picture's full width and height.
    context.placement = MapTrackerToPicture(m_nEditMode, m_tracker.m_rect, GetShownPictureRect(),
                                            static_cast<int32_t>(m_pPicture->GetWidth()),
                                            static_cast<int32_t>(m_pPicture->GetHeight()));
    context.showMessage = [](const char* text) { AfxMessageBox(text, MB_OK); };
    // Returns false without drawing when there is no text, no shown picture or no frame. The text
    // area is measured on the picture passed in, not on m_pPicture, so it fits whichever picture
    // the edit hands over.
    context.drawText = [this](CPixImage& picture) {
        const CRect shown = GetShownPictureRect();
        if (m_strSignatureText.IsEmpty() || shown.IsRectEmpty() || m_tracker.m_rect.Width() <= 0 ||
            m_tracker.m_rect.Height() <= 0)
            return false;
        const int32_t width = static_cast<int32_t>(picture.GetWidth());
        const int32_t height = static_cast<int32_t>(picture.GetHeight());
        const SignatureTextArea area = MoveSignatureTextArea(
            m_textPlaced, MapSignatureTextArea(m_tracker.m_rect, shown, width, height), width, height);
        return StampSignatureText(picture, GetSignatureFont(), m_strSignatureText, m_crSignatureColor, area);
    };
    const EditOutcome outcome = ApplyPhotoEdit(context, action, value);
    // A red-eye frame serves for one attempt and is dropped whatever the outcome. The other
    // placements are cleared by OnTrackerOK.
    if (action == "RedEye") {
        m_nEditMode = kEditModeNone;
        m_tracker.m_rect = CRect(-1, -1, -1, -1);
    }
    // The user is told and no step is recorded; unlike after a failure, the picture is not
    // reloaded.
    if (outcome == EditOutcome::kNotForGrey)
        ShowMessage(LangString("IDS_EDITPHOTO_GREYPICTURE"));
    if (outcome == EditOutcome::kFailed) {
        // The operation may have left the picture half done: back to the
        // last good state, and no step is recorded.
        ReloadWorkingPicture();
        const CString reason = m_pPicture && *m_pPicture->GetLastError() ? m_pPicture->GetLastError() : "";
        ShowMessage(reason.IsEmpty() ? CString("Invalid edit action") : reason);
    }
    return outcome == EditOutcome::kDone;
}

// --- buttons ---------------------------------------------------------------

void CAdvanceEditPhotoFormView::OnUndo()
{
    DoCommand("Undo", "");
}

void CAdvanceEditPhotoFormView::OnRedo()
{
    DoCommand("Redo", "");
}

void CAdvanceEditPhotoFormView::OnApply()
{
    // Remembered so that a later Save with no new step passes true to LeaveEditor.
    m_bPictureApplied = 1;
    DoCommand("Save", "");
}

void CAdvanceEditPhotoFormView::OnSave()
{
    DoCommand("Save", "1");
    // The mode ends even if the save failed or the user declined it.
    m_nEditMode = kEditModeNone;
}

void CAdvanceEditPhotoFormView::OnExit()
{
    Exit();
}

void CAdvanceEditPhotoFormView::Exit()
{
    DoCommand("Cancel", "");
    m_nEditMode = kEditModeNone;
}

// Turns the placed frame into the edit its mode calls for. ClearTracker has to come after the
// command, because ApplyEditAction takes the placement from m_tracker and m_nEditMode. The frame
// is cleared even when the edit fails.
void CAdvanceEditPhotoFormView::OnTrackerOK()
{
    switch (m_nEditMode) {
    case kEditModeSignatureText:
        DoCommand("AddText", "");
        break;
    case kEditModeSignaturePicture:
        DoCommand("AddSign", "");
        m_btnChangeSignature.ShowWindow(SW_HIDE);
        break;
    case kEditModeCrop:
        DoCommand("SaveCutPicture", "");
        break;
    default:
        break;
    }
    ClearTracker();
}

void CAdvanceEditPhotoFormView::OnTrackerCancel()
{
    ClearTracker();
    m_btnChangeSignature.ShowWindow(SW_HIDE);
}

void CAdvanceEditPhotoFormView::OnSelectSignaturePicture()
{
    // The filter of "JPG File(*.jpg)|*.jpg|GIF File(*.gif)|*.gif||" in the
    // dialog's own form.
    static const char kFilter[] = "JPG File(*.jpg)\0*.jpg\0GIF File(*.gif)\0*.gif\0";
    // Has to start as an empty string, because the dialog takes the buffer's content as the
    // initial file name.
    char chosen[MAX_PATH] = {0};
    OPENFILENAMEA open{};
    open.lStructSize = sizeof(open);
    open.hwndOwner = m_hWnd;
    // The list must end with an empty string: the literal's last written zero ends the final
    // pattern, and its implied terminator ends the list.
    open.lpstrFilter = kFilter;
    open.lpstrFile = chosen;
    open.nMaxFile = sizeof(chosen);
    open.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    if (!::GetOpenFileNameA(&open))
        return;
    const CString file = chosen;
    // A name typed into the dialog can get past the filter, so the extension is checked again, in
    // lower case: "Sign.GIF" is accepted, a ".png" is silently ignored.
    CString extension = GetFileExtension(file);
    extension.MakeLower();
    if (extension != "jpg" && extension != "gif")
        return;
    // Having no site is treated like a refused picture.
    if (!g_pEditorSite || !g_pEditorSite->SetSignaturePicture(file)) {
        AfxMessageBox(LangString("IDS_AD_EDITPHOTO_SIGNATURE_PIC"), MB_OK);
        return;
    }
    m_btnSelectSignature.ShowWindow(SW_HIDE);
    m_btnChangeSignature.ShowWindow(SW_SHOW);
    // Loads the file the site now names as the signature, not the path chosen in the dialog.
    DoCommand("SetSignaturePic", "");
}

// The new picture is loaded completely before the old one is deleted, so a failure keeps the
// former signature.
bool CAdvanceEditPhotoFormView::LoadSignaturePicture(const CString& path)
{
    auto* signature = new CPixImageJPG;
    if (!signature->Load(path)) {
        delete signature;
        return false;
    }
    RGBQUAD key{};
    // Pixels of the grey 200, 200, 200 are set as the signature's transparent colour.
    key.rgbRed = key.rgbGreen = key.rgbBlue = 200;
    signature->SetTransColor(key);
    delete m_pSignature;
    m_pSignature = signature;
    return true;
}

// --- window ----------------------------------------------------------------

void CAdvanceEditPhotoFormView::OnSize(UINT nType, int cx, int cy)
{
    // The editor lays its controls out to any size, so it never scrolls:
    // the form's scroll bars are not brought in (showing and hiding them
    // would size the view again, and again).
    Default();
    if (GetStyle() & (WS_HSCROLL | WS_VSCROLL))
        ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    LayoutControls();
}

// Lays the view out from top to bottom, each part starting where the one above ends: the button
// row, the label line, then the frame with the picture in what is left. Buttons keep their size
// and only change position.
void CAdvanceEditPhotoFormView::LayoutControls()
{
    // WM_SIZE already arrives while the window is being created, before OnInitialUpdate has bound
    // the controls.
    if (!m_pictureBox.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int margin = 6, rowTop = client.top + 9;
    auto sizeOf = [](CWnd& window) {
        CRect r;
        // The rectangle is in screen coordinates, which does not matter as only its size is used.
        window.GetWindowRect(&r);
        return r.Size();
    };
    // Undo, Redo, Apply, Save and Exit in a row from the top left corner,
    // one pixel apart.
    int x = client.left + margin;
    int rowBottom = rowTop;
    for (CImageButton* b : {&m_btnUndo, &m_btnRedo, &m_btnApply, &m_btnSave, &m_btnExit}) {
        const CSize size = sizeOf(*b);
        b->MoveWindow(x, rowTop, size.cx, size.cy);
        x += size.cx + 1;
        rowBottom = std::max(rowBottom, rowTop + static_cast<int>(size.cy));
    }
    // The tracker's OK and Cancel at the row's right end, the signature
    // picture's two buttons just before them: what a placement offers sits
    // together, clear of the row when the view is narrow.
    CImageButton* const placement[] = {&m_btnSelectSignature, &m_btnChangeSignature, &m_btnTrackerOK,
                                       &m_btnTrackerCancel};
    // Starts at -1 because the loop adds a gap for every button, one more than lies between them:
    // four buttons of 30 pixels give 4 * 31 - 1 = 123. Hidden buttons count too, so showing one
    // later moves nothing.
    int placementWidth = -1;
    for (CImageButton* b : placement)
        placementWidth += sizeOf(*b).cx + 1;
    // x is one gap past the row, hence the -1. With x at 206 and a group 123 wide, a client 800
    // wide puts the group at 671; at 300 wide the row's limit of 211 wins over 171, and the group
    // runs past the right edge rather than over the row.
    x = std::max(x - 1 + margin, static_cast<int>(client.right) - margin - placementWidth);
    for (CImageButton* b : placement) {
        const CSize size = sizeOf(*b);
        b->MoveWindow(x, rowTop, size.cx, size.cy);
        x += size.cx + 1;
        rowBottom = std::max(rowBottom, rowTop + static_cast<int>(size.cy));
    }
    // The labels below the row, each as wide as its whole text; the
    // photo's name takes the rest of the line.
    const int labelTop = rowBottom + 4;
    const int labelHeight = std::max(m_labelName.GetFitHeight(), m_labelPhotoName.GetFitHeight());
    const int nameWidth = m_labelName.GetFitWidth();
    m_labelName.MoveWindow(client.left + margin, labelTop, nameWidth, labelHeight);
    const int photoLeft = client.left + margin + nameWidth;
    // In a narrow view the name label could start beyond the right margin; the lower limit of 0
    // keeps its width from going negative.
    m_labelPhotoName.MoveWindow(photoLeft, labelTop, std::max(0, static_cast<int>(client.right) - margin - photoLeft),
                                labelHeight);
    // The frame and, inside its etched edge, the picture take the rest.
    const CRect frame(client.left + margin, labelTop + labelHeight + 4, client.right - margin, client.bottom - margin);
    CRect box = frame;
    box.DeflateRect(2, 2);
    // With less than 20 pixels either way the frame and picture stay where they were.
    if (box.Width() >= 20 && box.Height() >= 20) {
        m_frame.MoveWindow(&frame);
        m_pictureBox.MoveWindow(&box);
        // Follows the move because the picture box has just changed its place and size.
        FollowPicture();
    }
    // The system may carry a moved child's old pixels along (the Cancel
    // button showed the OK button's tick): the view and every child paint
    // anew at their new places.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BOOL CAdvanceEditPhotoFormView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    CBrush brush(kBackground);
    CBrush* old = pDC->SelectObject(&brush);
    pDC->PatBlt(client.left, client.top, client.Width(), client.Height(), PATCOPY);
    // The old brush goes back before the local one is destroyed, as GDI does not delete a brush
    // still selected into a device context.
    pDC->SelectObject(old);
    // TRUE reports the background as erased, so Windows does not paint its own over it.
    return TRUE;
}
