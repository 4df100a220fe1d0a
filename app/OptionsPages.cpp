// The options sheet's pages: loading, validation and apply.
#include "app/OptionsPages.h"

#include <shlobj.h>

#include <cstdlib>

#include "app/MainFrame.h"
#include "app/VellumarApp.h"
#include "base/DesktopHelpers.h"
#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "library/AlbumDB.h"
#include "framework/WaitCursor.h"

namespace {

// The hot keys in the order they are applied; kHotKeyNames is what the main
// frame knows them by.
struct HotKeyRow {
    // Passed to the main frame's RegisterHotKey and UnregisterHotKey; Apply also compares it with
    // "WP" to find the wallpaper row.
    const char* name;
    UINT box;
    UINT edit;
    const char* enabledKey;
    const char* letterKey;
};
// A row's index is also its index in m_nEnabled, m_strKey and the keys array of Validate. Those
// arrays and the loops over them are fixed at three, so a new row means changing them as well.
const HotKeyRow kHotKeyRows[] = {
    {"Daily", IDC_OPT_DAILY, IDC_OPT_DAILYKEY, "GR_Daily", "GR_DailyKey"},
    {"SS", IDC_OPT_SS, IDC_OPT_SSKEY, "GR_SS", "GR_SSKey"},
    {"WP", IDC_OPT_WP, IDC_OPT_WPKEY, "GR_WP", "GR_WPKey"},
};

// Goes through the global pointer on each call, so it reads from the library that is open now,
// even after a move of the data folder has replaced the object.
int ConfigInt(const char* key)
{
    return g_pAlbumDB->GetConfigInt(key, -1);
}

// The data folder's parent: what the advanced page shows and changes.
CString ParentFolder(const CString& folder)
{
    // "C:\Photos\Data" gives "C:\Photos" and "C:\Data" gives "C:", without a trailing backslash. A
    // path with no backslash, or with one only at the very start, comes back unchanged.
    const int slash = folder.ReverseFind('\\');
    return slash > 0 ? folder.Left(slash) : folder;
}

// The counterpart of ParentFolder: "C:\Photos\Data" gives "Data". MoveDataFolderTo joins it to the
// new parent, which is how the data folder keeps its own name.
CString LeafName(const CString& folder)
{
    const int slash = folder.ReverseFind('\\');
    return slash >= 0 ? folder.Mid(slash + 1) : folder;
}

void ShowLangMessage(const char* key, const char* argument = nullptr, const char* argument2 = nullptr)
{
    CString text = theApp.GetLangString(key);
    // Only a call with an argument treats the text as a format string; without one, a percent sign
    // in the text is shown as it stands. A missing second argument becomes an empty string, so a
    // text with two string places still formats.
    if (argument) {
        CString formatted;
        formatted.Format(text, argument, argument2 ? argument2 : "");
        text = formatted;
    }
    AfxMessageBox(text, MB_OK);
}

// True while some work uses the library's files from another thread.
bool LibraryIsBusy()
{
    // Without a main frame there is none of the work asked about below, so the library counts as
    // idle.
    if (!g_pMainFrame)
        return false;
    // Closing the library empties the import's staging area, where camera
    // stills, scans and clips may exist nowhere else.
    return g_pMainFrame->m_bSynchRunning || g_pMainFrame->GetWallpaperWorker().IsRunning() ||
           g_pMainFrame->IsImportRunning() || g_pMainFrame->StagesOnlyCopies();
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    // The starting folder can be selected only once the dialog exists, which this message
    // announces. TRUE says that data is a path string and not an item list; OnBrowse supplies it
    // through lParam.
    if (message == BFFM_INITIALIZED)
        ::SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

}  // namespace

bool MoveDataFolderTo(const char* newParentText)
{
    CString newParent(newParentText);
    // Trailing backslashes go first so that the comparison below matches what ParentFolder
    // returns: with the data in "C:\Data", an entry of "C:\" becomes "C:" and counts as no change.
    // That case, like an empty entry, returns false without a message.
    newParent.TrimRight('\\');
    const CString oldData = g_pAlbumDB->GetDataFolder();
    if (newParent.IsEmpty() || ParentFolder(oldData).CompareNoCase(newParent) == 0)
        return false;
    // Everything that could refuse the move is checked while the library
    // is still open, so a refusal leaves it exactly as it was.
    if (LibraryIsBusy()) {
        ShowLangMessage("IDS_DATAFOLDER_BUSY");
        return false;
    }
    const CString target = newParent + "\\" + LeafName(oldData);
    // An existing target is refused, so the move never mixes the library with files that are
    // already there.
    if (PathExistsOrCreate(target, false) == 1) {
        ShowLangMessage("IDS_DATAFOLDER_EXISTS", target);
        return false;
    }
    // The free space of the volume the new folder will be on: the folder
    // itself may not exist yet, so its nearest existing parent is asked.
    CString probe = newParent;
    // Cuts one component at a time. If neither "D:\A\B" nor "D:\A" exists, the probe goes from
    // "D:\A\B" to "D:\A" to "D:" and stops there, because no backslash is left. The backslash
    // added below turns that into the root "D:\".
    while (!IsExistingFolder(probe) && probe.ReverseFind('\\') > 0)
        probe = probe.Left(probe.ReverseFind('\\'));
    if (GetFolderSize(oldData) > GetFreeDiskSpace(probe + "\\")) {
        ShowLangMessage("IDS_DISKSPACE_NOTENOUGH");
        return false;
    }
    // The new parent must exist before the move. It is created only after the other checks have
    // passed, so a refusal by any of them leaves no new folders behind.
    if (!CreateDirectoryRecursive(newParent)) {
        ShowLangMessage("IDS_MOVEFILE_ERROR", newParent);
        return false;
    }

    // moved tells whether the folder ended up at the new place. reopened tells whether the first
    // attempt to open the library worked, and it stays false even when the fallback then opens it
    // at the old place; the choice of message at the end depends on that.
    bool moved = false;
    bool reopened = true;
    {
        // The block limits the wait cursor to the closing, moving and reopening, so it is gone
        // before a message box appears.
        CWaitCursor wait;
        // The database file cannot move while it is open; nobody may reach
        // the closed object meanwhile.
        if (g_pMainFrame)
            g_pMainFrame->OnLibraryClosing();
        delete g_pAlbumDB;
        // Code that tests the pointer, such as NextWallpaper in the main frame, sees that there is
        // no library while the files are on their way.
        g_pAlbumDB = nullptr;
        // The database path is switched only after a successful move. The constructor below
        // therefore opens the library at the target, or at the old place if the files did not
        // move.
        moved = ShellMoveFile(oldData, target, true);
        if (moved)
            SetDataBasePath(target);
        try {
            g_pAlbumDB = new CAlbumDB;
        } catch (...) {
            reopened = false;
        }
        if (!reopened && moved) {
            // The new place does not hold a usable library: the folder goes
            // back and the library opens where it was.
            moved = false;
            // The order matters: the files go back first, then the path is set back, and only then
            // is the library opened, since a new CAlbumDB goes by the path set at that moment.
            ShellMoveFile(target, oldData, true);
            SetDataBasePath(oldData);
            g_pAlbumDB = new CAlbumDB;
        }
    }
    // Pairs with OnLibraryClosing and runs whether or not the move worked. It comes before the
    // messages below because a message box runs its own message loop, in which timers and commands
    // reach the main frame again.
    if (g_pMainFrame)
        g_pMainFrame->OnLibraryReopened();
    // There are three outcomes. If the folder moved but the library would not open there, the
    // first message names both places. If the move itself failed and the library opened again
    // where it was, the second one appears. After a full success nothing is shown.
    if (!reopened)
        ShowLangMessage("IDS_DATAFOLDER_REOPEN", target, oldData);
    else if (!moved)
        ShowLangMessage("IDS_MOVEFILE_ERROR", newParent);
    return moved;
}

BEGIN_MESSAGE_MAP(COptionsPage, CPropertyPage)
END_MESSAGE_MAP()

BOOL COptionsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The template was given as a resource number, which the property page structure carries in
    // its pointer field; the cast takes the number back out for the translation.
    theApp.TranslateDialog(this, static_cast<int>(reinterpret_cast<UINT_PTR>(m_psp.pszTemplate)), false);
    Load();
    // Must follow Load: filling the edit fields sends change notifications, and the desktop page's
    // Load calls OnUseVL, all of which mark the page as modified although the user has touched
    // nothing.
    SetModified(FALSE);
    return TRUE;
}

