// Attributes and children of MSXML elements, as the requests, replies and
// import lists use them. Platform failures are thrown as _com_error; a null
// element throws _com_error(E_POINTER).
#pragma once

#include "framework/CString.h"

struct IXMLDOMDocument;
struct IXMLDOMElement;
struct IXMLDOMNode;

// The attribute's text (empty when missing). With forSql every "'" is
// doubled so the text can stand inside an SQL string literal.
CString GetXMLAttribute(IXMLDOMElement* element, const char* name, bool forSql = false);
// The default when the attribute is missing or empty; else its decimal value.
int GetXMLAttributeInt(IXMLDOMElement* element, const char* name, int defaultValue);
void SetXMLAttributeInt(IXMLDOMElement* element, const char* name, int value);
// Creates an element through the document (the parent's owner document
// when none is given), appends it to the parent and returns it; the caller
// releases it.
IXMLDOMNode* AppendXMLChild(IXMLDOMDocument* document, IXMLDOMNode* parent, const char* tag);
