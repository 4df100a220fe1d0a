/*
 * Holds one reference to a property setter and feeds it constant values. Create or Attach must
 * succeed before AddProp can work, and both drop the setter held before.
 */
#include "edit/PropertySetter.h"

#include <vector>

#include "edit/engine/EditingEngine.h"

// A value that holds from its time on (the interface's "jump", not
// interpolated towards the next one).
static constexpr DWORD kJumpToValue = 0;

bool CPropertySetter::Create()
{
    Release();
    // The system's object is tried first; if that fails, the pointer is cleared and
    // CreateEditingObject is asked for the same interface.
    if (SystemEditingServicesWork() && SUCCEEDED(::CoCreateInstance(CLSID_PropertySetter, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySetter,
                                     reinterpret_cast<void**>(&m_p))) &&
        m_p)
        return true;
    m_p = nullptr;
    if (SUCCEEDED(CreateEditingObject(CLSID_PropertySetter, IID_IPropertySetter, reinterpret_cast<void**>(&m_p))) &&
        m_p)
        return true;
    m_p = nullptr;
    return false;
}

void CPropertySetter::Attach(IPropertySetter* setter)
{
    Release();
    m_p = setter;
    if (m_p)
        m_p->AddRef();
}

void CPropertySetter::Release()
{
    if (m_p)
        m_p->Release();
    m_p = nullptr;
}

bool CPropertySetter::AddProp(const char* name, double value, double time)
{
    if (!m_p || !name)
        return false;
    // The length -1 makes the count include the terminating zero, which SysAllocString needs to
    // find the end.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    std::vector<wchar_t> wide(n > 0 ? n : 1);
    ::MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), n);
    DEXTER_PARAM param = {};
    param.name = ::SysAllocString(wide.data());
    param.dispID = 0;
    param.nValues = 1;
    DEXTER_VALUE v = {};
    ::VariantInit(&v.v);
    v.v.vt = VT_R8;
    v.v.dblVal = value;
    // REFERENCE_TIME counts units of 100 nanoseconds, so 1.5 seconds becomes 15000000.
    v.rt = static_cast<REFERENCE_TIME>(time * 10000000.0);
    v.dwInterp = kJumpToValue;
    const HRESULT hr = m_p->AddProp(param, &v);
    ::SysFreeString(param.name);
    return SUCCEEDED(hr);
}
