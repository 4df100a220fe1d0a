/*
 * Converts strings between the ANSI code page and BSTRs and uses that to create, read, change and
 * walk MSXML elements. Names and values go in through AnsiToBstr, and tag names come back through
 * BstrToAnsi. Creating an element, setting an attribute and appending a child share one
 * process-wide lock, which a caller can also hold across several calls through CXmlDocumentLock.
 * CreateXmlElement reports failure by throwing _com_error; the readers give an empty, false or
 * fallback result instead.
 */
#include "web/AlbumDBXml.h"

#include <comdef.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "app/library/AlbumDB.h"
#include "app/base/XmlHelpers.h"

namespace {

std::recursive_mutex& DocumentMutex()
{
    // Recursive because a caller already holding CXmlDocumentLock may call SetXmlAttribute, which
    // locks again on the same thread; a plain mutex would deadlock there.
    static std::recursive_mutex mutex;
    return mutex;
}

const IID kIidXmlDomElement = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Owns a BSTR for the length of one call.
struct ScopedBstr {
    explicit ScopedBstr(const char* text) : value(AnsiToBstr(text)) {}
    ~ScopedBstr() { SysFreeString(value); }
    BSTR value;
};

}  // namespace

CXmlDocumentLock::CXmlDocumentLock() { DocumentMutex().lock(); }
CXmlDocumentLock::~CXmlDocumentLock() { DocumentMutex().unlock(); }

BSTR AnsiToBstr(const char* text)
{
    if (!text)
        text = "";
    // With -1 the count includes the terminator: "abc" gives 4, so 3 characters are allocated, and
    // SysAllocStringLen adds the place for the terminator that the second call writes. Empty text
    // gives 1 and needs no second call.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    BSTR out = SysAllocStringLen(nullptr, length > 0 ? length - 1 : 0);
    if (out && length > 1)
        MultiByteToWideChar(CP_ACP, 0, text, -1, out, length);
    return out;
}

CString BstrToAnsi(const wchar_t* text, int length)
{
    if (!text)
        return CString();
    if (length < 0)
        length = lstrlenW(text);
    // WideCharToMultiByte fails on a count of zero, so empty text returns here.
    if (length == 0)
        return CString();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    CString out;
    char* buffer = out.GetBufferSetLength(bytes);
    WideCharToMultiByte(CP_ACP, 0, text, length, buffer, bytes, nullptr, nullptr);
    out.ReleaseBuffer(bytes);
    return out;
}

XmlElementPtr CreateXmlElement(CAlbumDB* db, const char* tag)
{
    IXMLDOMDocument* doc = db ? db->GetXmlDocument() : nullptr;
    if (!doc)
        throw _com_error(E_POINTER);
    CXmlDocumentLock lock;
    ScopedBstr name(tag);
    XmlElementPtr element;
    const HRESULT hr = doc->createElement(name.value, element.GetAddressOf());
    if (FAILED(hr) || !element)
        throw _com_error(FAILED(hr) ? hr : E_POINTER);
    return element;
}

CString GetXmlAttribute(IXMLDOMElement* element, const char* name)
{
    // Replies are read leniently: a missing element reads as no attribute.
    if (!element)
        return CString();
    try {
        return GetXMLAttribute(element, name);
    } catch (const _com_error&) {
        return CString();
    }
}

bool HasXmlAttribute(IXMLDOMElement* element, const char* name)
{
    if (!element)
        return false;
    ScopedBstr attr(name);
    VARIANT value;
    VariantInit(&value);
    // MSXML answers S_FALSE with a null variant for an absent attribute, while one present but
    // empty still gives a BSTR and counts as found.
    const bool found = element->getAttribute(attr.value, &value) == S_OK && value.vt == VT_BSTR;
    VariantClear(&value);
    return found;
}

int GetXmlAttributeInt(IXMLDOMElement* element, const char* name, int fallback)
{
    const CString text = GetXmlAttribute(element, name);
    if (text.IsEmpty())
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number in range: "12" gives 12, while "12px" stops at the p and
    // "3000000000" sets errno, so both give the fallback.
    if (errno != 0 || !end || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return fallback;
    return static_cast<int>(value);
}

void SetXmlAttribute(IXMLDOMElement* element, const char* name, const char* value)
{
    if (!element)
        return;
    CXmlDocumentLock lock;
    ScopedBstr attr(name);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = AnsiToBstr(value);
    element->setAttribute(attr.value, v);
    VariantClear(&v);
}

void SetXmlAttributeInt(IXMLDOMElement* element, const char* name, int value)
{
    char text[16];
    wsprintfA(text, "%d", value);
    SetXmlAttribute(element, name, text);
}

bool AppendXmlChild(IXMLDOMElement* parent, IXMLDOMElement* child)
{
    if (!parent || !child)
        return false;
    CXmlDocumentLock lock;
    Microsoft::WRL::ComPtr<IXMLDOMNode> added;
    return SUCCEEDED(parent->appendChild(child, added.GetAddressOf()));
}

CString GetXmlTagName(IXMLDOMElement* element)
{
    BSTR name = nullptr;
    if (!element || FAILED(element->get_tagName(&name)))
        return CString();
    CString out = BstrToAnsi(name);
    SysFreeString(name);
    return out;
}

std::vector<XmlElementPtr> GetXmlChildElements(IXMLDOMElement* element)
{
    std::vector<XmlElementPtr> out;
    if (!element)
        return out;
    Microsoft::WRL::ComPtr<IXMLDOMNode> node;
    element->get_firstChild(node.GetAddressOf());
    while (node) {
        XmlElementPtr child;
        // Text and comment nodes lack the element interface, so only element children are
        // collected, in document order.
        if (SUCCEEDED(node->QueryInterface(kIidXmlDomElement, reinterpret_cast<void**>(child.GetAddressOf()))) &&
            child)
            out.push_back(child);
        // A fresh pointer stays null after the last sibling, which ends the loop.
        Microsoft::WRL::ComPtr<IXMLDOMNode> next;
        node->get_nextSibling(next.GetAddressOf());
        node = next;
    }
    return out;
}
