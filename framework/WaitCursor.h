// CWaitCursor: shows the hourglass for the lifetime of the object and puts
// the previous cursor back when it goes, as the framework's documented
// wait-cursor class does. Restore shows it again after something (a
// message box, say) changed the cursor.
#pragma once

#include <windows.h>

class CWaitCursor {
public:
    CWaitCursor() : m_previous(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_previous); }
    void Restore() { ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)); }

    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_previous;
};
