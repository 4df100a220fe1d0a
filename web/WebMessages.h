// The web service client's message boxes: through the framework's seam,
// so tests answer them, with texts from the language file.
#pragma once

#include <vector>

#include "base/LangText.h"
#include "framework/CString.h"

// OK box with the text.
void WebMessageBox(const char* text);
// OK box with the language text of key.
void WebMessageBoxKey(const char* key);

// While one lives on a thread, that thread's web message boxes wait in it
// and come up, in their order, at Show or at its end: a synchronisation
// tells of its failure once its progress view is gone, not while the view
// still covers the tab. Not copied; one thread's at a time.
class CHeldWebMessages {
public:
    CHeldWebMessages();
    ~CHeldWebMessages();
    CHeldWebMessages(const CHeldWebMessages&) = delete;
    CHeldWebMessages& operator=(const CHeldWebMessages&) = delete;

    // Shows the messages held so far; later ones are held again.
    void Show();

private:
    friend void WebMessageBox(const char* text);
    std::vector<CString> m_texts;
    CHeldWebMessages* m_pOuter;
};
