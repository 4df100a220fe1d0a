#include "import/ImportFileDlg.h"

#include <comdef.h>
#include <commctrl.h>
#include <msxml.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <algorithm>

#include "base/LangText.h"
#include "framework/MessageBox.h"

CImportFileDlg* CImportFileDlg::s_running = nullptr;

namespace {
const char kSelfProperty[] = "VellumarImportFileDlg";
// The child template's placeholder for the dialog's own controls (stc32).
const int kPlaceholderId = 0x045F;
// The open dialog's documented request for its shell browser.
const UINT kGetShellBrowser = WM_USER + 7;
// Room for a few thousand names of one folder.
const size_t kNameBufferSize = 64 * 1024;

template <class T>
struct ComRelease {
    T* p = nullptr;
    ~ComRelease()
    {
        if (p)
            p->Release();
    }
};

// A control's rectangle in the client coordinates of `to`.
CRect RectIn(HWND control, HWND to)
{
    CRect rect;
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, to, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
}  // namespace

std::vector<CString> SplitOpenFileSelection(const char* buffer)
{
    std::vector<CString> parts;
    for (const char* p = buffer; *p; p += lstrlenA(p) + 1)
        parts.push_back(p);
    if (parts.size() <= 1)
        return parts;
    std::vector<CString> paths;
    CString folder = parts[0];
    if (folder.Right(1) != "\\")
        folder += "\\";
    for (size_t i = 1; i < parts.size(); ++i)
        paths.push_back(folder + parts[i]);
    return paths;
}

CImportFileDlg::CImportFileDlg(const char* filter, bool video, IXMLDOMDocument* document, CWnd* pParent)
    : m_bVideo(video), m_pDocument(document), m_pParent(pParent)
{
    // The filter is pairs of zero-ended texts closed by an empty one.
    const char* end = filter;
    while (end && (*end || *(end + 1)))
        ++end;
    if (filter)
        m_filterBuffer.assign(filter, end + 1);
    m_filterBuffer.push_back('\0');
    m_filterBuffer.push_back('\0');
}

INT_PTR CImportFileDlg::DoModal()
{
    m_list.Reset();
    m_paths.clear();
    m_bInserted = false;
    std::vector<char> names(kNameBufferSize, '\0');
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    ofn.hInstance = AfxGetResourceHandle();
    ofn.lpstrFilter = m_filterBuffer.data();
    ofn.lpstrFile = names.data();
    ofn.nMaxFile = static_cast<DWORD>(names.size());
    ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLESIZING;
    ofn.lpTemplateName = "IMPORTFILEDLG_TEMPLATE";
    ofn.lpfnHook = &CImportFileDlg::HookProc;
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
    CImportFileDlg* outer = s_running;
    s_running = this;
    const BOOL opened = ::GetOpenFileNameA(&ofn);
    const DWORD error = opened ? 0 : ::CommDlgExtendedError();
    s_running = outer;
    m_hChild = nullptr;
    if (m_bInserted)
        return IDOK;
    if (!opened) {
        // Cancel is no failure; anything else the dialog refused is.
        if (error == FNERR_BUFFERTOOSMALL)
            AfxMessageBox(LangString("IDS_IMPORTFILE_TOOMANY"), MB_OK | MB_ICONWARNING);
        else if (error != 0)
            AfxMessageBox(LangString("IDS_IMPORTFILE_FAILED"), MB_OK | MB_ICONWARNING);
        return IDCANCEL;
    }
    m_paths = SplitOpenFileSelection(names.data());
    return m_paths.empty() ? IDCANCEL : IDOK;
}

UINT_PTR CALLBACK CImportFileDlg::HookProc(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const OPENFILENAMEA* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        CImportFileDlg* self = ofn ? reinterpret_cast<CImportFileDlg*>(ofn->lCustData) : nullptr;
        if (self) {
            ::SetPropA(hdlg, kSelfProperty, self);
            self->OnInitDialog(hdlg);
        }
        return TRUE;
    }
    CImportFileDlg* self = static_cast<CImportFileDlg*>(::GetPropA(hdlg, kSelfProperty));
    if (!self)
        return 0;
    switch (message) {
    case WM_SIZE:
        self->OnSize();
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kInsertId)
            self->OnInsert();
        else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kCancelId)
            self->OnCancelDialog();
        break;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE)
            self->OnInitDone();
        break;
    case WM_DESTROY:
        ::RemovePropA(hdlg, kSelfProperty);
        self->m_hChild = nullptr;
        break;
    default:
        break;
    }
    return 0;
}

void CImportFileDlg::OnInitDialog(HWND child)
{
    m_hChild = child;
    ::SetDlgItemTextA(child, kInsertId, LangString("IDS_OPTIONS_INSERT"));
    ::SetDlgItemTextA(child, kCancelId, LangString("IDS_OPTIONS_CANCEL"));
    ::SetDlgItemTextA(child, kSelectAllId, LangString("IDS_IMPORTFILE_SELECTALL"));
}

