// The language texts as every subsystem reaches them.
//
// The texts come from the program's chosen language file, which only the
// application object holds; it installs its lookup and its dialog
// translation here at start-up. Until then (and in tools and tests that
// have no language file) a text is its own key, so a message still names
// what happened, and dialogs keep their template texts.
#pragma once

#include "framework/CString.h"

class CWnd;

using LangTextSource = CString (*)(const char* key);
using LangDialogTranslator = void (*)(CWnd* pDialog, int dialogId, bool video);

// Install the lookup or the translation; each returns the previous one
// (null for none). Safe to call while worker threads read texts.
LangTextSource SetLangTextSource(LangTextSource source);
LangDialogTranslator SetLangDialogTranslator(LangDialogTranslator translator);

// The text of key in the current language.
CString LangString(const char* key);
// Sets the dialog's caption and control texts from the language file.
void TranslateDialogTexts(CWnd* pDialog, int dialogId, bool video);
