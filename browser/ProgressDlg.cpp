/*
 * Builds a dialog template in memory, makes a modeless window from it and keeps its labels and
 * button arranged as the window is resized. Create starts hidden and runs OnInitDialog on the way,
 * which binds the controls, fades the window and hides the lines its layout does not use. The
 * creator then sets m_bLayoutReady and sizes the window; from there OnSize places whatever is
 * visible. A press of Stop only calls the installed handler and leaves the window open.
 */
#include "browser/ProgressDlg.h"

#include <cstring>
#include <vector>

#include "base/LangText.h"
#include "ui/PictureButton.h"

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
    ON_WM_CTLCOLOR()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_BN_CLICKED(CProgressDlg::IDC_STOP, &CProgressDlg::OnStop)
END_MESSAGE_MAP()

namespace {
const COLORREF kBackground = RGB(0xF7, 0xF7, 0xF7);

// The window's template, built in memory: a pop-up without caption with
// the four labels and the Stop button.
class CDialogTemplate {
public:
    // Must come before the first Item, and items must equal the number of Item calls that follow,
    // since the system reads that many. The font size and face at the end are read only because
    // the style has DS_SETFONT.
    void Begin(DWORD style, short cx, short cy, int items)
    {
        Align(4);
        DLGTEMPLATE head = {};
        head.style = style;
        head.cdit = static_cast<WORD>(items);
        head.cx = cx;
        head.cy = cy;
        Put(&head, sizeof(head));
        Word(0);  // no menu
        Word(0);  // default class
        Word(0);  // no title
        Word(8);  // font size, then face
        Text("MS Shell Dlg");
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom)
    {
        // Windows expects each item on a 4-byte boundary. The header with its font takes 52 bytes
        // and an item 26, so the first ends at 78 and two zero bytes move the second to 80.
        Align(4);
        DLGITEMTEMPLATE item = {};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.id = id;
        Put(&item, sizeof(item));
        // 0xFFFF tells the system that a class atom follows instead of a class name.
        Word(0xFFFF);
        Word(classAtom);
        Word(0);  // no text
        Word(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_bytes.data()); }

private:
    void Put(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }
    void Word(WORD w) { Put(&w, sizeof(w)); }
    void Text(const char* s)
    {
        // The template holds 16-bit text. Going through unsigned char stops sign extension: 0xE9
        // becomes 0x00E9, not 0xFFE9.
        for (; *s; ++s)
            Word(static_cast<WORD>(static_cast<unsigned char>(*s)));
        Word(0);
    }
    void Align(size_t n)
    {
        while (m_bytes.size() % n)
            m_bytes.push_back(0);
    }
    std::vector<unsigned char> m_bytes;
};
}  // namespace

CProgressDlg::CProgressDlg(BOOL uploadLayout, BOOL showStop, CWnd* pParent)
    : m_bUploadLayout(uploadLayout), m_bShowStop(showStop)
{
    m_pParentWnd = pParent;
}

CProgressDlg::~CProgressDlg()
{
    // The window goes first, as it may ask for the background brush for as long as it exists.
    if (m_hWnd)
        DestroyWindow();
    if (m_background)
        ::DeleteObject(m_background);
}

BOOL CProgressDlg::Create(CWnd* pParentWnd)
{
    if (m_hWnd)
        return FALSE;
    m_pParentWnd = pParentWnd;
    CDialogTemplate dialog;
    dialog.Begin(WS_POPUP | DS_SETFONT | DS_MODALFRAME, 260, 102, 5);
    const WORD kStatic = 0x0082, kButton = 0x0080;
    dialog.Item(SS_LEFT, 3, 9, 253, 11, IDC_TITLE, kStatic);
    dialog.Item(SS_LEFT, 6, 29, 245, 8, IDC_DETAIL1, kStatic);
    dialog.Item(SS_LEFT, 6, 44, 246, 8, IDC_DETAIL2, kStatic);
    dialog.Item(SS_LEFT, 4, 59, 248, 8, IDC_STATUS, kStatic);
    dialog.Item(BS_PUSHBUTTON | WS_TABSTOP, 114, 82, 28, 14, IDC_STOP, kButton);
    // The hook ties the new window to this object while it is being created, so that WM_INITDIALOG
    // already reaches OnInitDialog. The comparison at the end confirms that the tie was made.
    AfxHookWindowCreate(this);
    HWND window = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), dialog.Get(),
                                               pParentWnd ? pParentWnd->m_hWnd : nullptr, &AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    return window && window == m_hWnd;
}

