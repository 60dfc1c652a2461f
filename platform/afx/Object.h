// CObject and the framework's run-time class information: IsKindOf,
// RUNTIME_CLASS, dynamic creation by class (DECLARE_DYNCREATE).
#pragma once

#include "platform/afx/AfxDefs.h"

class CObject;

// Each class has one static record, and its address is the class's identity: comparisons use the
// pointer, not the name.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  // Supplies the next step of IsDerivedFrom; CObject's version returns null and so ends the climb.
  CRuntimeClass* (*m_pfnGetBaseClass)();

  // Null when the class cannot be created dynamically.
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* cls) const;
  static CRuntimeClass classCObject;
  static CRuntimeClass* _GetBaseClass() { return nullptr; }

 protected:
  // Protected, so that only derived classes can be constructed.
  CObject() = default;
};

// RUNTIME_CLASS(CDialog) becomes &CDialog::classCDialog. The name is pasted, so it must be given
// without a namespace.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                \
 public:                                           \
  static CRuntimeClass class##class_name;          \
  CRuntimeClass* GetRuntimeClass() const override; \
  static CRuntimeClass* _GetBaseClass();

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

// Defines the static record, so it belongs in one source file per class and not in a header.
#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, wSchema, pfnNew)                              \
  CRuntimeClass* class_name::_GetBaseClass() { return RUNTIME_CLASS(base_class_name); }                  \
  CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class class_name)), \
                                                 wSchema, pfnNew, &class_name::_GetBaseClass};           \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, nullptr)

// Needs a default constructor. The object comes from new, and whoever calls CreateObject must
// delete it.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)            \
  CObject* class_name::CreateObject() { return new class_name; }    \
  IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// A null or unrelated object gives null. T needs its own DECLARE_DYNAMIC, or the record named here
// does not exist.
template <class T>
T* DYNAMIC_DOWNCAST_(CObject* p) {
  return p && p->IsKindOf(RUNTIME_CLASS(T)) ? static_cast<T*>(p) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) DYNAMIC_DOWNCAST_<class_name>(object)
// Nothing is checked here: the object must already be known to be of the class.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
