/*
 * Keeps the installed lookup and dialog translator in two atomic pointers and forwards calls to
 * them.
 */
#include "base/LangText.h"

#include <atomic>

namespace {
std::atomic<LangTextSource> g_source{nullptr};
std::atomic<LangDialogTranslator> g_translator{nullptr};
}  // namespace

LangTextSource SetLangTextSource(LangTextSource source) { return g_source.exchange(source); }

LangDialogTranslator SetLangDialogTranslator(LangDialogTranslator translator)
{
    return g_translator.exchange(translator);
}

CString LangString(const char* key)
{
    // Loaded once, so the test and the call use the same pointer even if another thread swaps it
    // in between.
    const LangTextSource source = g_source.load();
    return source ? source(key) : CString(key);
}

void TranslateDialogTexts(CWnd* pDialog, int dialogId, bool video)
{
    const LangDialogTranslator translator = g_translator.load();
    if (translator && pDialog)
        translator(pDialog, dialogId, video);
}
