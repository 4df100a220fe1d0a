// The main window's received pictures: the queue that a second start
// leaves in the database, and filing one picture into its album.
#include "app/MainFrame.h"

#include <windows.h>
#include <msxml.h>

#include <memory>

#include "app/MainFrameRows.h"
#include "app/ReceivedPicture.h"
#include "app/VellumarApp.h"
#include "base/DebugLog.h"
#include "base/FileHelpers.h"
#include "base/XmlAttributeSource.h"
#include "base/XmlHelpers.h"
#include "library/AlbumDB.h"
#include "library/SqlText.h"
#include "browser/LefTopTreeView.h"
#include "browser/ListViewEx.h"
#include "crypt/ContainerFile.h"
#include "image/PixImage.h"
#include "ui/FullScreenPictureDlg.h"
#include "ui/TabView1.h"

namespace {

// IXMLDOMDocument's interface id (MinGW's header carries no uuid for it).
const IID kIidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

class CElementAttributes : public CXmlAttributeSource {
public:
    explicit CElementAttributes(IXMLDOMElement* element) : m_element(element) {}
    CString GetAttribute(const char* name) const override { return GetXMLAttribute(m_element, name); }

private:
    IXMLDOMElement* m_element;
};

// The container's description parsed; null when it is no XML.
IXMLDOMDocument* LoadHeaderDocument(const char* text)
{
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"Msxml2.DOMDocument", &clsid)))
        return nullptr;
    IXMLDOMDocument* document = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument,
                                reinterpret_cast<void**>(&document))))
        return nullptr;
    document->put_async(VARIANT_FALSE);
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::unique_ptr<wchar_t[]> wide(new wchar_t[wideLength]);
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.get(), wideLength);
    BSTR xml = SysAllocString(wide.get());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = document->loadXML(xml, &loaded);
    SysFreeString(xml);
    if (FAILED(hr) || loaded != VARIANT_TRUE) {
        document->Release();
        return nullptr;
    }
    return document;
}

}  // namespace

void CMainFrame::TellReceivedPictureFailure(const char* key, const CString& path)
{
    CString text;
    text.Format(theApp.GetLangString(key), static_cast<const char*>(path));
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

void CMainFrame::ProcessDownloadImages()
{
    const int count = g_pAlbumDB->QueryInt("Select Count(UID) from DownloadImages");
    if (count < 1)
        return;
    const bool fullScreen = g_pAlbumDB->GetConfigInt("IT_NewFullScreen", 0) > 0;
    const bool asWallpaper = g_pAlbumDB->GetConfigInt("IT_NewAsWP", 0) > 0;
    for (int i = count; i >= 1; --i) {
        int uid = -1;
        CString path;
        {
            CSQLiteCursor row = g_pAlbumDB->ExecuteQuery("Select UID, Path from DownloadImages LIMIT 1");
            if (row.AtEnd())
                break;
            uid = row.GetIntColumn(0);
            path = row.GetTextColumn(1);
        }
        // Only the last picture of the queue may take the screen.
        const bool last = i == 1;
        if (IsExistingFile(path))
            ReceivePicture(path, fullScreen && last, asWallpaper && last);
        else
            TellReceivedPictureFailure("IDS_RECEIVED_UNREADABLE", path);
        g_pAlbumDB->ExecSQL(SqlText("Delete from DownloadImages Where UID=%d", uid));
    }
}

void CMainFrame::ReceivePicture(const CString& path, BOOL showFullScreen, BOOL setAsWallpaper)
{
    std::unique_ptr<CPixImage> image;
    CString header;
    {
        int32_t length = 0;
        char* headerText = nullptr;
        uint8_t* plain = DecryptContainerFile(path, &length, &headerText, true);
        if (plain)
            image.reset(new CPixImage(plain, static_cast<uint32_t>(length), PIXIMAGE_FORMAT_JPG));
        delete[] plain;
        if (headerText)
            header = headerText;
        delete[] headerText;
    }
    if (!image || !image->IsValid() || header.IsEmpty()) {
        TellReceivedPictureFailure("IDS_RECEIVED_UNREADABLE", path);
        return;
    }
    IXMLDOMDocument* document = LoadHeaderDocument(header);
    if (!document) {
        DebugLog("Can not load XML for image header");
        TellReceivedPictureFailure("IDS_RECEIVED_UNREADABLE", path);
        return;
    }
    IXMLDOMElement* element = nullptr;
    document->get_documentElement(&element);
    int32_t photo = 0;
    CString type;
    if (element) {
        const CElementAttributes attributes(element);
        type = ReceivedPictureType(attributes.GetAttribute("Type"));
        if (!type.IsEmpty())
            photo = FileReceivedPicture(attributes, image.get(), path);
        element->Release();
    }
    document->Release();
    if (type.IsEmpty()) {
        // A description of a kind this program does not file.
        TellReceivedPictureFailure("IDS_RECEIVED_UNREADABLE", path);
        return;
    }
    if (photo < 1) {
        TellReceivedPictureFailure("IDS_RECEIVED_NOT_FILED", path);
        return;
    }
    const int row = type == "A" ? 4 : 5;
    // The thumbnails of the tab about to be refilled were filled for the
    // album's old default photo. Setting the wallpaper and showing the
    // picture let sent messages through, and a loader of that fill ending
    // then would select the old default and so write it back over the new
    // one. The refill below starts the list again.
    if (m_nCurrentRow >= kFirstTabRow && m_nCurrentRow <= kLastTabRow)
        if (CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(row)))
            if (CListViewEx* thumbnails = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView()))
                thumbnails->StopLoader();
    if (setAsWallpaper)
        SetReceivedWallpaper(image.get(), true);
    if (showFullScreen) {
        CFullScreenPictureDlg dialog(this);
        dialog.m_wndPicture.SetImage(image.release());
        dialog.DoModal();
    }
    if (m_nCurrentRow >= kFirstTabRow && m_nCurrentRow <= kLastTabRow) {
        if (m_nCurrentRow != row)
            SelectTab(row);
        // The new album or category shows in the tree of the tab now shown.
        if (CTabView1* pane = GetCurrentTabPane())
            if (CLefTopTreeView* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView())) {
                tree->GetTreeCtrl().DeleteAllItems();
                tree->RefillTree(TRUE, pane);
            }
    }
}
