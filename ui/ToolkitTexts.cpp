/*
 * Keeps one process-wide translator pointer and forwards dialogs to it; a null translator or null
 * dialog makes the call do nothing.
 */
#include "ui/ToolkitTexts.h"

namespace {
ToolkitDialogTranslator g_translator = nullptr;
}

ToolkitDialogTranslator SetToolkitDialogTranslator(ToolkitDialogTranslator translator)
{
    const ToolkitDialogTranslator previous = g_translator;
    g_translator = translator;
    return previous;
}

void TranslateToolkitDialog(CWnd* pDialog, int dialogId, bool video)
{
    if (g_translator && pDialog)
        g_translator(pDialog, dialogId, video);
}
