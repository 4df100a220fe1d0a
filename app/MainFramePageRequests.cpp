// The main window's answers to the requests of the program's pages (the
// show page and the program's own drawing of it send the same ones), and
// the full-screen show they run in.
#include "app/MainFrame.h"

#include <windows.h>
#include <comdef.h>
#include <msxml.h>

#include "app/VellumarApp.h"
#include "base/LangText.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "browser/FullScreenBrowserDlg.h"
#include "library/AlbumDB.h"
#include "library/SqlText.h"
#include "sqlite/SQLiteException.h"
#include "web/page/PageCallback.h"

namespace {
// "Result" with Status "F" and the reason: a request the program refuses
// is answered, so the page knows, rather than ending in an error dialog.
IXMLDOMElement* Refusal(IXMLDOMElement* request, const char* error)
{
    // The new element is handed to the caller as the answer to the request, in place of the one a
    // successful request would get.
    IXMLDOMElement* answer = CreateXMLElementBeside(request, "Result");
    SetXMLAttribute(answer, "Status", "F");
    SetXMLAttribute(answer, "Error", error);
    return answer;
}

// The request element of a view's show, made in a document of its own.
IXMLDOMElement* NewViewRequest(const char* tag)
{
    // Gives null when either the document or the element cannot be made; ShowAlbumShow turns that
    // into a message.
    IXMLDOMDocument* document = CreateXMLDocument();
    if (!document)
        return nullptr;
    // The limit of 31 counts the terminating zero copied with the tag, so up to 30 characters fit;
    // "Popup" takes 6.
    wchar_t wideTag[32] = {0};
    ::MultiByteToWideChar(CP_ACP, 0, tag, -1, wideTag, 31);
    BSTR name = ::SysAllocString(wideTag);
    IXMLDOMElement* element = nullptr;
    if (FAILED(document->createElement(name, &element)))
        element = nullptr;
    ::SysFreeString(name);
    // Only this function's reference goes: an MSXML node keeps its document alive, so the element
    // stays usable.
    document->Release();
    return element;
}
}  // namespace

// The way in for callers that hold no frame. A main window that is not a CMainFrame gives null,
// the same as a request without an answer.
IXMLDOMElement* AnswerPageRequest(IXMLDOMElement* request)
{
    CMainFrame* frame = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
    return frame ? frame->OnPageCallback(request) : nullptr;
}

// Stops every C++ exception before it reaches the page. The user sees the message and the page
// gets null, whereas a refused request gets a "Result" with Status "F".
IXMLDOMElement* CMainFrame::OnPageCallback(IXMLDOMElement* request)
{
    try {
        return DispatchPageRequest(request);
    } catch (const _com_error& error) {
        ShowHResultError(error.Error());
    } catch (const CSQLiteException& error) {
        AfxMessageBox(error.GetErrorMessage(), MB_OK | MB_ICONWARNING);
    } catch (...) {
        ShowHResultError(E_UNEXPECTED);
    }
    return nullptr;
}