bool COptionsPage::IsChecked(UINT id) const
{
    return IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
}

void COptionsPage::SetCheck(UINT id, int value)
{
    // Only 1 checks the box; 0, -1 and other numbers clear it.
    CheckDlgButton(static_cast<int>(id), value == 1 ? BST_CHECKED : BST_UNCHECKED);
}

int COptionsPage::GetInt(UINT id) const
{
    // An empty field or one without a leading number gives 0, which is why the Validate methods
    // can catch both with a test for less than 1.
    return std::atoi(GetText(id));
}

CString COptionsPage::GetText(UINT id) const
{
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    return text;
}

void COptionsPage::Enable(UINT id, bool enable)
{
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->EnableWindow(enable ? TRUE : FALSE);
}

// The range limits what the arrows can reach, not what is typed into the buddy field, so the pages
// test the typed number again in Validate.
void COptionsPage::SetupSpin(UINT spinId, UINT buddyId, int low, int high)
{
    CWnd* buddy = GetDlgItem(static_cast<int>(buddyId));
    SendDlgItemMessage(static_cast<int>(spinId), UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->GetSafeHwnd()));
    SendDlgItemMessage(static_cast<int>(spinId), UDM_SETRANGE32, static_cast<WPARAM>(low),
                       static_cast<LPARAM>(high));
}

