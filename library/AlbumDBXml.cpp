/*
 * Creates one XML element under the document lock; a failed call throws its own HRESULT, a success
 * without an element throws E_POINTER.
 */
#include "library/AlbumDBXml.h"

#include <comdef.h>

#include "library/AlbumDB.h"

XmlElementPtr CreateXmlElement(CAlbumDB* db, const char* tag)
{
    IXMLDOMDocument* doc = db ? db->GetXmlDocument() : nullptr;
    if (!doc)
        throw _com_error(E_POINTER);
    CXmlDocumentLock lock;
    XmlElementPtr element;
    const HRESULT hr = doc->createElement(_bstr_t(tag), element.GetAddressOf());
    if (FAILED(hr) || !element)
        throw _com_error(FAILED(hr) ? hr : E_POINTER);
    return element;
}
