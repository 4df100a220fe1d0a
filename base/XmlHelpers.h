// Attributes and children of MSXML elements, as the requests, replies and
// import lists use them. Every failure is thrown as _com_error: a null
// element, parent or document throws _com_error(E_POINTER), a refusal of the
// document its own code. A missing attribute is no failure.
//
// Documents shared between threads (the album database object's) are built
// and serialised under CXmlDocumentLock; the helpers that change a document
// take it themselves.
#pragma once

#include <windows.h>
#include <msxml.h>
#include <wrl/client.h>

#include <vector>

#include "framework/CString.h"

using XmlElementPtr = Microsoft::WRL::ComPtr<IXMLDOMElement>;

// Process-wide guard of the shared documents. Recursive: a builder may call
// helpers that take it again.
class CXmlDocumentLock {
public:
    CXmlDocumentLock();
    ~CXmlDocumentLock();
    CXmlDocumentLock(const CXmlDocumentLock&) = delete;
    CXmlDocumentLock& operator=(const CXmlDocumentLock&) = delete;
    // True while the calling thread holds the lock.
    static bool HeldByThisThread();
};

// The attribute's text (empty when missing). With forSql every "'" is
// doubled so the text can stand inside an SQL string literal.
CString GetXMLAttribute(IXMLDOMElement* element, const char* name, bool forSql = false);
// Whether the element carries the attribute at all (an empty value counts).
bool HasXMLAttribute(IXMLDOMElement* element, const char* name);
// The default when the attribute is missing or empty; else its decimal value
// as far as it reads as one (a text of letters gives 0).
int GetXMLAttributeInt(IXMLDOMElement* element, const char* name, int defaultValue);
// The attribute as a number where nothing else will do (the ids and limits
// a service sends): missing, empty, out of range or not wholly a decimal
// number (an optional sign, then digits) gives fallback.
int GetXMLAttributeNumber(IXMLDOMElement* element, const char* name, int fallback);
void SetXMLAttribute(IXMLDOMElement* element, const char* name, const char* value);
void SetXMLAttributeInt(IXMLDOMElement* element, const char* name, int value);
// Creates an element through the document (the parent's owner document
// when none is given), appends it to the parent and returns it; the caller
// releases it.
IXMLDOMNode* AppendXMLChild(IXMLDOMDocument* document, IXMLDOMNode* parent, const char* tag);
// A new element of the element's own document, not appended anywhere (an
// answer to a request, made beside it); the caller releases it.
IXMLDOMElement* CreateXMLElementBeside(IXMLDOMElement* element, const char* tag);
// A new empty document of MSXML's version-independent DOMDocument class;
// the caller releases it. Null when none can be made (never throws).
IXMLDOMDocument* CreateXMLDocument();
// Appends an element made elsewhere on the same document to parent.
void AppendXMLChild(IXMLDOMNode* parent, IXMLDOMNode* child);
// The element's tag name.
CString GetXMLTagName(IXMLDOMElement* element);
// The element's children that are elements, in order.
std::vector<XmlElementPtr> GetXMLChildElements(IXMLDOMElement* element);

// The program's 8-bit text (the ANSI code page) of a COM string; empty for
// null.
CString BstrToAnsi(BSTR text);
