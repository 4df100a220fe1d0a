// The program's built-in language files as a test's language texts: written
// out of the test program's resources (the program's resource script is
// compiled into it) into a folder of the test's own, one of them chosen by
// its name, and its texts installed as the language texts while the object
// lives.
#pragma once

#include <windows.h>

#include <string>

#include "base/LangText.h"
#include "base/Language.h"

class CBuiltInLanguage {
public:
    CBuiltInLanguage(const std::string& folder, const char* name)
    {
        ::CreateDirectoryA(folder.c_str(), nullptr);
        Language().SetProgramFolder((folder + "\\").c_str());
        // The first choice writes the built-in files out; the second takes
        // the one of that name.
        Language().ChooseLanguage("", true, ::GetModuleHandleA(nullptr));
        Language().ChooseLanguage(name, true, ::GetModuleHandleA(nullptr));
        m_previous = SetLangTextSource(&Text);
    }
    ~CBuiltInLanguage() { SetLangTextSource(m_previous); }
    CBuiltInLanguage(const CBuiltInLanguage&) = delete;
    CBuiltInLanguage& operator=(const CBuiltInLanguage&) = delete;

    // The chosen file's own name for its language ("English", "Chinese").
    static CString Name() { return Language().GetLanguageName(); }

private:
    static CLanguage& Language()
    {
        static CLanguage language;
        return language;
    }
    static CString Text(const char* key) { return Language().GetString(key); }

    LangTextSource m_previous = nullptr;
};
