// A page of the property sheet: the access-control policy and list.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CAccessControlPage : public CPropertyPage {
 public:
  CAccessControlPage();
};

}  // namespace belvane