void CImportFileDlg::OnInitDone()
{
    HWND dialog = GetFileDialog();
    if (!dialog)
        return;
    // Our buttons stand where the dialog's own were; those stay answerable
    // (Enter in the name field still opens) but out of sight.
    ::SendMessageA(dialog, CDM_HIDECONTROL, IDOK, 0);
    ::SendMessageA(dialog, CDM_HIDECONTROL, IDCANCEL, 0);
    // The placeholder only told the dialog where its own controls go; left
    // visible it would paint over our buttons.
    if (HWND placeholder = ::GetDlgItem(m_hChild, kPlaceholderId))
        ::ShowWindow(placeholder, SW_HIDE);
    OnSize();
}

void CImportFileDlg::OnSize()
{
    HWND dialog = GetFileDialog();
    HWND ok = dialog ? ::GetDlgItem(dialog, IDOK) : nullptr;
    HWND cancel = dialog ? ::GetDlgItem(dialog, IDCANCEL) : nullptr;
    HWND insert = ::GetDlgItem(m_hChild, kInsertId);
    HWND ourCancel = ::GetDlgItem(m_hChild, kCancelId);
    HWND selectAll = ::GetDlgItem(m_hChild, kSelectAllId);
    if (!ok || !cancel || !insert || !ourCancel || !selectAll)
        return;
    // The dialog has placed its own controls for the new size already: ours
    // follow them. The child spans the whole dialog, so its client
    // coordinates are the dialog's less the frame.
    const CRect okRect = RectIn(ok, m_hChild);
    const CRect cancelRect = RectIn(cancel, m_hChild);
    ::SetWindowPos(insert, HWND_TOP, okRect.left, okRect.top, okRect.Width(), okRect.Height(), 0);
    ::SetWindowPos(ourCancel, HWND_TOP, cancelRect.left, cancelRect.top, cancelRect.Width(), cancelRect.Height(), 0);
    // The box sits under the file name field's label, on our own row.
    CRect box = RectIn(selectAll, m_hChild);
    int left = box.left;
    if (HWND label = ::GetDlgItem(dialog, 0x0442))  // the "File name:" label
        left = RectIn(label, m_hChild).left;
    CRect client;
    ::GetClientRect(m_hChild, &client);
    const int top =
        (std::max)(static_cast<int>(cancelRect.bottom) + 4, static_cast<int>(client.bottom - box.Height() - 6));
    ::SetWindowPos(selectAll, HWND_TOP, left, top, (std::max)(static_cast<int>(box.Width()), 10), box.Height(), 0);
}

bool CImportFileDlg::IsWanted(const CString& path) const
{
    CString lower = path;
    lower.MakeLower();
    auto endsWith = [&lower](const char* ending) {
        const int n = lstrlenA(ending);
        return lower.GetLength() >= n && lower.Right(n) == ending;
    };
    if (m_bVideo)
        return endsWith(".avi") || endsWith(".mpg");
    return endsWith(".jpg") || endsWith(".jpeg");
}

IShellView* CImportFileDlg::ActiveShellView() const
{
    HWND dialog = GetFileDialog();
    IShellBrowser* browser =
        dialog ? reinterpret_cast<IShellBrowser*>(::SendMessageA(dialog, kGetShellBrowser, 0, 0)) : nullptr;
    IShellView* view = nullptr;
    // The browser is the dialog's own and is not reference-counted for us.
    if (!browser || FAILED(browser->QueryActiveShellView(&view)))
        return nullptr;
    return view;
}

