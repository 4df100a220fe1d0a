/*
 * Runs the bar for one reordering session at a time. EnterOrderMode records the album, its type,
 * the list and the leave callback, and both buttons end the session through that callback.
 * OnFinish first has StoreOrder read the photo numbers off the list from top to bottom and hand
 * them to the library, then passes on the result; OnGoBack passes false and writes nothing. The
 * list is kept as a plain pointer, so it must stay alive until then.
 */
#include "app/CustomerOrderPicTopFormView.h"

#include <cstdlib>
#include <vector>

#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "browser/ListViewEx.h"
#include "browser/PhotoMove.h"
#include "framework/MessageBox.h"
#include "framework/WaitCursor.h"
#include "ui/PictureButton.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(CCustomerOrderPicTopFormView, CBarFormView)

BEGIN_MESSAGE_MAP(CCustomerOrderPicTopFormView, CBarFormView)
    ON_BN_CLICKED(IDC_ORDERPIC_GOBACK, &CCustomerOrderPicTopFormView::OnGoBack)
    ON_BN_CLICKED(IDC_ORDERPIC_FINISH, &CCustomerOrderPicTopFormView::OnFinish)
    ON_BN_CLICKED(IDC_ORDERPIC_NAME, &CCustomerOrderPicTopFormView::OnNameClicked)
END_MESSAGE_MAP()

CCustomerOrderPicTopFormView::CCustomerOrderPicTopFormView() : CBarFormView(IDD) {}

void CCustomerOrderPicTopFormView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_ORDERPIC_TITLE, m_title);
    DDX_Control(pDX, IDC_ORDERPIC_NAME, m_name);
    DDX_Control(pDX, IDC_ORDERPIC_FINISH, m_finish);
    DDX_Control(pDX, IDC_ORDERPIC_GOBACK, m_goBack);
}

void CCustomerOrderPicTopFormView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    m_font.Apply(AfxGetResourceHandle(), this, IDD, 96.0);
    m_title.SetText(LangString("IDC_CUSTOMER_ORDER_STATIC_TITLE"));
    SetupPictureButton(m_finish, LangString("IDC_CUSTOMER_ORDER_FINISH"), LangString("IDC_CUSTOMER_ORDER_FINISH_TIPS"),
                       kBackground);
    SetupPictureButton(m_goBack, LangString("IDC_CUSTOMER_ORDER_CANCLE"), LangString("IDC_CUSTOMER_ORDER_CANCLE_TIPS"),
                       kBackground);
    m_title.SetBkColor(kBackground);
    m_name.SetBkColor(kBackground);
    m_name.SetTextFont("Arial", 14, FW_BOLD);
    Layout();
}

void CCustomerOrderPicTopFormView::Layout()
{
    // DoDataExchange binds this button last, so once it has a window the other three controls have
    // theirs; an earlier call does nothing.
    if (!m_goBack.GetSafeHwnd())
        return;
    const CRect line = LineArea();
    PlaceFromLeft(line.left, line.top, {{&m_title, 3}, {&m_name, 0}});
    PlaceToRight(line.right, line.top, {{&m_finish, 3}, {&m_goBack, 0}});
}

void CCustomerOrderPicTopFormView::EnterOrderMode(const char* type, int32_t album, CListViewEx* list,
                                                  std::function<void(bool)> leave)
{
    m_strType = type ? type : "";
    m_nAlbum = album;
    m_pList = list;
    m_leave = std::move(leave);
    CString name;
    // A failed lookup is reported but does not stop order mode: the name stays empty and the bar
    // works as usual.
    try {
        name = g_pAlbumDB->GetAlbumName(album, m_strType == "W");
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
    }
    m_name.SetText(name);
    Layout();
}

bool CCustomerOrderPicTopFormView::StoreOrder()
{
    if (!m_pList || !g_pAlbumDB)
        return false;
    CListCtrl& list = m_pList->GetListCtrl();
    std::vector<int32_t> photos;
    for (int item = 0; item < list.GetItemCount(); ++item) {
        // The key is "<UID>.jpg" or "<UID>.vlw".
        const char* key = m_pList->GetItemKey(item);
        // atoi stops at the dot, so "57.jpg" gives 57. An item without a key gives 0 and is left
        // out, and the ones after it close up: "12.jpg", no key, "7.jpg" becomes 12, 7.
        const int32_t uid = key ? std::atoi(key) : 0;
        if (uid > 0)
            photos.push_back(uid);
    }
    // An empty list counts as stored, without a call to the library.
    if (photos.empty())
        return true;
    // The library numbers an album's pictures from 1, and all of them
    // change together or none does.
    try {
        // Refuses only a list it was not given; the one here always is.
        return g_pAlbumDB->SetPhotoOrderNums(m_nAlbum, photos.data(), static_cast<int32_t>(photos.size()), m_strType);
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
        return false;
    }
}

void CCustomerOrderPicTopFormView::OnGoBack()
{
    if (m_leave)
        m_leave(false);
}

void CCustomerOrderPicTopFormView::OnFinish()
{
    CWaitCursor wait;
    // The callback runs even when storing failed, so the bar is left either way and receives false
    // in that case.
    const bool stored = StoreOrder();
    if (m_leave)
        m_leave(stored);
}
