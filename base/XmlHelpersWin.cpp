/*
 * Wraps MSXML elements and documents for the rest of the program, turning failed HRESULTs into
 * _com_error through Check and COM strings into 8-bit text. The attribute getters go through
 * ReadAttribute, which tells a missing attribute from an empty one. Setting an attribute and
 * appending a child hold one process-wide mutex, and a per-thread depth records who holds it. Raw
 * interface pointers are released before the result of the call is checked, because the throw
 * would skip the release.
 */
#include "base/XmlHelpers.h"

#include <comdef.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "base/TextHelpers.h"

namespace {

// A static inside the function is built on first use, so a lock taken while other globals are
// still being initialised finds the mutex ready.
std::recursive_mutex& DocumentMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

const IID kIidXmlDomElement = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// DOMDocument, the version-independent MSXML document class, and its
// interface.
const CLSID kClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID kIidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// S_FALSE passes as a success, so a caller to whom it matters has to test for it, as ReadAttribute
// does.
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
    // MSXML answers a missing attribute with S_FALSE and no string. An attribute with an empty
    // value comes as VT_BSTR and counts as present.
    if (hr == S_FALSE || value.vt != VT_BSTR) {
        text.Empty();
        return false;
    }
    text = static_cast<const char*>(_bstr_t(value.bstrVal));
    return true;
}

}  // namespace

// How deep the calling thread holds the lock.
thread_local int t_documentLockDepth = 0;

CXmlDocumentLock::CXmlDocumentLock()
{
    DocumentMutex().lock();
    // Raised after the mutex is taken and lowered before it is given back, so the depth is above 0
    // only while this thread owns the mutex. Two nested locks give 2.
    ++t_documentLockDepth;
}

CXmlDocumentLock::~CXmlDocumentLock()
{
    --t_documentLockDepth;
    DocumentMutex().unlock();
}

bool CXmlDocumentLock::HeldByThisThread() { return t_documentLockDepth > 0; }

CString BstrToAnsi(BSTR text)
{
    // The conversion returns a new[] buffer that belongs to the caller, or null for a null string.
    char* converted = _com_util::ConvertBSTRToString(text);
    if (!converted)
        return CString();
    CString out(converted);
    delete[] converted;
    return out;
}

CString GetXMLAttribute(IXMLDOMElement* element, const char* name, bool forSql)
{
    CString text;
    ReadAttribute(element, name, text);
    // "O'Neil" becomes "O''Neil"; the surrounding quotes are left to the SQL text.
    if (forSql)
        text.Replace("'", "''");
    return text;
}

bool HasXMLAttribute(IXMLDOMElement* element, const char* name)
{
    CString text;
    return ReadAttribute(element, name, text);
}

int GetXMLAttributeInt(IXMLDOMElement* element, const char* name, int defaultValue)
{
    CString text;
    if (!ReadAttribute(element, name, text) || text.IsEmpty())
        return defaultValue;
    // The text is not empty here, so the 0 is never used as a default; "abc" gives 0 through the
    // conversion itself.
    return StringToInt(text, 0);
}

int GetXMLAttributeNumber(IXMLDOMElement* element, const char* name, int fallback)
{
    CString text;
    if (!ReadAttribute(element, name, text) || text.IsEmpty())
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // end shows where the number stopped: "12px" leaves it on 'p' and gives fallback. errno
    // catches what a long cannot hold, and the INT_MIN and INT_MAX tests matter where long is
    // wider than int.
    if (errno != 0 || !end || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return fallback;
    return static_cast<int>(value);
}

void SetXMLAttribute(IXMLDOMElement* element, const char* name, const char* value)
{
    if (!element)
        throw _com_error(E_POINTER);
    CXmlDocumentLock lock;
    // A null value is written as an empty one, so the attribute exists afterwards and
    // HasXMLAttribute is true.
    Check(element->setAttribute(_bstr_t(name), _variant_t(value ? value : "")));
}

void SetXMLAttributeInt(IXMLDOMElement* element, const char* name, int value)
{
    CString text;
    text.Format("%d", value);
    SetXMLAttribute(element, name, text);
}

IXMLDOMNode* AppendXMLChild(IXMLDOMDocument* document, IXMLDOMNode* parent, const char* tag)
{
    if (!parent)
        throw _com_error(E_POINTER);
    CXmlDocumentLock lock;
    IXMLDOMDocument* owner = document;
    if (!owner) {
        Check(parent->get_ownerDocument(&owner));
        if (!owner)
            throw _com_error(E_POINTER);
    } else {
        // get_ownerDocument hands over a reference of its own. The caller's document gets an extra
        // one here, so that the single Release below suits both cases.
        owner->AddRef();
    }
    IXMLDOMElement* element = nullptr;
    HRESULT hr = owner->createElement(_bstr_t(tag), &element);
    owner->Release();
    Check(hr);
    IXMLDOMNode* appended = nullptr;
    hr = parent->appendChild(element, &appended);
    // The parent now keeps the element alive, so the creation reference can go; the reference in
    // appended passes to the caller.
    element->Release();
    Check(hr);
    return appended;
}

IXMLDOMElement* CreateXMLElementBeside(IXMLDOMElement* element, const char* tag)
{
    if (!element)
        throw _com_error(E_POINTER);
    IXMLDOMDocument* document = nullptr;
    Check(element->get_ownerDocument(&document));
    if (!document)
        throw _com_error(E_POINTER);
    IXMLDOMElement* created = nullptr;
    const HRESULT hr = document->createElement(_bstr_t(tag), &created);
    document->Release();
    Check(hr);
    if (!created)
        throw _com_error(E_POINTER);
    return created;
}

IXMLDOMDocument* CreateXMLDocument()
{
    IXMLDOMDocument* document = nullptr;
    // COM must be initialised on the calling thread; without it the call fails and the result is
    // null.
    if (FAILED(::CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument,
                                  reinterpret_cast<void**>(&document))))
        return nullptr;
    return document;
}

void AppendXMLChild(IXMLDOMNode* parent, IXMLDOMNode* child)
{
    if (!parent || !child)
        throw _com_error(E_POINTER);
    CXmlDocumentLock lock;
    Microsoft::WRL::ComPtr<IXMLDOMNode> appended;
    // appendChild returns a counted reference to the child, which the ComPtr takes and drops. The
    // caller's own reference to child is unaffected.
    Check(parent->appendChild(child, appended.GetAddressOf()));
}

CString GetXMLTagName(IXMLDOMElement* element)
{
    if (!element)
        throw _com_error(E_POINTER);
    BSTR name = nullptr;
    Check(element->get_tagName(&name));
    CString out = BstrToAnsi(name);
    SysFreeString(name);
    return out;
}

std::vector<XmlElementPtr> GetXMLChildElements(IXMLDOMElement* element)
{
    if (!element)
        throw _com_error(E_POINTER);
    std::vector<XmlElementPtr> out;
    Microsoft::WRL::ComPtr<IXMLDOMNode> node;
    Check(element->get_firstChild(node.GetAddressOf()));
    while (node) {
        XmlElementPtr child;
        // Text and comment nodes refuse the element interface and are skipped: a text, an element
        // and a comment give a list of one.
        if (SUCCEEDED(node->QueryInterface(kIidXmlDomElement, reinterpret_cast<void**>(child.GetAddressOf()))) &&
            child)
            out.push_back(child);
        Microsoft::WRL::ComPtr<IXMLDOMNode> next;
        // The sibling is fetched into a second pointer, because node must stay alive until the
        // call has returned.
        Check(node->get_nextSibling(next.GetAddressOf()));
        node = next;
    }
    return out;
}
