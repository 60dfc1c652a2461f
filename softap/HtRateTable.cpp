/*
 * Builds a rate map from four rows of sixteen MCS rates and four single entries for MCS 32 and 33,
 * then answers lookups by the same text key. BuildTables must run before GetDataRate, which finds
 * nothing in an empty map.
 */
#include "softap/HtRateTable.h"

#include <cstdio>

namespace belvane {

namespace {

struct RateRow {
  const char* key;  // bandwidth and guard interval
  double rates[16];
};

const RateRow kRows[4] = {
    {"20,800", {6.5, 13, 19.5, 26, 39, 52, 58.5, 65, 13, 26, 39, 52, 78, 104, 117, 130}},
    {"20,400", {7.2, 14.4, 21.7, 28.9, 43.3, 57.8, 65, 72.2, 14.444, 28.889, 43.333, 57.778, 86.667, 115.556, 130,
                144.444}},
    {"40,800", {13.5, 27, 40.5, 54, 81, 108, 121.5, 135, 27, 54, 81, 108, 162, 216, 243, 270}},
    {"40,400", {15, 30, 45, 60, 90, 120, 135, 150, 30, 60, 90, 120, 180, 240, 270, 300}},
};

// The soft-AP's 68 rows: MCS 0-15 for each bandwidth and guard interval,
// and MCS 32 and 33 at 40 MHz.
void ApHtRateRows(std::map<std::string, double>& rates) {
  for (const RateRow& row : kRows)
    for (int mcs = 0; mcs < 16; ++mcs) rates[std::string(row.key) + "," + std::to_string(mcs)] = row.rates[mcs];
  rates["40,800,32"] = 6;
  rates["40,800,33"] = 39;
  rates["40,400,32"] = 6.7;
  rates["40,400,33"] = 43.3;
}

}  // namespace

void CHTTable::BuildTables() {
  m_HtRates.clear();
  ApHtRateRows(m_HtRates);
}

// 40 MHz, a short guard interval and MCS 7 make the key 40,400,7 and give 150. A shortGi other
// than 1 reads as 800, and a miss leaves *mbps untouched.
BOOL CHTTable::GetDataRate(int bw40, int shortGi, int mcs, double* mbps) const {
  if (!bw40 && mcs == 32) return FALSE;
  char key[32];
  std::snprintf(key, sizeof key, "%s,%s,%d", bw40 ? "40" : "20", shortGi == 1 ? "400" : "800", mcs);
  auto it = m_HtRates.find(key);
  if (it == m_HtRates.end()) return FALSE;
  *mbps = it->second;
  return TRUE;
}

}  // namespace belvane
