/*
 * Lets the document template create its document through run-time class information.
 */
#include "app/VellumarDoc.h"

IMPLEMENT_DYNCREATE(CVellumarDoc, CDocument)

BOOL CVellumarDoc::OnNewDocument()
{
    // The base class's reset leaves m_nValue unchanged.
    return CDocument::OnNewDocument();
}
