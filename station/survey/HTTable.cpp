/*
 * Computes the 802.11n rates once and answers lookups from maps. BuildTables multiplies one-stream
 * rates by the number of streams and derives the short guard interval rates from the long ones;
 * GetDataRate then builds the same text key to find them. A separate map keeps legacy entries as
 * "rate,width" texts that are parsed at lookup.
 */
#include "station/survey/HTTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvina {

namespace {

// Long guard interval rates of one spatial stream, indexed by MCS modulo 8.
constexpr double kPerStream20[8] = {6.5, 13, 19.5, 26, 39, 52, 58.5, 65};
constexpr double kPerStream40[8] = {13.5, 27, 40.5, 54, 81, 108, 121.5, 135};

std::string Key(int width, int gi, int mcs) {
  char key[32];
  std::snprintf(key, sizeof key, "%d,%d,%d", width, gi, mcs);
  return key;
}

double Round(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::floor(value * scale + 0.5) / scale;
}

}  // namespace

CHTTable::~CHTTable() {
  m_HtMap.clear();
  m_LegacyMap.clear();
}

void CHTTable::BuildTables() {
  const char* legacy[15] = {"54.0,20",  "81.0,20",  "108.0,20", "121.5.0,20", "135.0,20",
                            "54.0,20",  "81.0,20",  "108.0,20", "121.5,20",   "135.0,20",
                            "108.0,40", "162.0,40", "216.0,40", "243.0,40",   "270.0,40"};
  for (int i = 0; i < 15; ++i) m_LegacyMap.emplace(i, legacy[i]);

  for (int width : {20, 40}) {
    const double* perStream = width == 40 ? kPerStream40 : kPerStream20;
    for (int mcs = 0; mcs < 32; ++mcs) {
      // Each block of eight MCS adds a stream: MCS 15 at 20 MHz is 65 * 2 = 130.
      const double longGi = perStream[mcs % 8] * (mcs / 8 + 1);
      // 20 MHz MCS 8 to 15 keep three decimals at the short guard interval.
      const int decimals = width == 20 && mcs >= 8 && mcs <= 15 ? 3 : 1;
      m_HtMap.emplace(Key(width, 800, mcs), longGi);
      // The shorter symbol, 3.6 instead of 4 microseconds, raises the rate by 10/9: 130 becomes
      // 144.444, and 65 at MCS 7 becomes 72.2.
      m_HtMap.emplace(Key(width, 400, mcs), Round(longGi * 10.0 / 9.0, decimals));
    }
  }
  // MCS 32 and 33 do not follow the per-stream pattern and are entered by hand, for 40 MHz alone.
  m_HtMap.emplace(Key(40, 800, 32), 6.0);
  m_HtMap.emplace(Key(40, 400, 32), 6.7);
  m_HtMap.emplace(Key(40, 800, 33), 81.0);
  m_HtMap.emplace(Key(40, 400, 33), 90.0);
}

BOOL CHTTable::GetDataRate(int is40MHz, int shortGi, int mcs, double* rate) const {
  if (is40MHz == 0 && (shortGi == 0 || shortGi == 1) && mcs == 32) return FALSE;
  // Flags 1 and 1 with MCS 7 give the key "40,400,7" and the rate 150.
  const auto it = m_HtMap.find(Key(is40MHz ? 40 : 20, shortGi == 1 ? 400 : 800, mcs));
  if (it == m_HtMap.end()) return FALSE;
  if (rate) *rate = it->second;
  return TRUE;
}

BOOL CHTTable::GetLegacyRate(int key, double* rate, int* width) const {
  // Negative keys pass this test but are not in the map, so they fail below.
  if (key > 14) return FALSE;
  const auto it = m_LegacyMap.find(key);
  if (it == m_LegacyMap.end()) return FALSE;
  const std::string& text = it->second;
  const size_t comma = text.find(',');
  // strtod stops at a second decimal point ("121.5.0" reads as 121.5).
  if (rate) *rate = std::strtod(text.substr(0, comma).c_str(), nullptr);
  // "162.0,40" yields 162 and 40; a text without a comma would yield width 0.
  if (width) *width = comma == std::string::npos ? 0 : atoi(text.c_str() + comma + 1);
  return TRUE;
}

}  // namespace corvina
