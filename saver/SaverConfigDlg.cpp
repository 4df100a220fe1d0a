/*
 * Shows the saver's settings, stores them in the library and hands the system its part. Two tables
 * pair controls with Config keys; OnInitDialog fills the controls from them and OnOK walks the
 * same tables to store, so both directions stay in step. OnOK calls ApplySaverToSystem whether or
 * not storing worked.
 */
#include "saver/SaverConfigDlg.h"

#include <commctrl.h>

#include <cstdlib>

#include "base/DesktopHelpers.h"
#include "base/LangText.h"
#include "resources/VLSaverResource.h"
#include "saver/SaverLibrary.h"
#include "saver/SaverRequests.h"

namespace {
struct CheckSetting {
    int id;
    const char* key;
};
// These settings are stored as "1" or "0".
const CheckSetting kCheckSettings[] = {
    {IDC_SAVER_PASSWORD, "SS_PwdProtect"},
    {IDC_SAVER_SHOWTITLE, "SS_ShowTitle"},
    {IDC_SAVER_EFFECT, "SS_EnableEffect"},
};
struct NumberSetting {
    int edit;
    int spin;
    int maximum;
    const char* key;
};
// In the order OK stores them.
const NumberSetting kNumberSettings[] = {
    {IDC_SAVER_PLAY, IDC_SAVER_PLAYSPIN, CSaverConfigDlg::kMaxSeconds, "SS_PlayTime"},
    {IDC_SAVER_EFFECTTIME, IDC_SAVER_EFFECTSPIN, CSaverConfigDlg::kMaxSeconds, "SS_EffectTime"},
    {IDC_SAVER_IDLE, IDC_SAVER_IDLESPIN, CSaverConfigDlg::kMaxIdleMinutes, "SS_IdleTime"},
};

// The default covers a null library as well as a key the library cannot supply.
CString ConfigValue(CSaverLibrary* library, const char* key)
{
    const char* fallback = CSaverRequests::DefaultValue(key);
    return library ? library->GetConfig(key, fallback) : CString(fallback);
}
}  // namespace

void ApplySaverToSystem(int idleMinutes, bool password, const char* saverPath)
{
    // The system counts in seconds: 10 minutes become 600, and zero or a negative number becomes
    // 0.
    const int seconds = idleMinutes > 0 ? idleMinutes * 60 : 0;
    SetScreenSaverTimeout(seconds, password);
    SetScreenSaver(true, saverPath);
    // Once more: switching the saver on may have reset them.
    SetScreenSaverTimeout(seconds, password);
}

CSaverConfigDlg::CSaverConfigDlg(CSaverLibrary* library, CWnd* parent)
    : CDialog(IDD_SAVER_CONFIG, parent), m_pLibrary(library)
{
}

CString CSaverConfigDlg::ItemText(int id) const
{
    // Holds up to 63 characters and starts out zeroed, so a failed read gives an empty text.
    char text[64] = {0};
    ::GetDlgItemTextA(m_hWnd, id, text, sizeof(text));
    return text;
}

BOOL CSaverConfigDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(this, IDD_SAVER_CONFIG, false);
    for (const NumberSetting& setting : kNumberSettings) {
        // The edit field is named as the buddy explicitly, so the pairing does not hang on the
        // order of controls in the dialog template. The range runs from 0 to the table's maximum.
        HWND spin = ::GetDlgItem(m_hWnd, setting.spin);
        ::SendMessageA(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, setting.edit)), 0);
        ::SendMessageA(spin, UDM_SETRANGE32, 0, setting.maximum);
        ::SetDlgItemTextA(m_hWnd, setting.edit, ConfigValue(m_pLibrary, setting.key));
    }
    // Any nonzero number checks the box; text that is no number reads as 0 and leaves it clear.
    for (const CheckSetting& setting : kCheckSettings)
        ::CheckDlgButton(m_hWnd, setting.id,
                         std::atoi(ConfigValue(m_pLibrary, setting.key)) ? BST_CHECKED : BST_UNCHECKED);
    // Has to follow the loop above, because it reads the effect box just set.
    EnableEffectTime();
    return TRUE;
}

void CSaverConfigDlg::EnableEffectTime()
{
    const BOOL on = ::IsDlgButtonChecked(m_hWnd, IDC_SAVER_EFFECT) == BST_CHECKED;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SAVER_EFFECTTIME), on);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SAVER_EFFECTSPIN), on);
}

BOOL CSaverConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_SAVER_EFFECT && HIWORD(wParam) == BN_CLICKED) {
        EnableEffectTime();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSaverConfigDlg::OnOK()
{
    bool stored = m_pLibrary && m_pLibrary->IsOpen();
    if (stored) {
        // SetConfig stands to the left of the && so that it runs for each setting even after one
        // has failed. The other way round, the first failure would skip the rest.
        for (const CheckSetting& setting : kCheckSettings)
            stored = m_pLibrary->SetConfig(setting.key,
                                           ::IsDlgButtonChecked(m_hWnd, setting.id) == BST_CHECKED ? "1" : "0") &&
                     stored;
        for (const NumberSetting& setting : kNumberSettings)
            stored = m_pLibrary->SetConfig(setting.key, ItemText(setting.edit)) && stored;
    }
    // A null module names the running program's own file, so the saver installs itself.
    char saver[MAX_PATH] = {0};
    ::GetModuleFileNameA(nullptr, saver, sizeof(saver));
    // Taken from the controls and not from the library, so the system gets the user's choice even
    // if storing failed.
    ApplySaverToSystem(std::atoi(ItemText(IDC_SAVER_IDLE)),
                       ::IsDlgButtonChecked(m_hWnd, IDC_SAVER_PASSWORD) == BST_CHECKED, saver);
    if (!stored) {
        CString reason = m_pLibrary ? m_pLibrary->GetError() : CString();
        // A library that was not opened because its file is missing has no error text, so the
        // message names the file instead.
        if (reason.IsEmpty())
            reason = m_pLibrary ? static_cast<const char*>(m_pLibrary->GetFileName()) : "";
        CString text;
        text.Format(LangString("IDS_SAVER_NOTSTORED"), static_cast<const char*>(reason));
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }
    // The dialog closes even when the settings were not stored.
    CDialog::OnOK();
}
