/*
 * Answers whether an object is of a class, or of one derived from it, by climbing the chain of
 * class records up to CObject's. It also turns a bad index into an exception.
 */
#include "platform/afx/Object.h"
#include "platform/afx/Collections.h"

#include <stdexcept>
#include <string>

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                       &CObject::_GetBaseClass};

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // The climb starts at the class itself, so a class counts as derived from itself; a null base
  // gives FALSE.
  for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
    if (c == base) return TRUE;
  return FALSE;
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

void AfxThrowInvalidIndex(const char* what, long index, long size) {
  throw std::out_of_range(std::string(what) + ": index " + std::to_string(index) + " outside 0.." +
                          std::to_string(size));
}