// Picks the answer by the request's tag. A missing attribute the tag needs is refused; a tag not
// listed here gets null.
IXMLDOMElement* CMainFrame::DispatchPageRequest(IXMLDOMElement* request)
{
    // Throws a _com_error, which OnPageCallback shows as a message.
    if (!request)
        _com_issue_error(E_POINTER);
    const CString tag = GetXMLTagName(request);
    CWaitCursor wait;
    if (tag == "BasePath") {
        IXMLDOMElement* answer = CreateXMLElementBeside(request, "Result");
        SetXMLAttribute(answer, "Path", g_pAlbumDB ? static_cast<const char*>(g_pAlbumDB->GetDataFolder()) : "");
        return answer;
    }
    if (tag == "Popup") {
        if (!HasXMLAttribute(request, "Action"))
            return Refusal(request, "Popup needs an Action");
        const CString action = GetXMLAttribute(request, "Action");
        if (action == "DP") {
            if (!m_pPageDialog)
                return Refusal(request, "no show is open");
            IXMLDOMElement* answer = m_pPageDialog->WritePhotoForPage(request);
            // The page shows the photo's title and notes with it.
            if (answer && GetXMLAttribute(answer, "Status") == "S")
                FillPhotoInfo(answer, m_pPageDialog->m_strType, m_pPageDialog->m_nPhotoUID);
            return answer;
        }
        // One show at a time: a second one asked for while the first runs
        // is refused, not stacked over it.
        if (action == "SS" && m_pPageDialog)
            return Refusal(request, LangString("IDS_SHOW_BUSY"));
        // A show started here is modal, so the null answer goes back only after that show has
        // closed.
        OnPopupAction(request);
        return nullptr;
    }
    if (tag == "Slide") {
        if (!HasXMLAttribute(request, "Action"))
            return Refusal(request, "Slide needs an Action");
        return OnSlideRequest(request);
    }
    if (tag == "Loaded") {
        if (!HasXMLAttribute(request, "Name"))
            return Refusal(request, "Loaded needs a Name");
        // A show page that reports itself loaded is answered with the album's photo list and the
        // show's settings.
        if (GetXMLAttribute(request, "Name") == "SS")
            return OnSlideRequest(request);
        return nullptr;
    }
    if (tag == "Language") {
        IXMLDOMElement* answer = CreateXMLElementBeside(request, "Result");
        SetXMLAttribute(answer, "Language", theApp.GetLanguage().GetLanguageName());
        return answer;
    }
    return nullptr;
}

void CMainFrame::OnPopupAction(IXMLDOMElement* request)
{
    const CString action = GetXMLAttribute(request, "Action");
    if (action == "Close") {
        if (m_pPageDialog) {
            // The dialog is only told to end. ShowPageDialog, still waiting in DoModal, deletes
            // it; deleting it here would pull it from under its own modal loop.
            m_pPageDialog->m_nOpen = 0;
            m_pPageDialog->EndDialog(1);
        }
    } else if (action == "SS") {
        ShowPageDialog(GetXMLTagName(request), request);
    }
}

// Owns the dialog from new to delete. A non-null m_pPageDialog is what the other methods take as
// "a show is open", so it has to be null again on every way out.
void CMainFrame::ShowPageDialog(const char* kind, IXMLDOMElement* request)
{
    // The dialog is modal: an open one means this request came from inside
    // it, and the callers refuse that before coming here.
    if (m_pPageDialog)
        return;
    // Pictures an earlier show could not remove go now.
    CFullScreenBrowserDlg::RemoveLeftoverPictures();
    m_pPageDialog = new CFullScreenBrowserDlg(nullptr);
    const CString type = kind;
    // Decides the FullView answer, "Y" or "N", that OnSlideRequest gives the page later. Kinds not
    // named here keep the value the dialog was built with.
    if (type == "Popup" || type == "Photo")
        m_pPageDialog->m_nFullView = 1;
    else if (type == "Menu" && GetXMLAttribute(request, "Name") == "Image")
        m_pPageDialog->m_nFullView = 1;
    m_pPageDialog->SetRequest(request);
    m_pPageDialog->SetExternal(theApp.m_pPageCallback);
    try {
        // DoModal gives -1 when the dialog could not be run. A last error of 0 would turn into a
        // success code, so "resource not found" stands in for it.
        if (m_pPageDialog->DoModal() == -1)
            ShowHResultError(HRESULT_FROM_WIN32(::GetLastError() ? ::GetLastError() : ERROR_RESOURCE_NOT_FOUND));
    } catch (...) {
        // Cleared before the exception goes on: a pointer left behind would make each later show
        // be refused as busy.
        m_pPageDialog->m_nOpen = 0;
        delete m_pPageDialog;
        m_pPageDialog = nullptr;
        throw;
    }
    m_pPageDialog->m_nOpen = 0;
    delete m_pPageDialog;
    m_pPageDialog = nullptr;
    // Back to the main window the show was started from.
    if (IsWindowVisible()) {
        ::SetForegroundWindow(m_hWnd);
        ::SetActiveWindow(m_hWnd);
    }
}

