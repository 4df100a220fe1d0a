/*
 * Keeps run-time class records that are linked upward by base-class callbacks. Dynamically
 * creatable classes also add their records to a shared list during static initialisation. FromName
 * finds a record there, and CreateObject then makes an instance from it.
 */
#include "framework/Object.h"

#include <cstring>
#include <vector>

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

namespace {
// Function-local so registration at static initialisation never runs before
// the list itself exists.
std::vector<CRuntimeClass*>& RegisteredClasses()
{
    static std::vector<CRuntimeClass*> classes;
    return classes;
}
}  // namespace

CRuntimeClass::Registrar::Registrar(CRuntimeClass* cls) { RegisteredClasses().push_back(cls); }

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* baseClass) const
{
    // Classes are compared by the address of their record, not by name. The walk ends at CObject,
    // whose callback is null, so a null baseClass gives false.
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pfnGetBaseClass ? cls->m_pfnGetBaseClass() : nullptr) {
        if (cls == baseClass)
            return true;
    }
    return false;
}

CRuntimeClass* CRuntimeClass::FromName(const char* className)
{
    if (!className)
        return nullptr;
    // The search runs in registration order, so of two classes with the same name the first
    // registered wins.
    for (CRuntimeClass* cls : RegisteredClasses()) {
        if (std::strcmp(cls->m_lpszClassName, className) == 0)
            return cls;
    }
    return nullptr;
}
