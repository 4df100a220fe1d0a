// The Windows side of the album database object: its MSXML document and
// the branch names from the program's string table.
#include "library/AlbumDB.h"

#include <windows.h>
#include <comdef.h>
#include <msxml.h>

namespace {
// DOMDocument, the version-independent MSXML document class.
const CLSID kClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID kIidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
}  // namespace

void CAlbumDB::CreateXmlDocument()
{
    IXMLDOMDocument* doc = nullptr;
    if (FAILED(CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument,
                                reinterpret_cast<void**>(&doc))) ||
        !doc)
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
