/*
 * Walks one DirectShow filter category and keeps the filters that match the program's own effect
 * table. A refresh empties its list and then enumerates the category: each moniker yields a
 * property bag, the bag yields a name and a class id, and the table decides whether the entry is
 * appended. The lists are shared by all callers and no lock is taken here.
 */
#include "edit/VideoEffectLists.h"

#include <dshow.h>
#include <oleauto.h>

#include "edit/effects/VideoEffects.h"

const GUID kVideoEffectsCategory = {0xCC7BFB42, 0xF175, 0x11D1, {0xA3, 0x92, 0x00, 0xE0, 0x29, 0x1F, 0x39, 0x59}};
const GUID kVideoTransitionsCategory = {0xCC7BFB43, 0xF175, 0x11D1, {0xA3, 0x92, 0x00, 0xE0, 0x29, 0x1F, 0x39, 0x59}};

namespace {

// Owns one COM reference and releases it when the scope ends, so the early returns and continues
// below need no cleanup. It takes no reference of its own, so copying one would release the same
// pointer twice.
template <class T>
struct FilterListRef {
    T* p = nullptr;
    ~FilterListRef()
    {
        if (p)
            p->Release();
    }
};

// A string property of the bag, or false when it is missing or not text.
bool ReadBagText(IPropertyBag* bag, const wchar_t* name, CString& text, GUID* asGuid)
{
    VARIANT value;
    VariantInit(&value);
    // The type is tested before bstrVal is read, because a VARIANT is a union and another type
    // would leave other data there.
    bool ok = SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal;
    if (ok && asGuid)
        ok = SUCCEEDED(CLSIDFromString(value.bstrVal, asGuid));
    if (ok && !asGuid) {
        // A length of -1 makes the count include the terminator: "Blur" needs 5 bytes. Assigning
        // through c_str() then drops it again.
        const int bytes = WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            std::string buffer(static_cast<size_t>(bytes), '\0');
            WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, &buffer[0], bytes, nullptr, nullptr);
            text = buffer.c_str();
        } else {
            ok = false;
        }
    }
    VariantClear(&value);
    return ok;
}

// Whether classId is what one of the allowed ProgIDs resolves to now. The
// ProgIDs are resolved at each comparison, as the system's registrations may
// change while the program runs; one that does not resolve matches nothing.
bool IsAllowed(const GUID& classId, bool transitions)
{
    for (size_t i = 0; i < VideoEffectCount(); ++i) {
        const CVideoEffectInfo& info = VideoEffectAt(i);
        if (info.transition != transitions)
            continue;
        // Converting at most 127 characters leaves the last element of the zeroed array as
        // terminator.
        wchar_t progId[128] = {0};
        MultiByteToWideChar(CP_ACP, 0, info.progId, -1, progId, 127);
        CLSID resolved;
        if (SUCCEEDED(CLSIDFromProgID(progId, &resolved)) && IsEqualGUID(resolved, classId))
            return true;
    }
    return false;
}

} // namespace

CVideoFilterList& VideoEffectList()
{
    static CVideoFilterList list;
    return list;
}

CVideoFilterList& VideoTransitionList()
{
    static CVideoFilterList list;
    return list;
}

void EnumFilterCategory(const GUID& category, CVideoFilterList& list)
{
    FilterListRef<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices.p))) ||
        !devices.p)
        return;
    FilterListRef<IEnumMoniker> monikers;
    // S_FALSE without an enumerator: the category is empty.
    if (devices.p->CreateClassEnumerator(category, &monikers.p, 0) != S_OK || !monikers.p)
        return;
    const bool transitions = !IsEqualGUID(category, kVideoEffectsCategory);
    for (;;) {
        FilterListRef<IMoniker> moniker;
        if (monikers.p->Next(1, &moniker.p, nullptr) != S_OK || !moniker.p)
            break;
        FilterListRef<IPropertyBag> bag;
        // A filter whose properties cannot be opened is skipped; the enumeration goes on with the
        // next.
        if (FAILED(moniker.p->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag.p))) ||
            !bag.p)
            continue;
        CVideoFilterEntry entry;
        CString unused;
        if (!ReadBagText(bag.p, L"FriendlyName", entry.name, nullptr) ||
            !ReadBagText(bag.p, L"guid", unused, &entry.classId))
            continue;
        if (IsAllowed(entry.classId, transitions))
            list.AddTail(entry);
    }
}

void RefreshVideoEffectList()
{
    // Emptying comes first because the enumeration only appends; if it then fails, the list stays
    // empty rather than stale.
    VideoEffectList().RemoveAll();
    EnumFilterCategory(kVideoEffectsCategory, VideoEffectList());
}

void RefreshVideoTransitionList()
{
    VideoTransitionList().RemoveAll();
    EnumFilterCategory(kVideoTransitionsCategory, VideoTransitionList());
}
