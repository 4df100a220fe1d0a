#include "import/ImportPhotoShowImageFormView.h"

#include "app/base/FileHelpers.h"
#include "import/ImportManager.h"

IMPLEMENT_DYNCREATE(CImportPhotoShowImageFormView, CPaneView)

BEGIN_MESSAGE_MAP(CImportPhotoShowImageFormView, CPaneView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
const int kMargin = 8;
const int kLabelHeight = 20;
}  // namespace

int CImportPhotoShowImageFormView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CPaneView::OnCreate(lpcs) == -1)
        return -1;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    m_hProgress = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 0, 0, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgressLabelId)), instance, nullptr);
    m_hList = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 0, 0, 0, 0,
                              m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStagedListId)), instance, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (HWND control : {m_hProgress, m_hList})
        ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return (m_hProgress && m_hList) ? 0 : -1;
}

void CImportPhotoShowImageFormView::OnSize(UINT nType, int cx, int cy)
{
    CPaneView::OnSize(nType, cx, cy);
    if (m_hProgress)
        ::MoveWindow(m_hProgress, kMargin, kMargin, (std::max)(cx - 2 * kMargin, 0), kLabelHeight, TRUE);
    if (m_hList)
        ::MoveWindow(m_hList, kMargin, 2 * kMargin + kLabelHeight, (std::max)(cx - 2 * kMargin, 0),
                     (std::max)(cy - 3 * kMargin - kLabelHeight, 0), TRUE);
}

void CImportPhotoShowImageFormView::OnDestroy()
{
    SetImportManager(nullptr);
    CPaneView::OnDestroy();
}

void CImportPhotoShowImageFormView::SetImportManager(CImportManager* manager)
{
    if (m_pManager && m_pManager != manager) {
        m_pManager->SetObserver(nullptr);
        m_pManager->SetMessageOwner(nullptr);
    }
    m_pManager = manager;
    if (!manager)
        return;
    manager->SetMessageOwner(GetParentFrame() ? GetParentFrame()->m_hWnd : m_hWnd);
    manager->SetObserver([this](CImportManager::ImportEvent event, const CString& progress) {
        if (m_hProgress)
            ::SetWindowTextA(m_hProgress, progress);
        if (event == CImportManager::kImportFinished)
            RefreshStagedList();
    });
    RefreshStagedList();
}

void CImportPhotoShowImageFormView::RefreshStagedList()
{
    if (!m_hList)
        return;
    ::SendMessageA(m_hList, LB_RESETCONTENT, 0, 0);
    if (!m_pManager)
        return;
    CXmlDocumentLock lock;
    for (const XmlElementPtr& entry : GetXMLChildElements(m_pManager->GetStagedList().Get())) {
        const CString name = GetXMLAttribute(entry.Get(), "Name");
        // Pictures deleted since they were staged are not shown.
        if (!name.IsEmpty() && IsExistingFile(JoinPath(m_pManager->GetTempFolder(), name)))
            ::SendMessageA(m_hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(name)));
    }
}
