// The saver's COM module: its registry script read, written and removed
// again, and the class objects it offers to COM.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "saver/SaverComModule.h"

namespace {

TEST(SaverComModule, ReadsTheScriptAndRefusesABrokenLine)
{
    bool ok = false;
    // A line reads key|value|text. Comment and empty lines give no entry, blanks around each part
    // are trimmed, and an empty middle part stands for the key's default value.
    const auto lines = CSaverComModule::ParseScript(
        "; a comment\r\n\r\nAppID\\{X}||VLSaver\r\n  AppID\\VLSaver.EXE | AppID | {X}  \r\n", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("AppID\\{X}", lines[0].key);
    EXPECT_EQ("", lines[0].value);
    EXPECT_EQ("VLSaver", lines[0].text);
    EXPECT_EQ("AppID\\VLSaver.EXE", lines[1].key);
    EXPECT_EQ("AppID", lines[1].value);
    EXPECT_EQ("{X}", lines[1].text);

    // These have one bar instead of two, an empty key, and no bar. The good line put before each
    // of them must not make the script pass.
    for (const char* broken : {"AppID\\{X}|VLSaver", "|value|text", "just a key"}) {
        CSaverComModule::ParseScript(std::string("AppID\\A||a\n") + broken, &ok);
        EXPECT_FALSE(ok) << broken;
    }
}

TEST(SaverComModule, ScriptWrittenAndRemovedWholeUnderAnyRoot)
{
    // The script's keys are relative to the root passed in, so a scratch key under the current
    // user can stand in for the classes root and be deleted afterwards.
    const char root[] = "Software\\VellumarTest\\SaverScript";
    HKEY base = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, root, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &base,
                                               nullptr));
    bool ok = false;
    const auto lines = CSaverComModule::ParseScript("AppID\\{X}||VLSaver\nAppID\\VLSaver.EXE|AppID|{X}\n", &ok);
    ASSERT_EQ(S_OK, CSaverComModule::ApplyScript(base, lines));
    char text[64] = {0};
    LONG size = sizeof(text);
    // RegQueryValueA reads a key's default value, which is where an entry with an empty value name
    // must land. The named value below needs RegGetValueA.
    EXPECT_EQ(ERROR_SUCCESS, ::RegQueryValueA(base, "AppID\\{X}", text, &size));
    EXPECT_STREQ("VLSaver", text);
    // The size is reset to the whole buffer because the call reads it as capacity and overwrites
    // it with the length found.
    DWORD bytes = sizeof(text);
    EXPECT_EQ(ERROR_SUCCESS, ::RegGetValueA(base, "AppID\\VLSaver.EXE", "AppID", RRF_RT_REG_SZ, nullptr, text, &bytes));
    EXPECT_STREQ("{X}", text);

    // A key that gained a sub-key since goes whole; removing twice is no
    // failure.
    HKEY extra = nullptr;
    // A plain RegDeleteKey refuses a key that has sub-keys, so this one makes sure that the
    // removal takes the tree below the key too.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(base, "AppID\\{X}\\Later", &extra));
    ::RegCloseKey(extra);
    EXPECT_EQ(S_OK, CSaverComModule::RemoveScript(base, lines));
    EXPECT_EQ(S_OK, CSaverComModule::RemoveScript(base, lines));
    HKEY gone = nullptr;
    // Both opens have to fail, so no handle is returned that would need closing.
    EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExA(base, "AppID\\{X}", 0, KEY_READ, &gone));
    EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExA(base, "AppID\\VLSaver.EXE", 0, KEY_READ, &gone));
    ::RegCloseKey(base);
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VellumarTest");
}

// A class of the test: a bare IUnknown that counts its instances.
int g_made = 0;
// The count starts at 0 and the first successful QueryInterface raises it to 1, so one Release by
// the receiver frees the object.
class CCounted final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid != IID_IUnknown) {
            *ppv = nullptr;
            // COM wants the output pointer null on a refusal, so that a caller cannot use a stale
            // one.
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_ref; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied first because m_ref no longer exists once the object has deleted
        // itself.
        const ULONG left = --m_ref;
        if (!left)
            delete this;
        return left;
    }

private:
    ULONG m_ref = 0;
};

// The creator function given to the module in the class entry. After a refused interface no
// reference is held, so the object is deleted directly: a Release would take the count below 0.
// Refused objects are not counted in g_made.
HRESULT MakeCounted(REFIID riid, void** ppv)
{
    CCounted* object = new CCounted;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    if (FAILED(hr))
        delete object;
    else
        ++g_made;
    return hr;
}

const CLSID kTestClass = {0x5d1c2a10, 0x8f0e, 0x4a53, {0x9b, 0x1e, 0x2c, 0x44, 0x17, 0x6e, 0x90, 0x01}};

TEST(SaverComModule, OffersItsClassObjectsWhileRegistered)
{
    // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is already initialised.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    const SaverClassEntry entries[] = {{kTestClass, &MakeCounted}};
    CSaverComModule module;
    // The class is in no registry key; registering its class object in this process is what lets
    // CoGetClassObject find it.
    ASSERT_EQ(S_OK, module.RegisterClassObjects(entries, 1));
    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, ::CoGetClassObject(kTestClass, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                       reinterpret_cast<void**>(&factory)));
    IUnknown* object = nullptr;
    EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)));
    EXPECT_EQ(1, g_made);
    if (object)
        object->Release();
    // No aggregation, and an interface the class lacks is refused.
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&object)));
    EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IClassFactory, reinterpret_cast<void**>(&object)));
    // object still held the address from the first creation, so a null here shows that a refusal
    // clears the output.
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    // The lock count is static and shared by the factories, so these exact values need every
    // earlier lock to have been undone.
    EXPECT_EQ(1, CSaverClassFactory::GetLockCount());
    factory->LockServer(FALSE);
    EXPECT_EQ(0, CSaverClassFactory::GetLockCount());
    factory->Release();

    // Revoking comes before CoUninitialize, while COM is still up; the same request must then find
    // no class object.
    module.RevokeClassObjects();
    EXPECT_NE(S_OK, ::CoGetClassObject(kTestClass, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                       reinterpret_cast<void**>(&factory)));
    ::CoUninitialize();
}

}  // namespace