void COptionsPage::OnModified()
{
    SetModified(TRUE);
}

// Normal page.

BEGIN_MESSAGE_MAP(COptionsNormalPage, COptionsPage)
    ON_BN_CLICKED(IDC_OPT_TRAYICON, &COptionsNormalPage::OnTrayIcon)
    ON_BN_CLICKED(IDC_OPT_TRAYMIN, &COptionsNormalPage::OnModified)
    ON_BN_CLICKED(IDC_OPT_TRAYCLOSE, &COptionsNormalPage::OnModified)
    ON_BN_CLICKED(IDC_OPT_TASKICON, &COptionsNormalPage::OnModified)
    ON_BN_CLICKED(IDC_OPT_DAILY, &COptionsNormalPage::OnHotKeyBox)
    ON_BN_CLICKED(IDC_OPT_WP, &COptionsNormalPage::OnHotKeyBox)
    ON_BN_CLICKED(IDC_OPT_SS, &COptionsNormalPage::OnHotKeyBox)
    ON_EN_CHANGE(IDC_OPT_DAILYKEY, &COptionsNormalPage::OnModified)
    ON_EN_CHANGE(IDC_OPT_WPKEY, &COptionsNormalPage::OnModified)
    ON_EN_CHANGE(IDC_OPT_SSKEY, &COptionsNormalPage::OnModified)
END_MESSAGE_MAP()

COptionsNormalPage::COptionsNormalPage() : COptionsPage(IDD_OPTIONS_NORMAL) {}

void COptionsNormalPage::Load()
{
    m_nTrayIcon = ConfigInt("GR_TrayIcon");
    m_nTrayMin = ConfigInt("GR_TrayIconMin");
    m_nTrayClose = ConfigInt("GR_TrayIconClose");
    m_nTaskIcon = ConfigInt("GR_TaskIcon");
    SetCheck(IDC_OPT_TRAYICON, m_nTrayIcon);
    SetCheck(IDC_OPT_TRAYMIN, m_nTrayMin);
    SetCheck(IDC_OPT_TRAYCLOSE, m_nTrayClose);
    SetCheck(IDC_OPT_TASKICON, m_nTaskIcon);
    for (int i = 0; i < 3; ++i) {
        const HotKeyRow& row = kHotKeyRows[i];
        m_nEnabled[i] = ConfigInt(row.enabledKey);
        m_strKey[i] = g_pAlbumDB->GetConfigString(row.letterKey);
        SetCheck(row.box, m_nEnabled[i]);
        // The limit holds for typing only. A longer stored string would still be shown by the next
        // line, and Validate would then reject it by its length.
        SendDlgItemMessage(static_cast<int>(row.edit), EM_LIMITTEXT, 1);
        SetDlgItemText(static_cast<int>(row.edit), m_strKey[i]);
    }
    UpdateEnabling();
}

