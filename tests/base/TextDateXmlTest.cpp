// Text, date and XML helpers on the real platform pieces (MSXML, OLE dates,
// windows), and the COM failure message through the message-box seam.
#include <gtest/gtest.h>

#include <windows.h>
#include <comdef.h>
#include <msxml.h>

#include <functional>
#include <string>
#include <vector>

#include "base/DateHelpers.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "framework/Afx.h"

namespace {

// Runs the XML, date, number and window-text helpers against real MSXML and Windows objects.
// Before each test the fixture starts COM and parses one Photo element, so a test may change
// attributes or add children without affecting the next. Absent or unusable values lead to the
// caller's default, while a null element raises a _com_error. The last test replaces the message
// box with a handler that counts and records what would be shown.
const CLSID kClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// Differs from the class id only in the end of its first field, 81 against 90. The first names the
// object to create and this one the interface asked of it, so they cannot be swapped.
const IID kIidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

class Helpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // COM has to be running on this thread before the document can be created; TearDown ends
        // it again.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_EQ(CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument,
                                   reinterpret_cast<void**>(&doc)),
                  S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        // The attributes cover the number cases: empty, letters only, digits followed by a letter,
        // and a number too big for a 32-bit int.
        ASSERT_EQ(doc->loadXML(_bstr_t(L"<Photo Name=\"O'Brien's cat\" Empty=\"\" Letters=\"abc\" "
                                       L"Num=\"42x\" Big=\"99999999999\"/>"),
                               &ok),
                  S_OK);
        ASSERT_EQ(ok, VARIANT_TRUE);
        ASSERT_EQ(doc->get_documentElement(&root), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp has failed, so either pointer may still be
        // null. Both are released before CoUninitialize, which may unload the library that holds
        // their code.
        if (root)
            root->Release();
        if (doc)
            doc->Release();
        CoUninitialize();
    }
    IXMLDOMDocument* doc = nullptr;
    IXMLDOMElement* root = nullptr;
};

TEST_F(Helpers, XmlAttributes)
{
    EXPECT_EQ(std::string(GetXMLAttribute(root, "Name")), "O'Brien's cat");
    // The third argument doubles each apostrophe, as an SQL string literal needs.
    EXPECT_EQ(std::string(GetXMLAttribute(root, "Name", true)), "O''Brien''s cat");
    EXPECT_EQ(std::string(GetXMLAttribute(root, "Missing")), "");

    // The lenient reader takes what reads as a number; the strict one only a
    // whole number in range.
    const struct {
        const char* name;
        int lenient;
        int strict;
    } ints[] = {{"Empty", 7, 7}, {"Missing", 7, 7}, {"Letters", 0, 7}, {"Num", 42, 7}};
    // The default is 7 so that it can be told apart from a text read as 0. "abc" gives 0 in the
    // lenient reader but 7 in the strict one, and "42x" gives 42 against 7.
    for (const auto& c : ints) {
        EXPECT_EQ(GetXMLAttributeInt(root, c.name, 7), c.lenient) << c.name;
        EXPECT_EQ(GetXMLAttributeNumber(root, c.name, 7), c.strict) << c.name;
    }
    // 99999999999 is above 2147483647, the largest int, so the default comes back instead of a
    // cut-off number.
    EXPECT_EQ(GetXMLAttributeNumber(root, "Big", 7), 7);

    SetXMLAttributeInt(root, "Num", -15);
    EXPECT_EQ(GetXMLAttributeInt(root, "Num", 0), -15);
    EXPECT_EQ(GetXMLAttributeNumber(root, "Num", 0), -15);

    // The document argument may be null when the parent is given. The returned node carries a
    // reference that the caller has to release.
    IXMLDOMNode* child = AppendXMLChild(nullptr, root, "Item");
    ASSERT_NE(child, nullptr);
    child->Release();
    IXMLDOMNode* second = AppendXMLChild(doc, root, "Item");
    second->Release();
    IXMLDOMNodeList* children = nullptr;
    ASSERT_EQ(root->get_childNodes(&children), S_OK);
    long count = 0;
    children->get_length(&count);
    EXPECT_EQ(count, 2);
    for (long i = 0; i < count; ++i) {
        IXMLDOMNode* node = nullptr;
        children->get_item(i, &node);
        BSTR name = nullptr;
        node->get_nodeName(&name);
        EXPECT_EQ(std::wstring(name), L"Item");
        SysFreeString(name);
        node->Release();
    }
    children->Release();

    EXPECT_THROW(GetXMLAttribute(nullptr, "Name"), _com_error);
    EXPECT_THROW(GetXMLAttributeInt(nullptr, "Name", 0), _com_error);
}

