// The soft-AP's 802.11n rate rows: Mbit/s by bandwidth, guard interval and
// MCS, keyed as "40,400,7".
#pragma once

#include <map>
#include <string>

#include "platform/Win32.h"

namespace belvane {

class CHTTable {
 public:
  void BuildTables();
  // TRUE with the rate when the key is in the table; a 20 MHz request with
  // MCS 32 is FALSE at once.
  BOOL GetDataRate(int bw40, int shortGi, int mcs, double* mbps) const;

 private:
  std::map<std::string, double> m_HtRates;
};

}  // namespace belvane
