/*
 * Wraps MSXML calls so that callers see plain texts and numbers. Failing results pass through
 * Check and become exceptions, while both attribute getters share ReadAttribute, which tells a
 * missing attribute from an empty one.
 */
#include "app/base/XmlHelpers.h"

#include <windows.h>
#include <comdef.h>
#include <msxml.h>

#include "app/base/TextHelpers.h"

namespace {

void Check(HRESULT hr)
{
    if (FAILED(hr))
        throw _com_error(hr);
}

// Reads the attribute; false when it is missing.
bool ReadAttribute(IXMLDOMElement* element, const char* name, CString& text)
{
    if (!element)
        throw _com_error(E_POINTER);
    _bstr_t bstrName(name);
    _variant_t value;
    const HRESULT hr = element->getAttribute(bstrName, &value);
    Check(hr);
    // S_FALSE is a success code, so Check lets it through; MSXML returns it for a missing
    // attribute.
    if (hr == S_FALSE || value.vt != VT_BSTR) {
        text.Empty();
        return false;
    }
    text = static_cast<const char*>(_bstr_t(value.bstrVal));
    return true;
}

}  // namespace

CString GetXMLAttribute(IXMLDOMElement* element, const char* name, bool forSql)
{
    CString text;
    ReadAttribute(element, name, text);
    // O'Brien becomes O''Brien, which SQL reads back as one quote.
    if (forSql)
        text.Replace("'", "''");
    return text;
}

int GetXMLAttributeInt(IXMLDOMElement* element, const char* name, int defaultValue)
{
    CString text;
    if (!ReadAttribute(element, name, text) || text.IsEmpty())
        return defaultValue;
    return StringToInt(text, 0);
}

void SetXMLAttributeInt(IXMLDOMElement* element, const char* name, int value)
{
    if (!element)
        throw _com_error(E_POINTER);
    CString text;
    text.Format("%d", value);
    Check(element->setAttribute(_bstr_t(name), _variant_t(static_cast<const char*>(text))));
}

IXMLDOMNode* AppendXMLChild(IXMLDOMDocument* document, IXMLDOMNode* parent, const char* tag)
{
    if (!parent)
        throw _com_error(E_POINTER);
    IXMLDOMDocument* owner = document;
    if (!owner) {
        Check(parent->get_ownerDocument(&owner));
        if (!owner)
            throw _com_error(E_POINTER);
    } else {
        // This reference matches the one get_ownerDocument returns, so the single Release below
        // suits both branches.
        owner->AddRef();
    }
    IXMLDOMElement* element = nullptr;
    HRESULT hr = owner->createElement(_bstr_t(tag), &element);
    // Released before the check, so that a failure does not leak the document.
    owner->Release();
    Check(hr);
    IXMLDOMNode* appended = nullptr;
    hr = parent->appendChild(element, &appended);
    element->Release();
    Check(hr);
    return appended;
}
