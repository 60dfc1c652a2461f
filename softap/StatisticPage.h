// A page of the property sheet: the transmit and receive counters.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CStatisticPage : public CPropertyPage {
 public:
  CStatisticPage();
};

}  // namespace belvane
