// The 802.11n rate table: data rate in Mbit/s of a channel width, guard
// interval and MCS, as the link status panel, the network detail panel and
// the settings pages show it. Each user owns one and fills it with
// BuildTables before the first lookup.
#pragma once

#include <map>
#include <string>

#include "platform/Win32.h"

namespace corvina {

class CHTTable {
 public:
  CHTTable() = default;
  virtual ~CHTTable();

  // Fills the legacy map, then the HT map; a key already present keeps its
  // value, so a second call changes nothing.
  void BuildTables();
  // The rate of (40 MHz flag, short guard interval flag, MCS). FALSE, with
  // `rate` untouched, when the table has no such key; a short guard
  // interval flag other than 1 counts as long.
  BOOL GetDataRate(int is40MHz, int shortGi, int mcs, double* rate) const;
  // The legacy map's lookup (key 0 to 14): rate and width. Nothing in the
  // utility calls it.
  BOOL GetLegacyRate(int key, double* rate, int* width) const;

  size_t HtCount() const { return m_HtMap.size(); }

 private:
  // Keys "width,gi,mcs" compare as texts.
  std::map<std::string, double> m_HtMap;
  std::map<int, std::string> m_LegacyMap;
};

}  // namespace corvina
