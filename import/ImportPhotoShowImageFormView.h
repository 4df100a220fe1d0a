// CImportPhotoShowImageFormView: the photo import screen, the pane the main
// window's splitter shows while pictures are being imported. It lists the
// pictures staged so far by name, with the import thread's progress above
// the list.
#pragma once

#include "ui/PaneView.h"

class CImportManager;

class CImportPhotoShowImageFormView : public CPaneView {
    DECLARE_DYNCREATE(CImportPhotoShowImageFormView)
public:
    enum { kStagedListId = 1190, kProgressLabelId = 1191 };

    // Shows the manager's staging runs from now on (null to stop); the view
    // becomes the manager's observer and the owner of its messages.
    void SetImportManager(CImportManager* manager);
    CImportManager* GetImportManager() const { return m_pManager; }
    // Fills the list with the staged pictures whose files are still staged.
    void RefreshStagedList();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CImportManager* m_pManager = nullptr;
    HWND m_hList = nullptr;
    HWND m_hProgress = nullptr;
};