TEST_F(Helpers, XmlChildrenTagsAndTexts)
{
    // The markup characters are passed in plain and read back the same, so callers must not escape
    // them first.
    SetXMLAttribute(root, "Name", "a <b> & 'c'");
    EXPECT_EQ(std::string(GetXMLAttribute(root, "Name")), "a <b> & 'c'");
    EXPECT_EQ(std::string(GetXMLTagName(root)), "Photo");

    IXMLDOMElement* made = nullptr;
    ASSERT_EQ(doc->createElement(_bstr_t(L"Made"), &made), S_OK);
    AppendXMLChild(root, made);
    IXMLDOMText* text = nullptr;
    ASSERT_EQ(doc->createTextNode(_bstr_t(L"between"), &text), S_OK);
    // A text node placed between two elements, so that a count of all child nodes would be 3 and
    // not 2.
    AppendXMLChild(root, text);
    IXMLDOMNode* last = AppendXMLChild(nullptr, root, "Last");
    // Only elements count as children, in document order.
    const std::vector<XmlElementPtr> children = GetXMLChildElements(root);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(std::string(GetXMLTagName(children[0].Get())), "Made");
    EXPECT_EQ(std::string(GetXMLTagName(children[1].Get())), "Last");
    // The tree holds its own references, so appending a node does not take over the caller's; each
    // of the three is still released here.
    last->Release();
    text->Release();
    made->Release();
}

TEST_F(Helpers, XmlMissingElementIsAnInvalidPointer)
{
    IXMLDOMElement* none = nullptr;
    // The casts give the null a type, which selects the overload that takes nodes.
    const std::function<void()> calls[] = {
        [&] { GetXMLAttribute(none, "Name"); },
        [&] { GetXMLAttributeInt(none, "Name", 0); },
        [&] { SetXMLAttribute(none, "Name", "x"); },
        [&] { SetXMLAttributeInt(none, "Name", 1); },
        [&] { AppendXMLChild(nullptr, none, "Item"); },
        [&] { AppendXMLChild(root, static_cast<IXMLDOMNode*>(nullptr)); },
        [&] { AppendXMLChild(static_cast<IXMLDOMNode*>(nullptr), root); },
        [&] { GetXMLTagName(none); },
        [&] { GetXMLChildElements(none); },
    };
    for (size_t i = 0; i < sizeof(calls) / sizeof(calls[0]); ++i) {
        try {
            calls[i]();
            // Reached only when the call returned without raising; the index tells which of the
            // calls it was.
            ADD_FAILURE() << "call " << i << " raised nothing";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER) << "call " << i;
        }
    }
}

TEST_F(Helpers, DatesReadAndWritten)
{
    // Camera dates in EXIF form separate the date with colons, and these must read the same as
    // dashes.
    const COleDateTime exif = StringToDate("2007:05:01 13:45:00");
    ASSERT_EQ(exif.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(std::string(DateTimeToString(exif, false)), "2007-05-01");
    EXPECT_EQ(std::string(DateTimeToString(StringToDate("2012-12-24"), false)), "2012-12-24");

    EXPECT_EQ(std::string(DateTimeToString(COleDateTime(2008, 2, 29, 7, 5, 9), true)), "2008-02-29 07:05:09");
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    // An invalid date has -1 in each field. The year is padded to four places, giving two blanks
    // before its -1, and the other fields fill their two places exactly.
    EXPECT_EQ(std::string(DateTimeToString(bad, true)), "  -1--1--1 -1:-1:-1");
    EXPECT_EQ(std::string(DateTimeToString(bad, false)), "  -1--1--1");
    // A text that is no date gives a status other than valid instead of an exception, so callers
    // have to check the status.
    EXPECT_NE(StringToDate("not a date").GetStatus(), COleDateTime::valid);
}

TEST_F(Helpers, NumbersFromAutomationStrings)
{
    _bstr_t digits(L"123abc"), letters(L"abc"), empty(L"");
    // Leading digits are used and the rest is ignored, so "123abc" gives 123. Letters alone give
    // 0; the default is kept for an empty or null string.
    EXPECT_EQ(BstrToInt(digits, 5), 123);
    EXPECT_EQ(BstrToInt(letters, 5), 0);
    EXPECT_EQ(BstrToInt(empty, 5), 5);
    EXPECT_EQ(BstrToInt(nullptr, 5), 5);
}

// Only the blanks at the ends go: quotes and markup characters are the
// person's text (what stores it escapes or binds it).
TEST_F(Helpers, WindowTextTrimmedKeepsQuotesAndMarkupCharacters)
{
    // A pop-up style lets the edit control exist without a parent window, and it is never shown.
    HWND edit = CreateWindowA("EDIT", "  <O'Brien & \"Sons\">  ", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    CWnd* window = CWnd::FromHandle(edit);
    CString text;
    GetWindowTextTrimmed(window, text);
    EXPECT_EQ(std::string(text), "<O'Brien & \"Sons\">");
    DestroyWindow(edit);
}

TEST_F(Helpers, ComFailureShownOnceAndSuccessNever)
{
    std::string shown;
    int boxes = 0;
    // The handler answers in place of a real box, which would wait for a click and halt the run.
    AfxSetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        shown = text;
        ++boxes;
        return IDOK;
    });
    ShowHResultError(S_OK);
    // S_FALSE is not S_OK but is still a success code, so a plain comparison with S_OK would
    // wrongly show a message.
    ShowHResultError(S_FALSE);
    EXPECT_EQ(boxes, 0);
    ShowHResultError(E_OUTOFMEMORY);
    EXPECT_EQ(boxes, 1);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the code in eight lower-case hex digits.
    EXPECT_EQ(shown.rfind("Error 0x8007000e: ", 0), 0u) << shown;
    EXPECT_GT(shown.size(), std::string("Error 0x8007000e: ").size());
    // The handler refers to local variables of this test, so it must be removed before they go out
    // of scope.
    AfxSetMessageBoxHandler(nullptr);
}

}  // namespace
