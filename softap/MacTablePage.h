// A page of the property sheet: the table of associated stations.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CMacTablePage : public CPropertyPage {
 public:
  CMacTablePage();
};

}  // namespace belvane