void COptionsNormalPage::UpdateEnabling()
{
    // The three other tray boxes depend on the tray icon and each letter field on its own box. The
    // state is read from the controls, not from the loaded values, so Load must set the boxes
    // before it calls this.
    const bool tray = IsChecked(IDC_OPT_TRAYICON);
    for (UINT id : {IDC_OPT_TRAYMIN, IDC_OPT_TRAYCLOSE, IDC_OPT_TASKICON})
        Enable(id, tray);
    for (const HotKeyRow& row : kHotKeyRows)
        Enable(row.edit, IsChecked(row.box));
}

void COptionsNormalPage::OnTrayIcon()
{
    UpdateEnabling();
    SetModified(TRUE);
}

void COptionsNormalPage::OnHotKeyBox()
{
    UpdateEnabling();
    SetModified(TRUE);
}

// All three letters are checked, also those whose box is off. The first loop finishes for every
// field before the second starts, so reading the first character below never meets an empty
// string.
const char* COptionsNormalPage::Validate()
{
    CString keys[3];
    for (int i = 0; i < 3; ++i) {
        keys[i] = GetText(kHotKeyRows[i].edit);
        keys[i].Trim();
        if (keys[i].IsEmpty())
            return "IDS_VALIDATE_CANNOTEMPTY";
    }
    // Only a letter or a digit names a key of its own; anything else would
    // register some other key, or none.
    for (const CString& key : keys) {
        const char c = key[0];
        if (key.GetLength() != 1 || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return "IDS_VALIDATE_HOTKEYCHAR";
    }
    if (keys[0] == keys[1] || keys[0] == keys[2] || keys[1] == keys[2])
        return "IDS_VALIDATE_HOTKEY";
    return nullptr;
}

void COptionsNormalPage::Apply()
{
    g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_TRAYICON), "GR_TrayIcon", m_nTrayIcon);
    g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_TRAYMIN), "GR_TrayIconMin", m_nTrayMin);
    g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_TRAYCLOSE), "GR_TrayIconClose", m_nTrayClose);
    g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_TASKICON), "GR_TaskIcon", m_nTaskIcon);
    if (IsChecked(IDC_OPT_TRAYICON)) {
        theApp.m_bTrayIcon = true;
        theApp.AddTrayIcon(IDI_TRAYICON);
    } else {
        theApp.m_bTrayIcon = false;
        theApp.RemoveTrayIcon();
        // The icon was the only way back to a window hidden in the tray.
        if (theApp.m_bHiddenInTray && theApp.m_pMainWnd)
            theApp.m_pMainWnd->SendMessage(WM_COMMAND, ID_TRAY_OPEN);
    }
    for (int i = 0; i < 3; ++i) {
        const HotKeyRow& row = kHotKeyRows[i];
        const int enabled = IsChecked(row.box) ? 1 : 0;
        CString key = GetText(row.edit);
        key.Trim();
        // Case does not count as a change: with "d" loaded, "D" typed and the box untouched, the
        // row is skipped and its hot key stays registered. A loaded -1 equals neither 0 nor 1, so
        // such a row counts as changed.
        if (enabled == m_nEnabled[i] && key.CompareNoCase(m_strKey[i]) == 0)
            continue;
        g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(static_cast<int>(row.box)), row.enabledKey, m_nEnabled[i]);
        g_pAlbumDB->SaveEditTextConfig(GetDlgItem(static_cast<int>(row.edit)), row.letterKey, m_strKey[i]);
        if (!g_pMainFrame)
            continue;
        // The old registration is dropped first in every case. This covers a new letter as well as
        // a box that was switched off, where nothing is registered afterwards.
        g_pMainFrame->UnregisterHotKey(row.name);
        if (enabled)
            g_pMainFrame->RegisterHotKey(row.name, key);
        // Unregistering the wallpaper key stops the rotation's timer with
        // it; the rotation itself was not switched off.
        if (lstrcmpA(row.name, "WP") == 0)
            g_pMainFrame->StartWallpaperTimer();
    }
}

