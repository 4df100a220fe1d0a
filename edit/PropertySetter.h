// Owning wrapper over the editing services' property setter: the
// parameters an effect or transition is given, each set once at a time as
// a constant value.
#pragma once

#include <windows.h>

#include "edit/engine/EditingServices.h"

class CPropertySetter {
public:
    CPropertySetter() = default;
    ~CPropertySetter() { Release(); }
    CPropertySetter(const CPropertySetter&) = delete;
    CPropertySetter& operator=(const CPropertySetter&) = delete;

    // The system's setter, else our engine's.
    bool Create();
    void Attach(IPropertySetter* setter);
    void Release();
    // One property (name, value) from the time on, not interpolated.
    bool AddProp(const char* name, double value, double time = 0.0);

    IPropertySetter* Get() const { return m_p; }

private:
    IPropertySetter* m_p = nullptr;
};
