// The Windows side of the album database object: its MSXML document and
// the branch names from the program's string table.
#include "library/AlbumDB.h"

#include <windows.h>
#include <comdef.h>
#include <msxml.h>

#include "base/XmlHelpers.h"

void CAlbumDB::CreateXmlDocument()
{
    IXMLDOMDocument* doc = CreateXMLDocument();
    if (!doc)
        throw _com_error(E_POINTER);
    const HRESULT hr = doc->put_async(VARIANT_FALSE);
    if (FAILED(hr)) {
        doc->Release();
        throw _com_error(hr);
    }
    m_pXmlDoc = doc;
}

void CAlbumDB::ReleaseXmlDocument()
{
    if (m_pXmlDoc) {
        m_pXmlDoc->Release();
        m_pXmlDoc = nullptr;
    }
}

CString LoadBranchName(unsigned id)
{
    char buffer[256] = {0};
    if (LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof(buffer)) > 0)
        return CString(buffer);
    // Programs without the string table (tests, tools) get the English names.
    return DefaultBranchName(id);
}
