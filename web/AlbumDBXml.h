// Elements of the album database object's XML document, and the small XML
// helpers every web-service request and reply goes through.
//
// Each CAlbumDB holds one MSXML document. Every element of an import list
// or a request is made on it, so elements made in different places can be
// joined. The user-interface thread and the worker threads that share the
// global database object build on that one document, so all building and
// serialising of elements happens under CXmlDocumentLock.
#pragma once

#include <windows.h>
#include <msxml.h>
#include <wrl/client.h>

#include <vector>

#include "framework/CString.h"

class CAlbumDB;

using XmlElementPtr = Microsoft::WRL::ComPtr<IXMLDOMElement>;

// Process-wide guard of the shared documents. Recursive: a builder may call
// helpers that take it again.
class CXmlDocumentLock {
public:
    CXmlDocumentLock();
    ~CXmlDocumentLock();
    CXmlDocumentLock(const CXmlDocumentLock&) = delete;
    CXmlDocumentLock& operator=(const CXmlDocumentLock&) = delete;
};

// A new element named tag on db's document, attached to nothing. Throws
// _com_error(E_POINTER) when db (or its document) is missing, and the
// document's own error when the tag is not a valid name.
XmlElementPtr CreateXmlElement(CAlbumDB* db, const char* tag);

// The attribute's text; empty when the element or the attribute is missing.
CString GetXmlAttribute(IXMLDOMElement* element, const char* name);
// True when the element carries the attribute (even empty).
bool HasXmlAttribute(IXMLDOMElement* element, const char* name);
// The attribute as a number: missing, empty or not wholly a decimal number
// (an optional sign, then digits) gives fallback.
int GetXmlAttributeInt(IXMLDOMElement* element, const char* name, int fallback);
void SetXmlAttribute(IXMLDOMElement* element, const char* name, const char* value);
void SetXmlAttributeInt(IXMLDOMElement* element, const char* name, int value);
// Appends child to parent; false on failure.
bool AppendXmlChild(IXMLDOMElement* parent, IXMLDOMElement* child);
// The element's tag name.
CString GetXmlTagName(IXMLDOMElement* element);
// The element's children that are elements, in order.
std::vector<XmlElementPtr> GetXmlChildElements(IXMLDOMElement* element);

// Text conversions between the program's 8-bit texts (the ANSI code page)
// and COM's wide strings. The BSTR belongs to the caller.
BSTR AnsiToBstr(const char* text);
CString BstrToAnsi(const wchar_t* text, int length = -1);
