// A page of the property sheet: the WDS links.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CWdsPage : public CPropertyPage {
 public:
  CWdsPage();
};

}  // namespace belvane
