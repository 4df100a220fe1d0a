/*
 * A per-thread pointer to the innermost holder decides whether a message is queued or shown at
 * once.
 */
#include "web/WebMessages.h"

#include "framework/Afx.h"

namespace {
thread_local CHeldWebMessages* t_pHeld = nullptr;
}  // namespace

void WebMessageBox(const char* text)
{
    if (t_pHeld) {
        t_pHeld->m_texts.push_back(text ? text : "");
        return;
    }
    AfxMessageBox(text, MB_OK);
}

void WebMessageBoxKey(const char* key) { WebMessageBox(LangString(key)); }

CHeldWebMessages::CHeldWebMessages() : m_pOuter(t_pHeld) { t_pHeld = this; }

CHeldWebMessages::~CHeldWebMessages()
{
    Show();
    t_pHeld = m_pOuter;
}

void CHeldWebMessages::Show()
{
    // The list is emptied before the first box opens, so a message arriving meanwhile cannot
    // disturb the loop.
    std::vector<CString> texts;
    texts.swap(m_texts);
    for (const CString& text : texts)
        AfxMessageBox(text, MB_OK);
}
