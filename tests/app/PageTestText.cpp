/*
 * Turns program data into text that a page script or a browser engine can take in, and sends
 * requests to the page callback directly from C++. The string helpers share one quoting routine,
 * which differs only in how it treats line breaks and tabs. The request helper builds an element,
 * fills in its attributes and hands back the callback's answer.
 */
#include "tests/app/PageTestText.h"

#include <windows.h>
#include <msxml.h>

#include "base/XmlHelpers.h"
#include "tests/support/TestFiles.h"
#include "web/page/PageCallback.h"

// A failed check only adds its name to the list, so the checks after it still run.
const char kScriptChecks[] = R"(
var failed = [];
function check(name, condition) { if (!condition) failed.push(name); }
function element(tag, attributes) {
  var request = xmldoc.createElement(tag);
  for (var name in attributes) request.setAttribute(name, String(attributes[name]));
  return request;
}
function attr(answer, name) { var v = answer ? answer.getAttribute(name) : null; return v === null ? "" : String(v); }
function throws(action) { try { action(); return false; } catch (e) { return true; } }
)";

namespace {
// Puts a backslash before each backslash and double quote, so C:\a becomes "C:\\a" with the quotes
// included.
std::string Quoted(const std::string& text, bool blankControls)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += blankControls && (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
    return out + "\"";
}
}  // namespace

std::string JsText(const std::string& text)
{
    return Quoted(text, false);
}

std::string JsonText(const std::string& text)
{
    return Quoted(text, true);
}

std::string NodeXml(IXMLDOMElement* element)
{
    // Starts null because the free at the end runs on every path, and SysFreeString accepts null.
    BSTR xml = nullptr;
    std::string text;
    if (element && SUCCEEDED(element->get_xml(&xml)) && xml) {
        // The length counts the terminating zero: "ab" gives 3, an empty string 1 and a failure 0.
        // The text is sized to 3 for the conversion, then cut to 2.
        const int length = ::WideCharToMultiByte(CP_UTF8, 0, xml, -1, nullptr, 0, nullptr, nullptr);
        if (length > 1) {
            text.resize(length);
            ::WideCharToMultiByte(CP_UTF8, 0, xml, -1, &text[0], length, nullptr, nullptr);
            text.resize(length - 1);
        }
    }
    ::SysFreeString(xml);
    return text;
}

std::string FileBytes(const std::string& path)
{
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

IXMLDOMElement* AskPage(IDispatch* external, IXMLDOMDocument* document, const char* tag,
                        const std::vector<std::pair<const char*, std::string>>& attributes)
{
    // The conversion may fill 63 of the 64 elements, so the last stays zero and ends the name.
    wchar_t wide[64] = {0};
    ::MultiByteToWideChar(CP_ACP, 0, tag, -1, wide, 63);
    BSTR name = ::SysAllocString(wide);
    IXMLDOMElement* request = nullptr;
    document->createElement(name, &request);
    ::SysFreeString(name);
    if (!request)
        return nullptr;
    for (const auto& attribute : attributes)
        SetXMLAttribute(request, attribute.first, attribute.second.c_str());
    IXMLDOMElement* answer = CallPageCallback(external, request);
    // Only the request is released here; the answer's reference passes to the caller.
    request->Release();
    return answer;
}
