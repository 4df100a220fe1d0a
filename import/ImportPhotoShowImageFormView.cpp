/*
 * Shows the staged photo selected in the screen's thumbnail list and turns or deletes its files in
 * the staging folder. The list holds the current position: the button handlers ask SelectedItem
 * for an index and a staged name, and the file and thumbnail paths are built from that name and
 * the manager's temp folder. Without a list the buttons do nothing; without a manager the box
 * stays empty and turning and deleting are refused. After a change on disk, the picture box and
 * the list item are brought into line here.
 */
#include "import/ImportPhotoShowImageFormView.h"

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "picture/PictureHelpers.h"
#include "image/codecs/PixImageJPG.h"
#include "import/ImportButtons.h"
#include "import/ImportManager.h"

IMPLEMENT_DYNCREATE(CImportPhotoShowImageFormView, CPaneView)

BEGIN_MESSAGE_MAP(CImportPhotoShowImageFormView, CPaneView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND(kTurnRightId, &CImportPhotoShowImageFormView::OnTurnRight)
    ON_COMMAND(kTurnLeftId, &CImportPhotoShowImageFormView::OnTurnLeft)
    ON_COMMAND(kNextId, &CImportPhotoShowImageFormView::OnNext)
    ON_COMMAND(kPreviousId, &CImportPhotoShowImageFormView::OnPrevious)
    ON_COMMAND(kDeleteId, &CImportPhotoShowImageFormView::OnDelete)
END_MESSAGE_MAP()

namespace {
const int kMargin = 8;
const COLORREF kFace = RGB(0xE7, 0xE7, 0xE7);

// Left to right under the picture: command, picture in
// "images\importphoto", caption key (the two end buttons only), tooltip key.
struct ButtonSpec {
    UINT id;
    const char* picture;
    const char* caption;
    const char* tip;
};
// The order matters: OnCreate makes m_buttons[i] from entry i, and OnSize places the buttons in
// that same order. The count must match m_buttons and the loop in OnCreate.
const ButtonSpec kButtons[5] = {
    {CImportPhotoShowImageFormView::kPreviousId, "previous.bmp", "IMPORT_PHOTO_PREVIOUSE", "IMPORT_PHOTO_PREVIOUSE_TIPS"},
    {CImportPhotoShowImageFormView::kTurnLeftId, "turnleft.bmp", nullptr, "IMPORT_PHOTO_TURNLEFT"},
    {CImportPhotoShowImageFormView::kDeleteId, "deletephoto.bmp", nullptr, "IMPORT_PHOTO_DELETEPHOTO"},
    {CImportPhotoShowImageFormView::kTurnRightId, "turnright.bmp", nullptr, "IMPORT_PHOTO_TURNRIGHT"},
    {CImportPhotoShowImageFormView::kNextId, "next.bmp", "IMPORT_PHOTO_NEXT", "IMPORT_PHOTO_NEXT_TIPS"},
};

// The import stages ".jpeg" pictures as well as ".jpg" ones; both are
// shown and turned.
bool IsStagedPhotoName(const CString& name)
{
    // The extension is compared without its dot and in lower case, so "A.JPG" passes.
    CString extension = GetFileExtension(name);
    extension.MakeLower();
    return extension == "jpg" || extension == "jpeg";
}
}  // namespace

int CImportPhotoShowImageFormView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CPaneView::OnCreate(lpcs) == -1)
        return -1;
    // Created with an empty rectangle because OnSize gives the box its place. SS_NOTIFY makes the
    // static control report clicks to this pane.
    if (!m_picture.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(0, 0, 0, 0), this, kPictureBoxId))
        return -1;
    m_picture.m_crBackground = RGB(255, 255, 255);
    for (int i = 0; i < 5; ++i)
        if (!CreateImportButton(m_buttons[i], this, kButtons[i].id, kButtons[i].picture,
                                kButtons[i].caption ? LangString(kButtons[i].caption) : CString(),
                                LangString(kButtons[i].tip), kFace))
            return -1;
    return 0;
}

void CImportPhotoShowImageFormView::OnSize(UINT nType, int cx, int cy)
{
    CPaneView::OnSize(nType, cx, cy);
    // The five buttons centred in one row under the picture, each as large
    // as its picture (and caption).
    int rowWidth = 0, rowHeight = 0;
    // A size message can come before the buttons exist, so those without a window are left out of
    // the sums. Each width brings one margin with it, and the surplus last one is taken off below.
    for (CImageButton& button : m_buttons)
        if (button.GetSafeHwnd()) {
            CRect r;
            button.GetWindowRect(&r);
            rowWidth += r.Width() + kMargin;
            rowHeight = (std::max)(rowHeight, static_cast<int>(r.Height()));
        }
    // For example, widths 90, 40, 40, 40 and 90 with five margins make 340, less 8 is 332. In a
    // pane 600 wide and 400 high with buttons 40 high, the row starts at x 134 and y 352, and the
    // picture gets 336 of height, ending 8 above the row.
    rowWidth = (std::max)(rowWidth - kMargin, 0);
    const int buttonsTop = (std::max)(cy - kMargin - rowHeight, 0);
    if (m_picture.GetSafeHwnd())
        m_picture.MoveWindow(kMargin, kMargin, (std::max)(cx - 2 * kMargin, 0),
                             (std::max)(buttonsTop - 2 * kMargin, 0));
    // In a pane narrower than the row, the buttons start at the left margin and run off the right
    // edge.
    int left = (std::max)((cx - rowWidth) / 2, kMargin);
    for (CImageButton& button : m_buttons) {
        if (!button.GetSafeHwnd())
            continue;
        CRect r;
        button.GetWindowRect(&r);
        button.MoveWindow(left, buttonsTop + (rowHeight - r.Height()) / 2, r.Width(), r.Height());
        left += r.Width() + kMargin;
    }
}