// Desktop page.

BEGIN_MESSAGE_MAP(COptionsDesktopPage, COptionsPage)
    ON_BN_CLICKED(IDC_OPT_WPUSEVL, &COptionsDesktopPage::OnUseVL)
    ON_BN_CLICKED(IDC_OPT_WPSHOWTITLE, &COptionsDesktopPage::OnModified)
    ON_EN_CHANGE(IDC_OPT_WPPLAY, &COptionsDesktopPage::OnModified)
END_MESSAGE_MAP()

COptionsDesktopPage::COptionsDesktopPage() : COptionsPage(IDD_OPTIONS_DESKTOP) {}

void COptionsDesktopPage::Load()
{
    SetupSpin(IDC_OPT_WPPLAYSPIN, IDC_OPT_WPPLAY, 1, 1000);
    SetCheck(IDC_OPT_WPUSEVL, ConfigInt("WP_UseVL"));
    SetCheck(IDC_OPT_WPSHOWTITLE, ConfigInt("WP_ShowTitle"));
    m_nPlayTime = ConfigInt("WP_PlayTime");
    CAlbumDB::SetEditInt(GetDlgItem(IDC_OPT_WPPLAY), m_nPlayTime);
    // Called directly to bring the enabling in line with the box just set. It also marks the page
    // as modified, which OnInitDialog takes back after Load.
    OnUseVL();
}

void COptionsDesktopPage::OnUseVL()
{
    const bool on = IsChecked(IDC_OPT_WPUSEVL);
    for (UINT id : {IDC_OPT_WPSHOWTITLE, IDC_OPT_WPPLAY, IDC_OPT_WPPLAYSPIN})
        Enable(id, on);
    SetModified(TRUE);
}

const char* COptionsDesktopPage::Validate()
{
    return GetInt(IDC_OPT_WPPLAY) < 1 ? "IDS_VALIDATE_ZERO4" : nullptr;
}

void COptionsDesktopPage::Apply()
{
    const bool rotation = IsChecked(IDC_OPT_WPUSEVL);
    g_pAlbumDB->SetConfigInt("WP_UseVL", rotation ? 1 : 0);
    g_pAlbumDB->SetConfigInt("WP_ShowTitle", IsChecked(IDC_OPT_WPSHOWTITLE) ? 1 : 0);
    // The settings must be saved before the timer is restarted, because StartWallpaperTimer takes
    // no arguments and reads WP_UseVL and WP_PlayTime from the Config table; a play time of 5
    // becomes a timer of 300000 milliseconds. The rotation box is compared with the frame's
    // running state, not with a loaded value. If nothing differs the timer is left alone, as a
    // restart would begin the current interval anew.
    const bool playChanged = g_pAlbumDB->SaveEditIntConfig(GetDlgItem(IDC_OPT_WPPLAY), "WP_PlayTime", m_nPlayTime);
    if (g_pMainFrame && (rotation != g_pMainFrame->IsWallpaperRotation() || playChanged))
        g_pMainFrame->StartWallpaperTimer();
}

// Screen saver page.

BEGIN_MESSAGE_MAP(COptionsScreenSaverPage, COptionsPage)
    ON_BN_CLICKED(IDC_OPT_SSUSEVL, &COptionsScreenSaverPage::OnBox)
    ON_BN_CLICKED(IDC_OPT_SSEFFECT, &COptionsScreenSaverPage::OnBox)
    ON_BN_CLICKED(IDC_OPT_SSPASSWORD, &COptionsScreenSaverPage::OnModified)
    ON_BN_CLICKED(IDC_OPT_SSSHOWTITLE, &COptionsScreenSaverPage::OnModified)
    ON_EN_CHANGE(IDC_OPT_SSIDLE, &COptionsScreenSaverPage::OnModified)
    ON_EN_CHANGE(IDC_OPT_SSPLAY, &COptionsScreenSaverPage::OnModified)
    ON_EN_CHANGE(IDC_OPT_SSEFFECTTIME, &COptionsScreenSaverPage::OnModified)
