// CObject and CRuntimeClass: run-time class information and dynamic creation.
//
// Behaves as the framework's documented run-time class support: a class that
// uses DECLARE_DYNAMIC knows its own CRuntimeClass (name, size, base class),
// IsKindOf walks the base chain, and a class with DECLARE_DYNCREATE can be
// made by CRuntimeClass::CreateObject through its default constructor. The
// frame, the views and the document are made this way by the document
// template and by the splitter.
#pragma once

#include <cstddef>
#include <cstdint>

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // A new object of this class made with its default constructor; null
    // when the class is not dynamically creatable. The caller owns it.
    CObject* CreateObject() const;
    // True when this class is baseClass or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* baseClass) const;
    // The registered class of that name; null when no class has it. Only
    // classes declared with DECLARE_DYNCREATE are registered.
    static CRuntimeClass* FromName(const char* className);

    // Registers a dynamically creatable class by name; used by
    // IMPLEMENT_DYNCREATE at static initialisation.
    struct Registrar { explicit Registrar(CRuntimeClass* cls); };
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    static CRuntimeClass classCObject;
    static CRuntimeClass* _GetBaseClass() { return nullptr; }

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name) \
public: \
    static CRuntimeClass class##class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name) \
    static CObject* CreateObject();

#define VL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew) \
    static CRuntimeClass* _vl_base_of_##class_name() { return RUNTIME_CLASS(base_class_name); } \
    CRuntimeClass class_name::class##class_name = { \
        #class_name, static_cast<int>(sizeof(class_name)), pfnNew, &_vl_base_of_##class_name }; \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    VL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* class_name::CreateObject() { return new class_name; } \
    VL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject) \
    static CRuntimeClass::Registrar _vl_register_##class_name(RUNTIME_CLASS(class_name));

// Checked down-cast as the framework's DYNAMIC_DOWNCAST: null when the object
// is not of that class.
#define DYNAMIC_DOWNCAST(class_name, object) \
    (((object) != nullptr && (object)->IsKindOf(RUNTIME_CLASS(class_name))) \
        ? static_cast<class_name*>(object) : nullptr)
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