bool CImportFileDlg::ForEachViewFile(bool selectedOnly, const std::function<void(const CString& path)>& visit,
                                     HWND* listWindow) const
{
    ComRelease<IShellView> view;
    view.p = ActiveShellView();
    ComRelease<IFolderView> items;
    ComRelease<IShellFolder> folder;
    HWND viewWindow = nullptr;
    if (!view.p || FAILED(view.p->QueryInterface(IID_IFolderView, reinterpret_cast<void**>(&items.p))) ||
        FAILED(items.p->GetFolder(IID_IShellFolder, reinterpret_cast<void**>(&folder.p))) ||
        FAILED(view.p->GetWindow(&viewWindow)))
        return false;
    HWND list = ::FindWindowExA(viewWindow, nullptr, WC_LISTVIEWA, nullptr);
    if (!list)
        return false;
    ComRelease<IMalloc> malloc;
    if (FAILED(SHGetMalloc(&malloc.p)))
        return false;
    if (listWindow)
        *listWindow = list;
    // The count is read again after each item: the view may still be
    // filling while we walk it.
    for (int index = 0; index < static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); ++index) {
        if (selectedOnly && !(::SendMessageA(list, LVM_GETITEMSTATE, index, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        PITEMID_CHILD child = nullptr;
        if (FAILED(items.p->Item(index, &child)) || !child)
            continue;  // an item without a path is skipped
        SFGAOF attributes = SFGAO_FOLDER;
        STRRET name = {};
        char path[MAX_PATH * 2] = {0};
        PCUITEMID_CHILD children[1] = {child};
        const bool isFolder =
            FAILED(folder.p->GetAttributesOf(1, children, &attributes)) || (attributes & SFGAO_FOLDER);
        const bool named = !isFolder && SUCCEEDED(folder.p->GetDisplayNameOf(child, SHGDN_FORPARSING, &name)) &&
                           SUCCEEDED(StrRetToBufA(&name, child, path, sizeof(path)));
        malloc.p->Free(child);
        if (named)
            visit(path);
    }
    return true;
}

bool CImportFileDlg::BuildListFromView()
{
    const bool all = ::IsDlgButtonChecked(m_hChild, kSelectAllId) == BST_CHECKED;
    CXmlDocumentLock lock;
    XmlElementPtr root;
    if (!m_pDocument || FAILED(m_pDocument->createElement(_bstr_t("ImportRoot"), root.GetAddressOf())))
        return false;
    HWND list = nullptr;
    const bool walked = ForEachViewFile(
        !all,
        [&](const CString& path) {
            if (!IsWanted(path))
                return;
            IXMLDOMNode* node = AppendXMLChild(m_pDocument, root.Get(), "Import");
            if (!node)
                return;
            XmlElementPtr element;
            node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.GetAddressOf()));
            node->Release();
            SetXMLAttribute(element.Get(), "Action", "Image");
            SetXMLAttribute(element.Get(), "Name", path);
        },
        &list);
    if (!walked)
        return false;
    ::SetFocus(list);
    m_list = root;
    return true;
}

bool CImportFileDlg::HasTypedName() const
{
    HWND dialog = GetFileDialog();
    if (!dialog || ::IsDlgButtonChecked(m_hChild, kSelectAllId) == BST_CHECKED)
        return false;
    char spec[MAX_PATH * 4] = {0};
    if (::SendMessageA(dialog, CDM_GETSPEC, sizeof(spec), reinterpret_cast<LPARAM>(spec)) <= 0)
        return false;
    // The box holds one name, or several in quotes, as the dialog writes
    // the selection into it.
    std::vector<CString> typed;
    const CString text(spec);
    if (text.Find('"') < 0) {
        CString name = text;
        name.Trim();
        if (!name.IsEmpty())
            typed.push_back(name);
    } else {
        for (int open = text.Find('"'); open >= 0;) {
            const int close = text.Find('"', open + 1);
            if (close < 0)
                break;
            if (close > open + 1)
                typed.push_back(text.Mid(open + 1, close - open - 1));
            open = text.Find('"', close + 1);
        }
    }
    if (typed.empty())
        return false;
    // Names the selection put there are the selection's; any other name
    // was typed.
    std::vector<CString> selected;
    ForEachViewFile(true, [&selected](const CString& path) { selected.push_back(path); }, nullptr);
    // Nor is the folder the view shows, which the box keeps after it was
    // opened from there.
    char shown[MAX_PATH * 2] = {0};
    ::SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof(shown), reinterpret_cast<LPARAM>(shown));
    CString folder(shown);
    folder.TrimRight('\\');
    for (const CString& name : typed) {
        const bool fromSelection = std::any_of(selected.begin(), selected.end(), [&name](const CString& path) {
            const int slash = path.ReverseFind('\\');
            return path.CompareNoCase(name) == 0 || path.Mid(slash + 1).CompareNoCase(name) == 0;
        });
        CString full = ::PathIsRelativeA(name) && !folder.IsEmpty() ? folder + "\\" + name : name;
        full.TrimRight('\\');
        if (!fromSelection && (folder.IsEmpty() || full.CompareNoCase(folder) != 0))
            return true;
    }
    return false;
}

void CImportFileDlg::OnInsert()
{
    // A name typed into the "File name" box is what the person chose: the
    // dialog's own Open takes it, as Enter in the box does (a file is
    // answered, a folder opened, a pattern filters the view, a missing
    // name is said).
    if (HasTypedName()) {
        HWND dialog = GetFileDialog();
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
        return;
    }
    if (!BuildListFromView()) {
        AfxMessageBox(LangString("IDS_IMPORTFILE_FAILED"), MB_OK | MB_ICONWARNING);
        return;
    }
    m_bInserted = true;
    HWND dialog = GetFileDialog();
    ::EndDialog(dialog, IDOK);
    if (CWnd* main = AfxGetMainWnd())
        main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CImportFileDlg::OnCancelDialog()
{
    ::SendMessageA(GetFileDialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}
