// A page of the property sheet: the link status.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CLinkStatusPage : public CPropertyPage {
 public:
  CLinkStatusPage();
};

}  // namespace belvane
