/*
 * Builds documents and frames from runtime classes and ties them together. OpenDocumentFile finds
 * or makes the document, then its frame, loads the content and only then shows the result through
 * InitialUpdateFrame. The link between template and document has two ends, m_pDocTemplate and
 * m_pOnlyDoc, which AddDocument and RemoveDocument keep in step.
 */
#include "framework/DocTemplate.h"

#include "framework/Document.h"
#include "framework/FrameWnd.h"
#include "framework/View.h"
#include "framework/WinApp.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* pObject = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    if (!pObject)
        return nullptr;
    // The runtime class may name any CObject, so the type is checked before the cast and a wrong
    // object is deleted.
    if (!pObject->IsKindOf(RUNTIME_CLASS(CDocument))) {
        delete pObject;
        return nullptr;
    }
    CDocument* pDoc = static_cast<CDocument*>(pObject);
    // The call is virtual: in a single-document template it also stores the document in
    // m_pOnlyDoc.
    AddDocument(pDoc);
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // The context lives on the stack, so it can be used only while LoadFrame runs.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;

    CObject* pObject = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    if (!pObject)
        return nullptr;
    if (!pObject->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        delete pObject;
        return nullptr;
    }
    CFrameWnd* pFrame = static_cast<CFrameWnd*>(pObject);
    // On failure the frame has deleted itself (PostNcDestroy).
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc) {
        CDocument* pDoc = m_pOnlyDoc;
        // Both ends of the link are cut before the delete, so neither object can reach the other
        // while the document is destroyed.
        m_pOnlyDoc = nullptr;
        pDoc->m_bAutoDelete = TRUE;
        RemoveDocument(pDoc);
        delete pDoc;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Removing some other document must not make the template forget its own.
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDoc = m_pOnlyDoc;
    CFrameWnd* pFrame = nullptr;
    bool created = false;
    if (pDoc) {
        // A refusal here, such as a cancelled save, leaves the open document untouched.
        if (!pDoc->SaveModified())
            return nullptr;
        if (!pDoc->GetViews().empty())
            pFrame = pDoc->GetViews().front()->GetParentFrame();
    } else {
        pDoc = CreateNewDocument();
        if (!pDoc)
            return nullptr;
        created = true;
    }

    if (!pFrame) {
        // The document must outlive a failed frame.
        BOOL autoDelete = pDoc->m_bAutoDelete;
        pDoc->m_bAutoDelete = FALSE;
        pFrame = CreateNewFrame(pDoc, nullptr);
        pDoc->m_bAutoDelete = autoDelete;
        if (!pFrame) {
            if (created)
                delete pDoc;
            return nullptr;
        }
        // This also covers a new frame for an existing document, so a failed load then discards
        // both.
        created = true;
    }

    CWinApp* pApp = AfxGetApp();
    BOOL ok;
    if (!lpszPathName) {
        pDoc->SetTitle("Untitled");
        ok = pDoc->OnNewDocument();
    } else {
        ok = pDoc->OnOpenDocument(lpszPathName);
        // The path is taken over only after a successful load, so a failed one does not rename the
        // document.
        if (ok)
            pDoc->SetPathName(lpszPathName);
    }
    if (!ok) {
        if (created) {
            pFrame->DestroyWindow();
            // Destroying the frame may already have removed the document. Only the pointer is
            // compared, so a document that has gone is neither read nor deleted twice.
            if (m_pOnlyDoc == pDoc)
                delete pDoc;
        }
        // When both document and frame existed before the call, they stay, although the caller
        // gets null.
        return nullptr;
    }

    // Set before the initial update, so code that runs during it can find the main window.
    if (pApp && !pApp->m_pMainWnd)
        pApp->m_pMainWnd = pFrame;
    InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
    return pDoc;
}

BOOL CSingleDocTemplate::SaveAllModified() { return m_pOnlyDoc ? m_pOnlyDoc->SaveModified() : TRUE; }

void CSingleDocTemplate::CloseAllDocuments(BOOL)
{
    if (m_pOnlyDoc)
        m_pOnlyDoc->OnCloseDocument();
}
