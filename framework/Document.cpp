/*
 * Keeps a document and its views linked in both directions: AddView and RemoveView change m_views
 * and the view's m_pDocument together. Title changes reach the screen through the views' parent
 * frames, and closing destroys those frames until no view is left.
 */
#include "framework/Document.h"

#include <algorithm>

#include "framework/DocTemplate.h"
#include "framework/FrameWnd.h"
#include "framework/View.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument()
{
    // Views that outlive the document must not point at it.
    for (CView* pView : m_views)
        pView->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    for (CView* pView : m_views) {
        if (CFrameWnd* pFrame = pView->GetParentFrame())
            pFrame->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    CString title = m_strPathName;
    // "C:\docs\a.txt" gives the title "a.txt"; a path without a backslash is used whole.
    int slash = title.ReverseFind('\\');
    if (slash >= 0)
        title = title.Mid(slash + 1);
    SetTitle(title);
}

void CDocument::AddView(CView* pView)
{
    // A second entry would update the view twice.
    if (std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // A copy is walked because OnUpdate may add or remove views, which would upset iteration over
    // m_views.
    std::vector<CView*> views = m_views;
    for (CView* pView : views) {
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::SaveModified() { return TRUE; }

void CDocument::OnCloseDocument()
{
    // Destroying the frames destroys the views, which leave the document.
    BOOL autoDelete = m_bAutoDelete;
    // Held off so that code run by a frame's destruction, if it honours the flag, cannot delete
    // the document under this loop.
    m_bAutoDelete = FALSE;
    while (!m_views.empty()) {
        CView* pView = m_views.front();
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame && pFrame->m_hWnd) {
            pFrame->DestroyWindow();
        } else {
            RemoveView(pView);
        }
        // A view still at the front is unlinked by hand, so each pass removes at least one and the
        // loop ends.
        if (!m_views.empty() && m_views.front() == pView)
            RemoveView(pView);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // No member may be touched after this.
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}
