// The main frame's way into the import: the photo import screen and the
// pictures of a drive or folder handed over by AutoPlay or on the command
// line.
#include "app/MainFrame.h"

#include <comdef.h>
#include <msxml.h>

#include "app/MainFrameRows.h"
#include "app/base/FileHelpers.h"
#include "app/base/XmlHelpers.h"
#include "app/library/AlbumDB.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoShowImageFormView.h"

namespace {

// An "ImportRoot" list naming the ".jpg" and ".jpeg" files at the top of
// folder; null when there are none.
XmlElementPtr ListFolderPictures(const CString& folder)
{
    XmlElementPtr root;
    CXmlDocumentLock lock;
    IXMLDOMDocument* document = g_pAlbumDB->GetXmlDocument();
    if (!document || FAILED(document->createElement(_bstr_t("ImportRoot"), root.GetAddressOf())))
        return nullptr;
    bool any = false;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(JoinPath(folder, "*.*"), &found);
    if (find == INVALID_HANDLE_VALUE)
        return nullptr;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsJpegFileName(found.cFileName))
            continue;
        IXMLDOMNode* node = AppendXMLChild(document, root.Get(), "Import");
        XmlElementPtr child;
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
        node->Release();
        SetXMLAttribute(child.Get(), "Action", "Image");
        SetXMLAttribute(child.Get(), "Name", JoinPath(folder, found.cFileName));
        any = true;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return any ? root : nullptr;
}

CImportPhotoShowImageFormView* PhotoImportView(CTabView1* pane)
{
    return pane ? DYNAMIC_DOWNCAST(CImportPhotoShowImageFormView, pane->GetPane(0, 0)) : nullptr;
}

}  // namespace

void CMainFrame::ShowImportPhotoView()
{
    SwitchMainRow(m_wndSplitter, m_nCurrentRow, kPhotoImportRow);
    m_nCurrentRow = kPhotoImportRow;
    m_bPhotoImportShown = true;
    CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(kPhotoImportRow));
    CImportPhotoShowImageFormView* view = PhotoImportView(pane);
    if (view && g_pAlbumDB)
        view->SetImportManager(g_pAlbumDB->GetImportManager());
    RecalcLayout();
}

bool CMainFrame::IsImportRunning()
{
    // The import manager exists once the import screen was shown.
    if (!m_bPhotoImportShown || !g_pAlbumDB)
        return false;
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    return manager && manager->IsImportRunning();
}

void CMainFrame::OnLibraryClosing()
{
    if (!m_bPhotoImportShown)
        return;
    if (CImportPhotoShowImageFormView* view =
            PhotoImportView(DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(kPhotoImportRow))))
        view->SetImportManager(nullptr);
}

void CMainFrame::OnLibraryReopened()
{
    if (!m_bPhotoImportShown || !g_pAlbumDB)
        return;
    if (CImportPhotoShowImageFormView* view =
            PhotoImportView(DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(kPhotoImportRow))))
        view->SetImportManager(g_pAlbumDB->GetImportManager());
}

IXMLDOMElement* CMainFrame::ImportDrivePictures(IXMLDOMElement*)
{
    const CString type = TabTypeOfRow(m_nCurrentRow);
    if (type.IsEmpty() || !g_pAlbumDB)
        return nullptr;
    ShowImportPhotoView();
    if (m_strHandOffDrive.IsEmpty())
        return nullptr;
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    XmlElementPtr list = ListFolderPictures(m_strHandOffDrive);
    if (manager && list) {
        manager->SetVideoMode(false);
        manager->StartImport(list.Get());
    }
    return nullptr;
}