BOOL CProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_title.SubclassWindow(::GetDlgItem(m_hWnd, IDC_TITLE));
    m_detail1.SubclassWindow(::GetDlgItem(m_hWnd, IDC_DETAIL1));
    m_detail2.SubclassWindow(::GetDlgItem(m_hWnd, IDC_DETAIL2));
    m_status.SubclassWindow(::GetDlgItem(m_hWnd, IDC_STATUS));
    m_stop.SubclassWindow(::GetDlgItem(m_hWnd, IDC_STOP));
    // The picture at its own size: the arrangement below the labels makes
    // room for all of it.
    SetupPictureButton(m_stop, LangString("IMPORT_PHOTO_STOP"), CString(), RGB(0xE7, 0xE7, 0xE7));
    m_stop.ShowWindow(m_bShowStop ? SW_SHOW : SW_HIDE);
    CLabelCtrl* labels[] = {&m_title, &m_detail1, &m_detail2, &m_status};
    for (CLabelCtrl* label : labels)
        label->SetWindowText("");
    // The template sets no extended style, so the exclusive-or below turns the layered bit on. It
    // has to be on before the alpha is set.
    ModifyStyleEx(0, 0);
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongA(m_hWnd, GWL_EXSTYLE) ^ WS_EX_LAYERED);
    // Looked up at run time: without the function the window simply stays opaque. An alpha of 200
    // out of 255 is about 78 percent.
    if (HMODULE user = ::LoadLibraryA("user32.dll")) {
        typedef BOOL(WINAPI * SetLayered)(HWND, COLORREF, BYTE, DWORD);
        if (auto set = reinterpret_cast<SetLayered>(reinterpret_cast<void*>(::GetProcAddress(user, "SetLayeredWindowAttributes"))))
            set(m_hWnd, 0, 200, LWA_ALPHA);
        ::FreeLibrary(user);
    }
    for (CLabelCtrl* label : labels) {
        label->SetTransparent(TRUE);
        label->SetTextFont("Arial", label == &m_title ? 15 : 14, 700);
    }
    m_detail1.ShowWindow(m_bUploadLayout ? SW_HIDE : SW_SHOW);
    m_detail2.ShowWindow(m_bUploadLayout ? SW_HIDE : SW_SHOW);
    m_title.SetText(LangString(m_bUploadLayout ? "PROGRESS_UPLOAD_TITLE" : "PROGRESS_DOWNLOAD_TITLE"));
    return TRUE;
}

BOOL CProgressDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

HBRUSH CProgressDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_DLG) {
        // Made at the first request and kept, because the system paints with the brush after this
        // returns.
        if (!m_background)
            m_background = ::CreateSolidBrush(kBackground);
        return m_background;
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CProgressDlg::OnSize(UINT nType, int cx, int cy)
{
    Default();
    // Size messages also arrive during creation, before the labels are bound.
    if (!m_bLayoutReady || !m_title.GetSafeHwnd())
        return;
    CRect client, title, stop;
    GetClientRect(&client);
    m_title.GetWindowRect(&title);
    m_stop.GetWindowRect(&stop);
    const int h = title.Height();
    const int w = title.Width();
    // IsWindowVisible is false for a control while the dialog itself is hidden, so the arrangement
    // counts on the window being shown when its size changes.
    const bool stopShown = m_stop.IsWindowVisible() != FALSE;
    const int rows = 1 + (stopShown ? 1 : 0) + (m_detail1.IsWindowVisible() ? 1 : 0) +
                     (m_detail2.IsWindowVisible() ? 1 : 0);
    const int y0 = client.top + (client.Height() - stop.Height() + (5 - h) * rows) / 2;
    const int x = client.left + (client.Width() - w) / 2;
    m_title.MoveWindow(x, y0, w, h);
    // Each visible row lies h + 5 below the one before, and a hidden line leaves no gap. With y0 =
    // 20 and h = 16 the details go to 41 and 62 and the status to 83; without details the status
    // goes to 41.
    int y = y0;
    for (CLabelCtrl* label : {&m_detail1, &m_detail2}) {
        if (!label->IsWindowVisible())
            continue;
        y += h + 5;
        label->MoveWindow(x, y, w, h);
    }
    y += h + 5;
    m_status.MoveWindow(x, y, w, h);
    if (stopShown)
        m_stop.MoveWindow(x, y + h + 5, stop.Width(), stop.Height());
}

void CProgressDlg::OnStop()
{
    if (m_onStop)
        m_onStop();
}
