// CDialogFont: lays a dialog out again in its own template font made for
// the screen's real resolution, so that dialogs and form views keep their
// designed proportions whatever the system's font scaling is. The dialog
// keeps one as a member and calls Apply from its initialisation; the
// destructor puts the dialog's previous font back.
#pragma once

#include <windows.h>

#include <vector>

class CWnd;

class CDialogFont {
public:
    CDialogFont() = default;
    ~CDialogFont() { Restore(); }
    CDialogFont(const CDialogFont&) = delete;
    CDialogFont& operator=(const CDialogFont&) = delete;

    // Creates the font of template nTemplateID of hInstance at the given
    // resolution (96.0 for the program's dialogs), sets it on the dialog and
    // on each child whose id the template names, and moves them to the
    // template's rectangles measured in that font. A previous application
    // is restored first. False when the template cannot be read.
    bool Apply(HINSTANCE hInstance, CWnd* pDialog, UINT nTemplateID, double resolution);
    bool Apply(HINSTANCE hInstance, HWND hDialog, UINT nTemplateID, double resolution);
    // Puts the previous font back on the dialog and its template's
    // controls and deletes the created font.
    void Restore();

    HFONT GetFont() const { return m_hFont; }

    // The font height for a template point size at a resolution: a size
    // outside 0..0x7FFF stands for its negation's low 16 bits.
    static int FontHeight(int pointSize, double resolution);

private:
    UINT m_nTemplateID = 0;
    HINSTANCE m_hInstance = nullptr;
    HWND m_hDialog = nullptr;
    HFONT m_hFont = nullptr;
    HFONT m_hOldFont = nullptr;
    // The controls that took the font, so that Restore reaches the same ones.
    std::vector<HWND> m_controls;
};
