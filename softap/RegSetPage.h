// A page of the property sheet: the register engineering page.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CRegSetPage : public CPropertyPage {
 public:
  CRegSetPage();
};

}  // namespace belvane
