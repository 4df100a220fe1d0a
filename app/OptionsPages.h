// The options sheet's five pages. Each keeps the values it loaded when it
// was first shown (the old values) and, on apply, writes and puts into
// effect only what differs from them. A page never shown has no window and
// is neither validated nor applied.
#pragma once

#include "framework/PropertySheet.h"

class COptionsPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;
    bool HasWindow() const { return m_hWnd != nullptr; }
    // The language key of the first thing wrong on the page, or null.
    virtual const char* Validate() { return nullptr; }
    virtual void Apply() {}

protected:
    // Loads the page's controls from the Config table; the old values.
    virtual void Load() {}
    BOOL OnInitDialog() override;
    bool IsChecked(UINT id) const;
    void SetCheck(UINT id, int value);
    int GetInt(UINT id) const;
    CString GetText(UINT id) const;
    void Enable(UINT id, bool enable);
    // Range and buddy of a spin control.
    void SetupSpin(UINT spinId, UINT buddyId, int low, int high);
    afx_msg void OnModified();
    DECLARE_MESSAGE_MAP()
};

class COptionsNormalPage : public COptionsPage {
public:
    COptionsNormalPage();
    const char* Validate() override;
    void Apply() override;

protected:
    void Load() override;
    afx_msg void OnTrayIcon();
    afx_msg void OnHotKeyBox();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabling();
    int m_nTrayIcon = -1, m_nTrayMin = -1, m_nTrayClose = -1, m_nTaskIcon = -1;
    int m_nEnabled[3] = {-1, -1, -1};
    CString m_strKey[3];
};

class COptionsDesktopPage : public COptionsPage {
public:
    COptionsDesktopPage();
    const char* Validate() override;
    void Apply() override;

protected:
    void Load() override;
    afx_msg void OnUseVL();
    DECLARE_MESSAGE_MAP()

private:
    int m_nPlayTime = -1;
};

class COptionsScreenSaverPage : public COptionsPage {
public:
    COptionsScreenSaverPage();
    const char* Validate() override;
    void Apply() override;

protected:
    void Load() override;
    afx_msg void OnBox();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabling();
    int m_nUseVL = -1, m_nPassword = -1, m_nShowTitle = -1, m_nEffect = -1;
    int m_nIdle = -1, m_nPlay = -1, m_nEffectTime = -1;
};

class COptionsNetworkPage : public COptionsPage {
public:
    COptionsNetworkPage();
    void Apply() override;

protected:
    void Load() override;

private:
    int m_nNewAsWP = -1, m_nNewFullScreen = -1, m_nUseProxy = -1;
    CString m_strProxyServer, m_strProxyPort;
};

class COptionsAdvancedPage : public COptionsPage {
public:
    COptionsAdvancedPage();
    // The data-folder move, then the language.
    void Apply() override;
    // The folder that holds the data folder, as shown and as stored.
    const CString& GetStoredFolder() const { return m_strFolder; }

protected:
    void Load() override;
    afx_msg void OnBrowse();
    afx_msg void OnFolderChange();
    afx_msg void OnLanguage();
    DECLARE_MESSAGE_MAP()

private:
    void MoveDataFolder();
    void UpdateModified();
    CString SelectedLanguage() const;
    CString m_strFolder;
    CString m_strLanguage;
    bool m_bFolderChanged = false;
};

// Moves the library's data folder (whatever its own name) into newParent
// while nothing else uses it: the shared database is closed only for the
// move and opened again at the new place, or at the old one when anything
// fails. Tells the user what went wrong; true when the folder moved.
bool MoveDataFolderTo(const char* newParent);