END_MESSAGE_MAP()

COptionsScreenSaverPage::COptionsScreenSaverPage() : COptionsPage(IDD_OPTIONS_SCREENSAVER) {}

void COptionsScreenSaverPage::Load()
{
    SetupSpin(IDC_OPT_SSIDLESPIN, IDC_OPT_SSIDLE, 1, 1000);
    SetupSpin(IDC_OPT_SSPLAYSPIN, IDC_OPT_SSPLAY, 1, 300);
    SetupSpin(IDC_OPT_SSEFFECTSPIN, IDC_OPT_SSEFFECTTIME, 1, 300);
    m_nUseVL = ConfigInt("SS_UseVL");
    m_nPassword = ConfigInt("SS_PwdProtect");
    m_nShowTitle = ConfigInt("SS_ShowTitle");
    m_nEffect = ConfigInt("SS_EnableEffect");
    m_nIdle = ConfigInt("SS_IdleTime");
    m_nPlay = ConfigInt("SS_PlayTime");
    m_nEffectTime = ConfigInt("SS_EffectTime");
    SetCheck(IDC_OPT_SSUSEVL, m_nUseVL);
    SetCheck(IDC_OPT_SSPASSWORD, m_nPassword);
    SetCheck(IDC_OPT_SSSHOWTITLE, m_nShowTitle);
    SetCheck(IDC_OPT_SSEFFECT, m_nEffect);
    CAlbumDB::SetEditInt(GetDlgItem(IDC_OPT_SSIDLE), m_nIdle);
    CAlbumDB::SetEditInt(GetDlgItem(IDC_OPT_SSPLAY), m_nPlay);
    CAlbumDB::SetEditInt(GetDlgItem(IDC_OPT_SSEFFECTTIME), m_nEffectTime);
    UpdateEnabling();
}

void COptionsScreenSaverPage::UpdateEnabling()
{
    const bool on = IsChecked(IDC_OPT_SSUSEVL);
    for (UINT id : {IDC_OPT_SSPASSWORD, IDC_OPT_SSIDLE, IDC_OPT_SSIDLESPIN, IDC_OPT_SSPLAY, IDC_OPT_SSPLAYSPIN,
                    IDC_OPT_SSSHOWTITLE, IDC_OPT_SSEFFECT})
        Enable(id, on);
    // The effect time needs both boxes: the page's main box and the effect box. Switching the main
    // box off therefore disables the time fields even while the effect box stays checked.
    const bool effect = on && IsChecked(IDC_OPT_SSEFFECT);
    Enable(IDC_OPT_SSEFFECTTIME, effect);
    Enable(IDC_OPT_SSEFFECTSPIN, effect);
}

void COptionsScreenSaverPage::OnBox()
{
    UpdateEnabling();
    SetModified(TRUE);
}

const char* COptionsScreenSaverPage::Validate()
{
    // With the main box off the other fields are disabled, so their contents do not keep the sheet
    // from closing.
    if (!IsChecked(IDC_OPT_SSUSEVL))
        return nullptr;
    if (GetInt(IDC_OPT_SSIDLE) < 1)
        return "IDS_VALIDATE_ZERO1";
    if (GetInt(IDC_OPT_SSPLAY) < 1)
        return "IDS_VALIDATE_ZERO2";
    if (GetInt(IDC_OPT_SSEFFECTTIME) < 1)
        return "IDS_VALIDATE_ZERO3";
    // An effect has to be shorter than the time its picture is shown: with a play time of 10, an
    // effect time of 10 is refused and 9 passes. Without the effect box the two are not compared.
    if (IsChecked(IDC_OPT_SSEFFECT) && GetInt(IDC_OPT_SSPLAY) <= GetInt(IDC_OPT_SSEFFECTTIME))
        return "IDS_VALIDATE_RANGE";
    return nullptr;
}

