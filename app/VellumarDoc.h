// CVellumarDoc: the document the single-document template needs. The
// library lives in the album database, so the document holds nothing of it.
#pragma once

#include "framework/Afx.h"

class CVellumarDoc : public CDocument {
    DECLARE_DYNCREATE(CVellumarDoc)
public:
    CVellumarDoc() = default;

    BOOL OnNewDocument() override;

    int GetValue() const { return m_nValue; }
    void SetValue(int value) { m_nValue = value; }

private:
    int m_nValue = 0;
};
