// The language texts: every text the user sees comes from the INI file of
// the chosen language ("Language\*.ini" in the program folder, section
// "String"). The English and Chinese files are built into the program and
// written out when no file of the wanted language is there; the one taken
// then is the one the system's code page can show.
#pragma once

#include "framework/CString.h"

// The built-in files are the resources IDR_LANG_CHINESE, IDR_LANG_ENGLISH
// and IDR_SETTING_INI.
#include "resources/resource.h"

// Turns every written-out "\r\n" (backslash r backslash n) into a real line
// break.
void ExpandLineBreaks(CString& text);
// "IDD_<dialog>_TITLE" or "IDD_<dialog>_<control>", with "_V" for the video
// wording. control < 0 makes the caption key.
CString DialogTextKey(int dialogId, int controlId, bool video);
// "<command id>" or "<command id>_V"; a pop-up item inside a pop-up has id -1.
CString MenuTextKey(int commandId, bool video);

#ifdef _WIN32
#include <windows.h>

// The name of the built-in language a system whose ANSI code page is
// codePage shows: the Chinese file is written in code page 936 and reads as
// garbage in any other, so every other system takes English.
const char* BuiltInLanguageFor(UINT codePage);

// Writes the bytes of the OWNER_DATA resource id to path. False when the
// resource is missing or the file cannot be written in full.
bool ExtractResourceFile(HMODULE module, int id, const char* path);

class CLanguage {
public:
    // The program folder ends in a backslash; the settings file is
    // setting.ini there.
    void SetProgramFolder(const char* folder);

    // The text of key, "Not found" when the file or the key is missing.
    CString GetString(const char* key) const;
    // Sets a dialog's caption and its direct children's texts from the
    // IDD_ keys; windows without a text of their own keep the template's.
    void TranslateDialog(HWND dialog, int dialogId, bool video) const;
    // Sets each item's text (and one level of pop-up items) from the key of
    // its command id. False when one of the texts could not be set.
    bool TranslateMenu(HMENU menu, bool video) const;

    // Chooses the language file named wanted (the setting.ini one when
    // empty). When no file carries that name, the built-in files are written
    // out of module's resources and the one of the system's code page
    // (BuiltInLanguageFor) is taken. The choice is written back to
    // setting.ini. With apply, the name and file become current.
    void ChooseLanguage(const char* wanted, bool apply, HMODULE module);
    // Adds the name of every language file to a combo box.
    void FillLanguageList(HWND comboBox) const;

    const CString& GetLanguageFile() const { return m_strLangFile; }
    const CString& GetLanguageName() const { return m_strLangName; }
    const CString& GetSettingFile() const { return m_strSettingFile; }
    const CString& GetProgramFolder() const { return m_strProgramFolder; }

private:
    // The raw text of key in section "String"; dflt when missing.
    CString ReadText(const char* key, const char* dflt) const;

    CString m_strProgramFolder;
    CString m_strLangFile;
    CString m_strLangName;
    CString m_strSettingFile;
};
#endif