void COptionsScreenSaverPage::Apply()
{
    const bool on = IsChecked(IDC_OPT_SSUSEVL);
    // The system's screen saver setting is touched only when this box was changed, so applying
    // some other change does not replace a saver chosen elsewhere.
    if (g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_SSUSEVL), "SS_UseVL", m_nUseVL)) {
        const CString saver = GetDefaultSaverPath();
        // The system is given only a saver file that is there; the user
        // learns why the system's screen saver stayed as it was.
        if (!SetScreenSaver(on, on ? static_cast<const char*>(saver) : nullptr) && on)
            ShowLangMessage("IDS_SCREENSAVER_MISSING", saver);
    }
    const bool passwordChanged =
        g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_SSPASSWORD), "SS_PwdProtect", m_nPassword);
    g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_SSSHOWTITLE), "SS_ShowTitle", m_nShowTitle);
    g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_SSEFFECT), "SS_EnableEffect", m_nEffect);
    g_pAlbumDB->SaveEditIntConfig(GetDlgItem(IDC_OPT_SSPLAY), "SS_PlayTime", m_nPlay);
    const bool idleChanged = g_pAlbumDB->SaveEditIntConfig(GetDlgItem(IDC_OPT_SSIDLE), "SS_IdleTime", m_nIdle);
    g_pAlbumDB->SaveEditIntConfig(GetDlgItem(IDC_OPT_SSEFFECTTIME), "SS_EffectTime", m_nEffectTime);
    // One call carries both values, so a change to either passes on the current state of the other
    // as well. The idle field is multiplied by 60: an entry of 5 is handed over as 300.
    if (idleChanged || passwordChanged)
        SetScreenSaverTimeout(GetInt(IDC_OPT_SSIDLE) * 60, IsChecked(IDC_OPT_SSPASSWORD));
}

// Network page.

COptionsNetworkPage::COptionsNetworkPage() : COptionsPage(IDD_OPTIONS_NETWORK) {}

void COptionsNetworkPage::Load()
{
    m_nNewAsWP = ConfigInt("IT_NewAsWP");
    m_nNewFullScreen = ConfigInt("IT_NewFullScreen");
    m_nUseProxy = ConfigInt("IT_UseProxy");
    m_strProxyServer = g_pAlbumDB->GetConfigString("IT_ProxyServer");
    m_strProxyPort = g_pAlbumDB->GetConfigString("IT_ProxyPort");
    SetCheck(IDC_OPT_NEWASWP, m_nNewAsWP);
    SetCheck(IDC_OPT_NEWFULLSCREEN, m_nNewFullScreen);
    SetCheck(IDC_OPT_USEPROXY, m_nUseProxy);
    for (UINT id : {IDC_OPT_USEPROXY, IDC_OPT_PROXYSERVER, IDC_OPT_PROXYPORT})
        Enable(id, false);
}

void COptionsNetworkPage::Apply()
{
    // This page only stores its values; unlike the other pages it calls neither the main frame nor
    // the application object to act on them.
    g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_NEWASWP), "IT_NewAsWP", m_nNewAsWP);
    g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_NEWFULLSCREEN), "IT_NewFullScreen", m_nNewFullScreen);
    g_pAlbumDB->SaveCheckBoxConfig(GetDlgItem(IDC_OPT_USEPROXY), "IT_UseProxy", m_nUseProxy);
    g_pAlbumDB->SaveEditTextConfig(GetDlgItem(IDC_OPT_PROXYSERVER), "IT_ProxyServer", m_strProxyServer);
    g_pAlbumDB->SaveEditTextConfig(GetDlgItem(IDC_OPT_PROXYPORT), "IT_ProxyPort", m_strProxyPort);
}

// Advanced page.

BEGIN_MESSAGE_MAP(COptionsAdvancedPage, COptionsPage)
    ON_BN_CLICKED(IDC_OPT_BROWSE, &COptionsAdvancedPage::OnBrowse)
    ON_EN_CHANGE(IDC_OPT_DATAFOLDER, &COptionsAdvancedPage::OnFolderChange)
    ON_CBN_SELCHANGE(IDC_OPT_LANGUAGE, &COptionsAdvancedPage::OnLanguage)
