// A page of the property sheet: the access point's configuration.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CConfigPage : public CPropertyPage {
 public:
  CConfigPage();
};

}  // namespace belvane
