/*
 * Walks the system's video input category, turns the friendly names into the program's code page
 * and can put them into a combo box. The combo function builds on the listing one, so both need
 * COM initialized on the calling thread. Interfaces are held by scope and released on early
 * returns too.
 */
#include "import/CaptureDevices.h"

#include <dshow.h>
#include <oleauto.h>

namespace {
template <class T>
struct ComRelease {
    // Owns one reference; null, as after a failed call, is skipped.
    T* p = nullptr;
    ~ComRelease()
    {
        if (p)
            p->Release();
    }
};

// The room a device name is given in the program's code page.
const int kNameBytes = 2048;
}  // namespace

bool ListCaptureDevices(std::vector<CString>& names)
{
    names.clear();
    ComRelease<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices.p))) ||
        !devices.p)
        return false;
    ComRelease<IEnumMoniker> monikers;
    // S_FALSE and no enumerator: the category has no device.
    if (devices.p->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers.p, 0) != S_OK || !monikers.p)
        return true;
    for (;;) {
        ComRelease<IMoniker> moniker;
        if (monikers.p->Next(1, &moniker.p, nullptr) != S_OK || !moniker.p)
            break;
        ComRelease<IPropertyBag> bag;
        if (FAILED(moniker.p->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag.p))) ||
            !bag.p)
            continue;
        VARIANT name;
        VariantInit(&name);
        if (SUCCEEDED(bag.p->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR && name.bstrVal) {
            char text[kNameBytes] = {0};
            // One byte less than the array is offered, 2047 of 2048, so the last byte stays zero
            // and the text ends inside it.
            WideCharToMultiByte(CP_ACP, 0, name.bstrVal, -1, text, sizeof(text) - 1, nullptr, nullptr);
            names.push_back(text);
        }
        VariantClear(&name);
    }
    return true;
}

int EnumCaptureDevices(HWND comboBox)
{
    std::vector<CString> names;
    if (!comboBox || !ListCaptureDevices(names))
        return -1;
    // CB_ADDSTRING answers an index from 0 up or a negative error, so a refused name is not
    // counted.
    int added = 0;
    for (const CString& name : names)
        if (::SendMessageA(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(name))) >= 0)
            ++added;
    return added;
}
