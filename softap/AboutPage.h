// A page of the property sheet: versions and addresses of the adapter and the utility.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CAboutPage : public CPropertyPage {
 public:
  CAboutPage();
};

}  // namespace belvane
