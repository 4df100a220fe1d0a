// The language texts of the toolkit's own dialogs. The program installs its
// dialog translation at start-up; until then (and in tools and tests that
// have no language file) the dialogs keep their resource texts.
#pragma once

class CWnd;

using ToolkitDialogTranslator = void (*)(CWnd* pDialog, int dialogId, bool video);

// Installs the translation; returns the previous one (null for none).
ToolkitDialogTranslator SetToolkitDialogTranslator(ToolkitDialogTranslator translator);
// Sets the dialog's caption and control texts from the language file.
void TranslateToolkitDialog(CWnd* pDialog, int dialogId, bool video);
