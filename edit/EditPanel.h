// CEditPanel: what the four photo-editing panels of the main window's page
// bar share: a child dialog made from the panel's own template (its page
// id), one picture button per command, each press turned into one named
// command to the current photo editor, and the panels' light grey
// background. A panel is freed with its window (the bar never deletes its
// pages).
#pragma once

#include <memory>
#include <vector>

#include "framework/Afx.h"
#include "ui/DialogFont.h"
#include "ui/ImageButton.h"

class CAdvanceEditPhotoFormView;

class CEditPanel : public CDialog {
    DECLARE_DYNAMIC(CEditPanel)
public:
    // One button of a panel: its control, the language key of its tooltip,
    // its bitmap file (in images\ad_edit_photo) and what a press does. An
    // edit mode of -1 leaves the editor's mode alone.
    struct ButtonSpec {
        UINT id;
        const char* tipKey;
        const char* bitmap;
        int editMode;
        const char* command;
        const char* argument;
    };

    // The page bar makes a page with the window's Create: the panel makes
    // itself from the template nID as a child of pParentWnd.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    // The bitmap files' folder below the program's "images" folder.
    static const char* BitmapFolder() { return "ad_edit_photo\\"; }
    // The button of a control id, or null.
    CImageButton* GetButton(UINT id);

protected:
    explicit CEditPanel(std::vector<ButtonSpec> buttons) : m_specs(std::move(buttons)) {}

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}
    void PostNcDestroy() override { delete this; }
    // A press of the button spec; the default sends its command.
    virtual void OnButton(const ButtonSpec& spec);
    // Sends one command to the current editor under the wait cursor.
    static void SendToEditor(int editMode, const char* command, const char* argument);

    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    UINT m_nTemplateId = 0;
    CDialogFont m_dialogFont;
    std::vector<ButtonSpec> m_specs;
    std::vector<std::unique_ptr<CImageButton>> m_buttons;

private:
    HBRUSH m_hBackground = nullptr;

public:
    ~CEditPanel() override;
};
