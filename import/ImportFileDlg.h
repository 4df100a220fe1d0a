// CImportFileDlg: the system's explorer-style open dialog with our child
// template below it: an Insert button and a Cancel button in place of the
// dialog's own, and a "select all" box. Insert takes the pictures (or
// clips) of the shown folder itself, every one or only the selected ones,
// so a whole folder is one click; a name typed into the "File name" box
// goes to the dialog's own Open, which answers the names typed or
// selected, and the caller turns them into a list.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <vector>

#include "base/XmlHelpers.h"
#include "framework/Afx.h"

struct IShellView;

class CImportFileDlg {
public:
    // Ids of the child template's controls ("IMPORTFILEDLG_TEMPLATE").
    enum { kInsertId = 1201, kCancelId = 1202, kSelectAllId = 1203 };

    // filter: the open dialog's filter, pairs of zero-ended texts ended by
    // one more zero. video: Insert takes .avi and .mpg instead of .jpg and
    // .jpeg. document: where the "ImportRoot" list is made (must outlive
    // the dialog).
    CImportFileDlg(const char* filter, bool video, IXMLDOMDocument* document, CWnd* pParent = nullptr);
    ~CImportFileDlg() = default;
    CImportFileDlg(const CImportFileDlg&) = delete;
    CImportFileDlg& operator=(const CImportFileDlg&) = delete;

    // Runs the dialog. IDOK when Insert built the list or Open answered
    // names; IDCANCEL otherwise. A selection too long for the dialog's
    // buffer is said to the user and ends as IDCANCEL.
    INT_PTR DoModal();

    // After IDOK: the list Insert built (null when Open ended the dialog),
    // and the paths Open answered (empty after Insert).
    XmlElementPtr GetImportList() const { return m_list; }
    const std::vector<CString>& GetPathNames() const { return m_paths; }

    // While it runs (null otherwise): our child below the system's dialog,
    // and the system's dialog.
    HWND GetChild() const { return m_hChild; }
    HWND GetFileDialog() const { return m_hChild ? ::GetParent(m_hChild) : nullptr; }
    // The running dialog, for tests that drive it.
    static CImportFileDlg* GetRunning() { return s_running; }

private:
    // The system's dialog serves our child through this hook (a child it
    // made is not ours to subclass).
    static UINT_PTR CALLBACK HookProc(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND child);
    void OnInitDone();
    void OnSize();
    void OnInsert();
    void OnCancelDialog();
    // Whether Insert takes path: its extension fits the kind.
    bool IsWanted(const CString& path) const;
    // Builds the list from the shell view's items; false when the view
    // cannot be reached.
    bool BuildListFromView();
    // Calls visit with the full path of each file (no folder) the shell
    // view shows, or of each selected one; listWindow (may be null)
    // receives the view's list. False when the view cannot be reached.
    bool ForEachViewFile(bool selectedOnly, const std::function<void(const CString& path)>& visit,
                         HWND* listWindow) const;
    // Whether the "File name" box holds a name the person typed rather
    // than the names the view's selection put there (select all takes the
    // whole folder whatever the box holds).
    bool HasTypedName() const;
    IShellView* ActiveShellView() const;

    std::vector<char> m_filterBuffer;
    bool m_bVideo = false;
    IXMLDOMDocument* m_pDocument = nullptr;
    CWnd* m_pParent = nullptr;
    HWND m_hChild = nullptr;
    XmlElementPtr m_list;
    std::vector<CString> m_paths;
    bool m_bInserted = false;
    static CImportFileDlg* s_running;
};

// The paths an open dialog with multiple selection answered: a folder
// followed by names, or one full path, each ended by a zero.
std::vector<CString> SplitOpenFileSelection(const char* buffer);