void CImportPhotoShowImageFormView::SetImportManager(CImportManager* manager)
{
    m_pManager = manager;
    UpdateEditButtons();
}

bool CImportPhotoShowImageFormView::IsStagingRunning() const
{
    return m_pManager && m_pManager->IsImportRunning();
}

void CImportPhotoShowImageFormView::UpdateEditButtons()
{
    // Nothing staged, nothing to turn or delete. The staged list, not the
    // thumbnail list: that one fills on its loader's thread, later.
    const bool staged = m_pManager && !IsStagingRunning() && m_pManager->CountStagedFiles() > 0;
    const BOOL enable = staged ? TRUE : FALSE;
    for (CImageButton& button : m_buttons) {
        // A button not yet created gets id 0, which matches none of the three, so EnableWindow is
        // not called on a missing window.
        const UINT id = static_cast<UINT>(button.GetSafeHwnd() ? ::GetDlgCtrlID(button.GetSafeHwnd()) : 0);
        if (id == kTurnLeftId || id == kTurnRightId || id == kDeleteId)
            button.EnableWindow(enable);
    }
}

void CImportPhotoShowImageFormView::SetThumbnailList(CListCtrl* list,
                                                     std::function<void(int, const CString&)> redrawItem)
{
    // The pane borrows the list, so the list object must outlive its use here. A destroyed list
    // window is tolerated, as SelectedItem checks the handle.
    m_pList = list;
    m_redrawItem = std::move(redrawItem);
}

void CImportPhotoShowImageFormView::ShowImportedPhoto(const CString& name)
{
    if (!m_picture.GetSafeHwnd())
        return;
    const CString path = m_pManager && !name.IsEmpty() ? JoinPath(m_pManager->GetTempFolder(), name) : CString();
    CPixImageJPG* image = nullptr;
    if (IsStagedPhotoName(name) && !path.IsEmpty() && IsExistingFile(path)) {
        image = new CPixImageJPG;
        // A file that cannot be decoded ends up like a missing one, with an empty box.
        if (!image->Load(path)) {
            delete image;
            image = nullptr;
        }
    }
    if (image)
        m_picture.SetImage(image);
    else
        m_picture.Clear();
    m_picture.Invalidate();
}

int CImportPhotoShowImageFormView::SelectedItem(CString* name) const
{
    if (!m_pList || !m_pList->GetSafeHwnd())
        return -1;
    // Gives the first selected item when several are selected.
    const int item = m_pList->GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return -1;
    // The item's data points to its key, the staged name.
    const char* key = reinterpret_cast<const char*>(m_pList->GetItemData(item));
    if (name)
        *name = key ? key : "";
    // An item without a key counts as no selection, so callers that get an index also have a name.
    return key ? item : -1;
}

bool CImportPhotoShowImageFormView::TurnSelected(bool left)
{
    CString name;
    const int item = SelectedItem(&name);
    if (item < 0 || !m_pManager || !IsStagedPhotoName(name) || IsStagingRunning())
        return false;
    const CString path = JoinPath(m_pManager->GetTempFolder(), name);
    const CString thumb = JoinPath(JoinPath(m_pManager->GetTempFolder(), "TH"), name);
    CPixImageJPG image;
    if (!image.Load(path) || !(left ? image.RotateLeft() : image.RotateRight()))
        return false;
    // Written beside the staged file first, so a failed save leaves the
    // picture as it was.
    const CString turned = path + ".turn";
    // The temporary file lies in the same folder, so the move is a rename that replaces the staged
    // file. The move is not tried when the save failed, and either failure removes the temporary
    // file.
    if (!image.Save(turned, PIXIMAGE_FORMAT_JPG) || !::MoveFileExA(turned, path, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileA(turned);
        return false;
    }
    // The thumbnail comes from the turned image still in memory, while the preview below reads the
    // new file back from disk.
    MakeThumbnail(&image, thumb);
    ShowImportedPhoto(name);
    if (m_redrawItem)
        m_redrawItem(item, thumb);
    return true;
}

void CImportPhotoShowImageFormView::DeleteSelected()
{
    CString name;
    const int item = SelectedItem(&name);
    if (item < 0 || !m_pManager || IsStagingRunning())
        return;
    ::DeleteFileA(JoinPath(m_pManager->GetTempFolder(), name));
    ::DeleteFileA(JoinPath(JoinPath(m_pManager->GetTempFolder(), "th"), name));
    // The name is free again: a picture staged later may take it.
    m_pManager->ForgetStaged(name);
    m_picture.Clear();
    m_picture.Invalidate();
    // The staged name was copied into a local string above, so removing the item cannot take it
    // away while it is still needed.
    m_pList->DeleteItem(item);
    m_pList->Invalidate();
    UpdateEditButtons();
}

void CImportPhotoShowImageFormView::MoveSelection(int step)
{
    const int item = SelectedItem(nullptr);
    if (item < 0)
        return;
    const int next = item + step;
    // With three items, a step of 1 from item 2 gives 3 and a step of -1 from item 0 gives -1;
    // both leave the selection alone.
    if (next < 0 || next >= m_pList->GetItemCount())
        return;
    // The old item is deselected first because SelectedItem takes the first selected one: in a
    // list that allows several, stepping forward would otherwise find the old item again and show
    // its picture.
    m_pList->SetItemState(item, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_pList->SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_pList->EnsureVisible(next, FALSE);
    CString name;
    SelectedItem(&name);
    ShowImportedPhoto(name);
}
