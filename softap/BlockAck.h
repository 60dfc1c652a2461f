// A page of the property sheet: the 802.11n settings and block-acknowledgement agreements.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CBlockAck : public CPropertyPage {
 public:
  CBlockAck();
};

}  // namespace belvane
