// A page of the property sheet: the access point's event log.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CEventLogPage : public CPropertyPage {
 public:
  CEventLogPage();
};

}  // namespace belvane