END_MESSAGE_MAP()

COptionsAdvancedPage::COptionsAdvancedPage() : COptionsPage(IDD_OPTIONS_ADVANCED) {}

void COptionsAdvancedPage::Load()
{
    m_strFolder = ParentFolder(g_pAlbumDB->GetDataFolder());
    SetDlgItemText(IDC_OPT_DATAFOLDER, m_strFolder);
    // Must come after the text is set: SetDlgItemText triggers OnFolderChange, which sets the flag
    // as if the user had typed.
    m_bFolderChanged = false;
    CWnd* list = GetDlgItem(IDC_OPT_LANGUAGE);
    theApp.FillLanguageList(list);
    m_strLanguage = theApp.GetLanguage().GetLanguageName();
    // The search needs the filled list, and -1 makes it cover the list from the top. If the name
    // is not found the result is -1 too, and selecting -1 leaves the list without a selection.
    const LRESULT index = list->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(m_strLanguage.GetString()));
    list->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

CString COptionsAdvancedPage::SelectedLanguage() const
{
    CString name;
    GetDlgItemText(IDC_OPT_LANGUAGE, name);
    return name.Trim();
}

void COptionsAdvancedPage::UpdateModified()
{
    // Trim changes the string it is called on, so a copy is trimmed and the stored name stays as
    // it was loaded. Picking the old language again withdraws the modified state, but a folder
    // edit keeps it even if the old text is typed back; MoveDataFolder makes the real comparison
    // later.
    CString current = m_strLanguage;
    SetModified(SelectedLanguage() != current.Trim() || m_bFolderChanged);
}

void COptionsAdvancedPage::OnBrowse()
{
    const CString title = theApp.GetLangString("IDD_SELECTPATH_TIPS");
    const CString current = GetText(IDC_OPT_DATAFOLDER);
    BROWSEINFOA info = {};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    // The dialog gets a pointer into this string, so current has to live until SHBrowseForFolderA
    // returns.
    info.lParam = reinterpret_cast<LPARAM>(current.GetString());
    LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
    if (!chosen)
        return;
    char path[MAX_PATH] = {0};
    const BOOL ok = ::SHGetPathFromIDListA(chosen, path);
    ::CoTaskMemFree(chosen);
    // A choice that has no file system path ends up as an empty string, and the field then keeps
    // its text. Setting the field triggers OnFolderChange just as typing does; nothing is moved
    // until Apply.
    CString folder(ok ? path : "");
    folder.TrimRight('\\');
    if (!folder.IsEmpty())
        SetDlgItemText(IDC_OPT_DATAFOLDER, folder);
}

void COptionsAdvancedPage::OnFolderChange()
{
    m_bFolderChanged = true;
    UpdateModified();
}

void COptionsAdvancedPage::OnLanguage()
{
    UpdateModified();
}

void COptionsAdvancedPage::MoveDataFolder()
{
    const CString wanted = GetText(IDC_OPT_DATAFOLDER);
    if (wanted.CompareNoCase(m_strFolder) == 0)
        return;
    // After a success the stored folder is read back from the reopened library instead of taken
    // from the field, which may hold a trailing backslash. After a refusal m_strFolder is
    // unchanged, so the line below puts the old text back.
    if (MoveDataFolderTo(wanted))
        m_strFolder = ParentFolder(g_pAlbumDB->GetDataFolder());
    // The field shows where the library really is.
    SetDlgItemText(IDC_OPT_DATAFOLDER, m_strFolder);
}

void COptionsAdvancedPage::Apply()
{
    MoveDataFolder();
    CString current = m_strLanguage;
    const CString selected = SelectedLanguage();
    // An empty name means that nothing is selected in the list, and the language is then left as
    // it is.
    if (!selected.IsEmpty() && selected != current.Trim()) {
        AfxMessageBox(theApp.GetLangString("IDD_FINISH_SELLANGUAGE_TIPS"), MB_OK);
        theApp.ChooseLanguage(selected, false);
    }
    // Reset last, because MoveDataFolder rewrites the field and so sets the flag again through
    // OnFolderChange.
    m_bFolderChanged = false;
}