// Answers two requests: "Slide" with Action "D" gets the same photo and details as the "DP" popup,
// and "Loaded" gets the whole play list.
IXMLDOMElement* CMainFrame::OnSlideRequest(IXMLDOMElement* request)
{
    const CString tag = GetXMLTagName(request);
    if (tag == "Slide") {
        if (GetXMLAttribute(request, "Action") != "D")
            return nullptr;
        if (!m_pPageDialog)
            return Refusal(request, "no show is open");
        IXMLDOMElement* answer = m_pPageDialog->WritePhotoForPage(request);
        if (answer && GetXMLAttribute(answer, "Status") == "S")
            FillPhotoInfo(answer, m_pPageDialog->m_strType, m_pPageDialog->m_nPhotoUID);
        return answer;
    }
    if (!m_pPageDialog)
        return Refusal(request, "no show is open");
    IXMLDOMElement* answer = CreateXMLElementBeside(request, "Slide");
    try {
        // With -1 no photo carries its details, which keeps the list short; the page gets them
        // photo by photo through the "D" request.
        AppendAlbumPhotos(answer, m_pPageDialog->m_strType, m_pPageDialog->m_nAlbumUID, -1);
        SetXMLAttributeInt(answer, "UID", m_pPageDialog->m_nPhotoUID);
        SetXMLAttributeInt(answer, "AUID", m_pPageDialog->m_nAlbumUID);
        SetXMLAttribute(answer, "Type", m_pPageDialog->m_strType);
        SetXMLAttribute(answer, "Interval", g_pAlbumDB->GetConfigString("SS_PlayTime"));
        SetXMLAttribute(answer, "EffectTime", g_pAlbumDB->GetConfigString("SS_EffectTime"));
        // Only a stored 0 turns this off: the default of -1 is not 0 either, so a missing setting
        // gives "Y".
        SetXMLAttribute(answer, "ShowName", g_pAlbumDB->GetConfigInt("SS_ShowTitle", -1) != 0 ? "Y" : "N");
        SetXMLAttribute(answer, "ShowEffect", g_pAlbumDB->GetConfigInt("SS_EnableEffect", -1) != 0 ? "Y" : "N");
        SetXMLAttribute(answer, "Repeat", "Y");
        SetXMLAttribute(answer, "FullView", m_pPageDialog->m_nFullView ? "Y" : "N");
    } catch (...) {
        // Nobody else holds the half-filled answer yet, so it is released before OnPageCallback
        // reports the error.
        answer->Release();
        throw;
    }
    return answer;
}

// Returns how many photos were added, in OrderNum order. detail picks the one that carries its
// full details: 0 the first, a UID that photo, -1 none.
int CMainFrame::AppendAlbumPhotos(IXMLDOMElement* answer, const char* type, int32_t album, int32_t detail)
{
    // The letter goes into the query: only the library's own are taken.
    if (!answer || !g_pAlbumDB || !CFullScreenBrowserDlg::IsKnownType(type))
        return 0;
    CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery(
        SqlText("Select UID,Name,IsJPG, Width, Height from Photo Where PUID=%d and Type='%q' Order by OrderNum",
                static_cast<int>(album), type));
    int index = 0;
    for (; !rows.AtEnd(); rows.MoveNext(), ++index) {
        IXMLDOMElement* photo = CreateXMLElementBeside(answer, "Photo");
        IXMLDOMNode* added = nullptr;
        const HRESULT hr = answer->appendChild(photo, &added);
        // appendChild hands back a reference of its own besides the one in photo; it is not
        // needed.
        if (added)
            added->Release();
        if (FAILED(hr)) {
            photo->Release();
            _com_issue_error(hr);
        }
        const int32_t uid = rows.GetIntColumn(0);
        SetXMLAttribute(photo, "UID", rows.GetTextColumn(0));
        SetXMLAttribute(photo, "Name", rows.GetTextColumn(1));
        SetXMLAttribute(photo, "IsJPG", rows.GetTextColumn(2));
        SetXMLAttribute(photo, "W", rows.GetTextColumn(3));
        SetXMLAttribute(photo, "H", rows.GetTextColumn(4));
        // For photos 41 and 42, detail 0 fills 41 through the index, and detail 42 fills the
        // second through its uid.
        if ((index == 0 && detail == 0) || uid == detail)
            FillPhotoInfo(photo, type, uid);
        // The answer's tree holds the element from here on.
        photo->Release();
    }
    return index;
}

