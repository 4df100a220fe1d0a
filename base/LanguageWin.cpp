/*
 * Finds the language file to use and puts its texts into dialogs and menus. SetProgramFolder has
 * to run first, since the language folder and setting.ini are located from it; ChooseLanguage with
 * apply then sets m_strLangFile, which the text lookups read from. Until that happens GetString
 * answers "Not found" and TranslateDialog changes nothing. Texts are read from the file on every
 * request, so nothing is cached besides the names and paths.
 */
#include "base/Language.h"

#include "base/FileHelpers.h"

namespace {
const char kNotFound[] = "Not found";
// The language files' texts are read into buffers of this size, as they
// always were; longer texts are cut.
const DWORD kTextBufferSize = 1000;

CString ReadProfile(const char* section, const char* key, const char* dflt, const char* file, DWORD size)
{
    CString text;
    // The profile call writes straight into the string's own buffer, and ReleaseBuffer then sets
    // the length from the terminator. The size includes that terminator, so 1000 leaves room for
    // 999 bytes of text.
    char* buffer = text.GetBuffer(static_cast<int>(size));
    GetPrivateProfileStringA(section, key, dflt, buffer, size, file);
    text.ReleaseBuffer();
    return text;
}
}  // namespace

bool ExtractResourceFile(HMODULE module, int id, const char* path)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "OWNER_DATA");
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (!bytes)
        return false;
    // CREATE_ALWAYS empties a file that is already there, so no old bytes remain behind a shorter
    // resource.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A full disk can cut the write short, so the byte count is compared too.
    const bool ok = WriteFile(file, bytes, size, &written, nullptr) && written == size;
    CloseHandle(file);
    return ok;
}

const char* BuiltInLanguageFor(UINT codePage)
{
    return codePage == 936 ? "Chinese" : "English";
}

void CLanguage::SetProgramFolder(const char* folder)
{
    m_strProgramFolder = folder;
    // No separator is added here: "C:\p\" gives "C:\p\setting.ini", which is why the folder must
    // end in a backslash.
    m_strSettingFile = m_strProgramFolder + "setting.ini";
}

CString CLanguage::ReadText(const char* key, const char* dflt) const
{
    return ReadProfile("String", key, dflt, m_strLangFile, kTextBufferSize);
}

CString CLanguage::GetString(const char* key) const
{
    // Without a file the profile call would read win.ini.
    if (m_strLangFile.IsEmpty())
        return CString(kNotFound);
    CString text = ReadText(key, kNotFound);
    // An INI value occupies a single line, so breaks are stored written out and expanded only
    // after reading.
    ExpandLineBreaks(text);
    return text;
}

void CLanguage::TranslateDialog(HWND dialog, int dialogId, bool video) const
{
    if (m_strLangFile.IsEmpty())
        return;
    // The empty default marks a missing key, so the template's caption stays instead of becoming
    // "Not found".
    CString caption = ReadText(DialogTextKey(dialogId, -1, video), "");
    if (!caption.IsEmpty()) {
        ExpandLineBreaks(caption);
        SetWindowTextA(dialog, caption);
    }
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        CString text = ReadText(DialogTextKey(dialogId, GetDlgCtrlID(child), video), "");
        if (text.IsEmpty())
            continue;
        ExpandLineBreaks(text);
        SetWindowTextA(child, text);
    }
}

namespace {
// Sets the text of the item at position, keeping its id, state and pop-up.
bool SetMenuTextAt(HMENU menu, int position, const CString& text)
{
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(static_cast<const char*>(text));
    // TRUE makes the second argument a position, which also reaches pop-ups, as they have no
    // command id to be found by.
    return SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info) != FALSE;
}

// The item's id as the language files know it: -1 for a pop-up.
int MenuItemId(HMENU menu, int position)
{
    if (GetSubMenu(menu, position))
        return -1;
    return static_cast<int>(GetMenuItemID(menu, position));
}
}  // namespace

bool CLanguage::TranslateMenu(HMENU menu, bool video) const
{
    // A failed item is remembered but does not stop the loop, so the remaining items still get
    // their texts.
    bool ok = true;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        const int id = MenuItemId(menu, position);
        if (id == 0)
            continue;  // a separator
        if (!SetMenuTextAt(menu, position, GetString(MenuTextKey(id, video))))
            ok = false;
        // The pop-up's own items are translated here without recursion; a pop-up nested inside it
        // gets its caption set but its items are left alone.
        HMENU popup = GetSubMenu(menu, position);
        if (!popup)
            continue;
        const int popupCount = GetMenuItemCount(popup);
        for (int inner = 0; inner < popupCount; ++inner) {
            const int innerId = MenuItemId(popup, inner);
            if (innerId != 0 && !SetMenuTextAt(popup, inner, GetString(MenuTextKey(innerId, video))))
                ok = false;
        }
    }
    return ok;
}

void CLanguage::ChooseLanguage(const char* wanted, bool apply, HMODULE module)
{
    CString name(wanted);
    // An empty request means the saved choice, or English when setting.ini holds none.
    if (name.IsEmpty())
        name = ReadProfile("Setting", "Language", "English", m_strSettingFile, kTextBufferSize);
    if (apply)
        m_strLangName = name;

    const CString folder = m_strProgramFolder + "Language";
    bool matched = false;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(folder + "\\*.ini", &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            const CString path = folder + "\\" + entry.cFileName;
            // A file is known by the name written inside it, not by its file name. One without
            // that entry reads as empty and is passed over.
            const CString fileName = ReadProfile("Setting", "Language", "", path, kTextBufferSize);
            // Names are compared exactly, as the user picked them.
            if (!fileName.IsEmpty() && fileName == name) {
                if (apply)
                    m_strLangFile = path;
                // Set even without apply, so a language that is present does not cause the
                // built-in files to be written out again.
                matched = true;
            }
        } while (!matched && FindNextFileA(find, &entry));
        FindClose(find);
    }
    if (!matched) {
        // Fails harmlessly when the folder is already there, so the result is not needed.
        CreateDirectoryA(folder, nullptr);
        // A file that cannot be written leaves the texts at "Not found";
        // the program still runs.
        ExtractResourceFile(module, IDR_LANG_ENGLISH, folder + "\\Multi_eng.ini");
        ExtractResourceFile(module, IDR_LANG_CHINESE, folder + "\\Multi_ch.ini");
        // The requested name is replaced by the built-in one, which picks the file and is what
        // gets saved below. Code page 936 leads to "Chinese" and Multi_ch.ini, 1252 to "English"
        // and Multi_eng.ini.
        name = BuiltInLanguageFor(GetACP());
        if (apply)
            m_strLangFile = folder + (name == "Chinese" ? "\\Multi_ch.ini" : "\\Multi_eng.ini");
    }
    // Saved whether or not apply is set, so a later call with an empty name picks up this choice.
    WritePrivateProfileStringA("Setting", "Language", name, m_strSettingFile);
}

void CLanguage::FillLanguageList(HWND comboBox) const
{
    const CString folder = m_strProgramFolder + "Language";
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(folder + "\\*.ini", &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // This is the same entry that ChooseLanguage compares, so a name picked from the list can
        // be passed to it as wanted. Here at most 99 bytes are kept. Two files with the same name
        // give two entries.
        const CString name = ReadProfile("Setting", "Language", "", folder + "\\" + entry.cFileName, 100);
        if (!name.IsEmpty())
            SendMessageA(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(name)));
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}
