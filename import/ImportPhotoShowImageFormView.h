// CImportPhotoShowImageFormView: the preview pane of the photo import
// screen. It shows the staged picture that the screen's thumbnail list has
// selected, fitted into a picture box, and its buttons go to the previous
// or next picture, turn the picture a quarter left or right, or delete it
// from the staging area. All of it acts on the staged files only.
#pragma once

#include <functional>

#include "ui/ImageButton.h"
#include "ui/PaneView.h"
#include "ui/PictureBox.h"

class CImportManager;

class CImportPhotoShowImageFormView : public CPaneView {
    DECLARE_DYNCREATE(CImportPhotoShowImageFormView)
public:
    enum {
        kTurnRightId = 1184,
        kTurnLeftId = 1185,
        kNextId = 1186,
        kPreviousId = 1187,
        kDeleteId = 1188,
        kPictureBoxId = 1190,
    };

    // The staging folder the names refer to comes from the manager.
    void SetImportManager(CImportManager* manager);
    CImportManager* GetImportManager() const { return m_pManager; }
    // The screen's thumbnail list, whose selected item is the current
    // picture (an item's key is its staged name), and how one of its items
    // is drawn again after its picture changed (item, thumbnail path).
    void SetThumbnailList(CListCtrl* list, std::function<void(int, const CString&)> redrawItem);
    // Shows <staging folder>\<name> when it is a staged JPEG picture;
    // anything else leaves the box empty.
    void ShowImportedPhoto(const CString& name);
    CPictureBox& GetPictureBox() { return m_picture; }

    // The buttons' work on the selected item. Turning and deleting change
    // the staging area, which a staging run is filling: while one runs
    // they do nothing, and their buttons are disabled.
    // Turns it a quarter to the left or right: the staged file is saved
    // turned and its thumbnail made again. False when it cannot be read
    // or written, or a run is going; the file then stays as it was.
    bool TurnSelected(bool left);
    // Deletes its staged file and thumbnail, takes it out of the staged
    // list and removes the item.
    void DeleteSelected();
    // Enables the turn and delete buttons while pictures are staged and no
    // staging run is going; called when a run starts and ends, and when the
    // list is filled again or loses an item.
    void UpdateEditButtons();
    // Selects and shows the neighbouring item; nothing at either end.
    void MoveSelection(int step);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTurnRight() { TurnSelected(false); }
    afx_msg void OnTurnLeft() { TurnSelected(true); }
    afx_msg void OnNext() { MoveSelection(1); }
    afx_msg void OnPrevious() { MoveSelection(-1); }
    afx_msg void OnDelete() { DeleteSelected(); }
    DECLARE_MESSAGE_MAP()

private:
    // The selected item and its staged name; -1 when none.
    int SelectedItem(CString* name) const;
    bool IsStagingRunning() const;

    CImportManager* m_pManager = nullptr;
    CListCtrl* m_pList = nullptr;
    std::function<void(int, const CString&)> m_redrawItem;
    CPictureBox m_picture;
    CImageButton m_buttons[5];
};