// Writes onto an element the caller already has, replacing attributes of the same name. A photo
// not in the table leaves the element as it was.
void CMainFrame::FillPhotoInfo(IXMLDOMElement* element, const char* type, int32_t photo)
{
    if (!element || !g_pAlbumDB)
        return;
    CSQLiteCursor row = g_pAlbumDB->ExecuteQuery(
        SqlText("Select Name,Width,Height,Notes,PhotographerName,TakeDate,TakePlace,Score,IsJPG,VLUID,PUID From Photo "
                "where UID=%d",
                static_cast<int>(photo)));
    if (row.AtEnd())
        return;
    const CString kind = type;
    SetXMLAttributeInt(element, "UID", photo);
    SetXMLAttribute(element, "Name", row.GetTextColumn(0));
    SetXMLAttribute(element, "W", row.GetTextColumn(1));
    SetXMLAttribute(element, "H", row.GetTextColumn(2));
    SetXMLAttribute(element, "Notes", row.GetTextColumn(3));
    SetXMLAttribute(element, "Photographer", row.GetTextColumn(4));
    // These two types also get date, place, score, keywords and persons.
    if (kind == "L" || kind == "O") {
        SetXMLAttribute(element, "Date", row.GetTextColumn(5));
        SetXMLAttribute(element, "Place", row.GetTextColumn(6));
        SetXMLAttribute(element, "Score", row.GetTextColumn(7));
        const CString isJpg = row.GetTextColumn(8);
        const CString vluid = row.GetTextColumn(9);
        // Ends this select before GetKeywords and GetPersons go to the library. Columns cannot be
        // read afterwards, so IsJPG was copied first.
        row.Finalize();
        SetXMLAttribute(element, "Keywords", g_pAlbumDB->GetKeywords(photo, CAlbumDB::LinkOwner::Photo));
        SetXMLAttribute(element, "Persons", g_pAlbumDB->GetPersons(photo, CAlbumDB::LinkOwner::Photo));
        SetXMLAttribute(element, "IsJPG", isJpg);
        return;
    }
    SetXMLAttribute(element, "IsJPG", row.GetTextColumn(8));
    if (kind == "W")
        SetXMLAttribute(element, "VLUID", row.GetTextColumn(9));
}

// Builds the request a page would send for a show, so one started from a view runs through the
// same dialog code. kind serves as both the tag and the dialog's kind.
void CMainFrame::ShowAlbumShow(const char* kind, const char* type, int32_t album, int32_t photo)
{
    IXMLDOMElement* request = NewViewRequest(kind);
    if (!request) {
        // A null request brings no error code along, so each failure to make it is shown as "class
        // not registered".
        ShowHResultError(REGDB_E_CLASSNOTREG);
        return;
    }
    try {
        SetXMLAttribute(request, "Action", "SS");
        SetXMLAttribute(request, "Type", type);
        SetXMLAttributeInt(request, "AUID", album);
        SetXMLAttributeInt(request, "UID", photo);
        ShowViewRequest(kind, request);
    } catch (const _com_error& error) {
        ShowHResultError(error.Error());
    }
    // Reached after a COM error too, since the catch above does not leave the method.
    request->Release();
}

void CMainFrame::ShowViewRequest(const char* kind, IXMLDOMElement* request)
{
    // A view has no page to send a refusal to, so the user is told in a message box that a show is
    // running.
    if (m_pPageDialog) {
        AfxMessageBox(LangString("IDS_SHOW_BUSY"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    try {
        ShowPageDialog(kind, request);
    } catch (const _com_error& error) {
        ShowHResultError(error.Error());
    }
}
