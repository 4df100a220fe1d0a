// The page loader's text of a template (enciphered or plain, the template
// folder filled in), the program's own show template as the build ships
// it, and the page callback's name and reference rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "crypt/ContainerWriter.h"
#include "tests/support/TestFiles.h"
#include "web/page/PageCallback.h"
#include "web/page/WebPageHost.h"

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // loader opens it.
    std::ofstream(path, std::ios::binary) << text;
}

void WriteContainer(const std::string& path, const std::string& text)
{
    ContainerSettings settings;
    // A failed assertion leaves only this helper; the calling test carries on and fails at its own
    // checks.
    ASSERT_TRUE(WriteContainerFile(path.c_str(), settings, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                   nullptr, 0));
}

TEST(PageLoader, TemplatesAreReadEncipheredOrPlainWithTheFolderFilledIn)
{
    CTempFolder folder;
    // The folder ends in a backslash because the placeholder stands directly before the file name
    // in the page.
    const std::string base = folder.Path() + "\\";
    // Two placeholders show that every occurrence is replaced, not just the first.
    const std::string page = "<img src=\"#VLURLBASE#a.png\"><img src=\"#VLURLBASE#b.png\">";
    WriteContainer(base + "SS.vlh", page);
    // The upper-case extension checks that a container is recognised whatever the case of its
    // name.
    WriteContainer(base + "UP.VLH", "no placeholder here");
    WriteText(base + "plain.html", page);
    WriteContainer(base + "empty.vlh", "");
    WriteText(base + "empty.html", "");
    // A container named like a plain page is read as the bytes it is.
    WriteContainer(base + "raw.htm", "hidden");

    CWebPageHost host;
    host.SetTemplateFolder(base.c_str());
    const std::string filled = "<img src=\"" + base + "a.png\"><img src=\"" + base + "b.png\">";
    // Missing files and empty ones give the same empty text, so a caller can't tell them apart by
    // the result.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"SS.vlh", filled},
        {"UP.VLH", "no placeholder here"},
        {"plain.html", filled},
        {"empty.vlh", ""},
        {"empty.html", ""},
        {"missing.html", ""},
        {"missing.vlh", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.GetPageText(c.name), c.text) << c.name;
    // The name decides whether a file is deciphered, not its content. Under .htm the container's
    // own bytes come back: some text, but not the hidden word.
    const std::string raw = host.GetPageText("raw.htm");
    EXPECT_FALSE(raw.empty());
    EXPECT_EQ(raw.find("hidden"), std::string::npos);
}

TEST(PageLoader, TheBuiltShowTemplateIsTheSourcePage)
{
    // The build enciphers the show page into the program's Resource folder.
    CWebPageHost host;
    host.SetTemplateFolder((HostPath(VL_PROGRAM_RESOURCE) + "\\").c_str());
    std::ifstream source(HostPath(VL_SHOW_PAGE_SOURCE), std::ios::binary);
    ASSERT_TRUE(source.good());
    std::stringstream text;
    text << source.rdbuf();
    const std::string shipped = host.GetPageText("SS.vlh");
    // The comparison is byte for byte although the loader fills in the folder, so it holds only
    // while the source page has no placeholder.
    EXPECT_EQ(shipped, text.str());
    EXPECT_NE(shipped.find("VLCallBack"), std::string::npos);
}

TEST(PageCallback, OnlyTheExactNameIsKnownAndReferencesNeverEndTheObject)
{
    // The callback is a stack object, so reference counting must never delete it.
    CPageCallback callback;
    struct Case {
        const wchar_t* name;
        HRESULT result;
        DISPID id;
    } cases[] = {
        {L"VLCallBack", S_OK, CPageCallback::DISPID_VLCALLBACK},
        {L"vlcallback", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {L"VLCALLBACK", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {L"Close", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const Case& c : cases) {
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        // The odd starting value shows that the id is written on failure too, not merely left
        // alone.
        DISPID id = 12345;
        EXPECT_EQ(callback.GetIDsOfNames(IID_NULL, &name, 1, 0, &id), c.result);
        EXPECT_EQ(id, c.id);
    }
    // Each round releases once more than it adds, five surplus releases in all. The queries that
    // follow show that the object still answers.
    for (int i = 0; i < 5; ++i) {
        callback.AddRef();
        callback.Release();
        callback.Release();
    }
    IDispatch* dispatch = nullptr;
    EXPECT_EQ(callback.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(dispatch, static_cast<IDispatch*>(&callback));
    // A non-null starting value proves that a refused query clears the caller's pointer.
    IUnknown* other = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(callback.QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);

    // A property read and an unknown id do nothing; a method call without
    // its one argument is refused; a text argument gets no answer.
    bool called = false;
    // The handler only records that it ran; none of the four calls below may reach it.
    callback.SetHandler([&](IXMLDOMElement*) {
        called = true;
        return static_cast<IXMLDOMElement*>(nullptr);
    });
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(callback.Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    // The unknown id is accepted even without arguments, while the known method on the next line
    // is refused for lacking one.
    EXPECT_EQ(callback.Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(callback.Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    // The test owns this string: Invoke only borrows its arguments, and VariantClear frees it
    // below.
    text.bstrVal = ::SysAllocString(L"<BasePath/>");
    DISPPARAMS one = {&text, nullptr, 1, 0};
    EXPECT_EQ(callback.Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &one, &result, nullptr, nullptr), S_OK);
    // The same result variable went through all four calls, so an empty type here shows that none
    // of them left an answer.
    EXPECT_EQ(result.vt, VT_EMPTY);
    VariantClear(&text);
    EXPECT_FALSE(called);
}

}  // namespace
