// Texts the page tests pass between the program, a page's script and a
// browser engine: string literals for JavaScript and JSON, an element's XML,
// a file's bytes, a request sent as a page sends it, and the checks every
// request script starts from.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct IDispatch;
struct IXMLDOMDocument;
struct IXMLDOMElement;

// A JavaScript string literal of the text.
std::string JsText(const std::string& text);
// A JSON string literal of the text, its line breaks and tabs made blanks.
std::string JsonText(const std::string& text);
// The element's XML in UTF-8 (empty for none).
std::string NodeXml(IXMLDOMElement* element);
// The whole file (empty when it cannot be read).
std::string FileBytes(const std::string& path);

// Asks the page callback external as a page does: a request element tag of
// document with the attributes. The answer with a reference for the caller,
// or null.
IXMLDOMElement* AskPage(IDispatch* external, IXMLDOMDocument* document, const char* tag,
                        const std::vector<std::pair<const char*, std::string>>& attributes);

// The script's failed checks gather in the global "failed"; element(tag,
// attributes) makes a request element of the named item "xmldoc"; attr reads
// an attribute as text ("" when missing); throws says whether an action threw.
extern const char kScriptChecks[];
