/*
 * Keeps the site list current by merging each new scan into it, and holds the wireless-mode and
 * text helpers that go with that. A merge reads the scan result and the old site list through
 * ScanListEntries, builds the new list in a scratch buffer, then writes it back over g_pSiteList.
 * g_SiteLastSeen runs parallel to the site list, slot i holding the time of entry i, so both are
 * rewritten together. AllowedChannels is built anew for each merge and filters only the entries
 * carried over from the old list.
 */
#include "station/shell/ScanLists.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/BssIeParser.h"
#include "station/device/NdisTypes.h"
#include "station/device/WlanNotify.h"
#include "station/settings/WirelessModeText.h"

namespace corvina {

// A mode not listed here returns FALSE and leaves *band untouched, so a caller that ignores the
// result must preset it.
BOOL MapWirelessMode(int mode, int* band) {
  switch (mode) {
    case 0: *band = 1; return TRUE;
    case 1: *band = 0; return TRUE;
    case 2: *band = 3; return TRUE;
    case 3: *band = 4; return TRUE;
    case 4: *band = 2; return TRUE;
    case 5: *band = 5; return TRUE;
    case 6: *band = 6; return TRUE;
    case 8: *band = 8; return TRUE;
    case 9: *band = 9; return TRUE;
    default: return FALSE;
  }
}

// Only mode 0 passes unconditionally. With 5 GHz but no HT, 5 becomes 3 and 8 becomes 2; without 5
// GHz both end as 9 when HT is supported, else as 0.
void FitWirelessMode(int* mode) {
  const bool a = g_b5GHzSupported != 0;
  const bool n = g_bHtSettingSupported != 0;
  switch (*mode) {
    case 0:
      return;
    case 2:
    case 3:
      if (!a) *mode = 0;
      return;
    case 5:
    case 8:
      if (a && n) return;
      if (a) {
        *mode = *mode == 5 ? 3 : 2;
        return;
      }
      break;
    default:
      break;
  }
  *mode = n ? 9 : 0;
}

void FitWirelessModeName(CString& bandText) {
  int mode = BandTextToWirelessMode(bandText);
  FitWirelessMode(&mode);
  WirelessModeToBandText(bandText, mode);
}

// Stamps every slot, used or not, so the entry count is not needed and each entry gets a full
// aging period from here.
void MarkSiteListHeardNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  for (FILETIME& seen : g_SiteLastSeen) seen = now;
}

void SplitString(const CString& text, const CString& separator, CStringArray& parts) {
  const std::string s = static_cast<LPCSTR>(text);
  const std::string sep = static_cast<LPCSTR>(separator);
  // An empty separator would match at the same place for ever, since start would not advance.
  if (sep.empty()) {
    parts.Add(s.c_str());
    return;
  }
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
    parts.Add(s.substr(start, at - start).c_str());
  // The rest after the last separator is added even when empty: "a;;b" gives "a", "" and "b", and
  // "a;" gives "a" and "".
  parts.Add(s.substr(start).c_str());
}

std::vector<std::pair<size_t, size_t>> ScanListEntries(const BYTE* list, size_t size) {
  std::vector<std::pair<size_t, size_t>> out;
  if (size < 4) return out;
  ULONG count = 0;
  std::memcpy(&count, list, 4);
  size_t at = 4;
  for (ULONG i = 0; i < count; ++i) {
    ULONG length = 0;
    if (at + 4 > size) break;
    std::memcpy(&length, list + at, 4);
    // Comparing with size - at avoids a sum that could wrap; the check above has already made sure
    // that at is below size.
    if (length < kBssidExHeaderSize || length > size - at) break;
    out.emplace_back(at, length);
    at += length;
  }
  return out;
}

AllowedChannels::AllowedChannels() {
  if (!g_pfnBuildChannelList) return;
  int band = 0;
  BYTE channels[64] = {};
  int count = 0;
  // A mode without a band code (7) leaves the code 0, as the list expects.
  MapWirelessMode(g_WirelessMode, &band);
  g_pfnBuildChannelList(1, g_WirelessMode, band, channels, &count, 0);
  // Keeps the loop below within the 64-byte buffer whatever count comes back.
  count = std::clamp(count, 0, 64);
  m_bFilter = true;
  for (int i = 0; i < count; ++i) m_Allowed[channels[i]] = true;
}

// Once the filter is on, a channel outside 0 to 255 is refused rather than looked up.
bool AllowedChannels::Allows(int channel) const {
  return !m_bFilter || (channel >= 0 && channel < 256 && m_Allowed[channel]);
}

namespace {

ULONGLONG Ticks(const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// An entry's BSSID (the six bytes after its length) as one number.
uint64_t Bssid(const BYTE* entry) {
  // Six bytes are copied into eight, so the zero start is what makes equal addresses give equal
  // numbers.
  uint64_t v = 0;
  std::memcpy(&v, entry + 4, 6);
  return v;
}

}  // namespace

void MergeScanList() {
  if (!g_pScanResult || !g_pSiteList) return;
  // If the copy is refused, the staging buffer is read directly; without one the site list stays
  // as it was.
  if (!CopyScanStaging(g_pScanResult, kScanBufferSize)) {
    if (!g_pScanStaging) return;
    std::memcpy(g_pScanResult, g_pScanStaging, kScanBufferSize);
  }
  MergeResultIntoSiteList();
}

void MergeResultIntoSiteList() {
  if (!g_pScanResult || !g_pSiteList) return;
  const AllowedChannels allowed;

  // One scratch list per thread, kept between merges: only the bytes written
  // below are read back, and a fresh 64 KB block for every scan cost more
  // than the merge itself.
  thread_local std::vector<BYTE> scratch(kScanBufferSize, 0);
  std::vector<FILETIME> seen;
  seen.reserve(kSiteListMaxEntries);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // The first four bytes are left for the count, which is known only at the end.
  size_t used = 4;
  ULONG count = 0;
  const auto fresh = ScanListEntries(g_pScanResult, kScanBufferSize);
  for (const auto& [at, length] : fresh) {
    if (seen.size() >= kSiteListMaxEntries) break;
    std::memcpy(scratch.data() + used, g_pScanResult + at, length);
    used += length;
    ++count;
    seen.push_back(now);
  }

  // The BSSIDs heard in this scan, looked up once per kept entry rather than
  // compared with every entry of the scan.
  std::unordered_set<uint64_t> heard;
  heard.reserve(fresh.size());
  for (const auto& [at, len] : fresh) {
    (void)len;
    heard.insert(Bssid(g_pScanResult + at));
  }
  const auto old = ScanListEntries(g_pSiteList, kScanBufferSize);
  for (size_t i = 0; i < old.size(); ++i) {
    const BYTE* entry = g_pSiteList + old[i].first;
    const size_t length = old[i].second;
    if (heard.count(Bssid(entry)) != 0) continue;
    // The whole 64-bit time: a low word alone wraps every seven minutes and
    // would make a long-gone network look freshly heard.
    const FILETIME last = i < kSiteListMaxEntries ? g_SiteLastSeen[i] : FILETIME{};
    const ULONGLONG nowTicks = Ticks(now), lastTicks = Ticks(last);
    // A clock that was set back gives age 0, not a huge unsigned difference that would drop the
    // entry.
    const ULONGLONG age = nowTicks >= lastTicks ? nowTicks - lastTicks : 0;
    if (age >= kSiteAgingTicks) continue;
    DWORD frequency = 0;
    std::memcpy(&frequency, entry + offsetof(NDIS_WLAN_BSSID_EX, Configuration) +
                                offsetof(NDIS_802_11_CONFIGURATION, DSConfig),
                4);
    if (!allowed.Allows(FrequencyToChannel(frequency))) continue;
    // Ends the merge at the first entry that does not fit, so all old entries behind it go too,
    // even shorter ones.
    if (length > kScanBufferSize - used || seen.size() >= kSiteListMaxEntries) break;
    std::memcpy(scratch.data() + used, entry, length);
    used += length;
    ++count;
    seen.push_back(last);
  }
  std::memcpy(scratch.data(), &count, 4);
  // The old entries were read in place from g_pSiteList, so it may be overwritten only now.
  std::memcpy(g_pSiteList, scratch.data(), used);
  std::memset(g_pSiteList + used, 0, kScanBufferSize - used);
  std::memset(g_SiteLastSeen, 0, sizeof g_SiteLastSeen);
  if (!seen.empty()) std::memcpy(g_SiteLastSeen, seen.data(), seen.size() * sizeof(FILETIME));
}

BOOL ParseHtFlags(const NDIS_WLAN_BSSID_EX* entry, int* flag1, int* flag2, int* flag3, BYTE mcs[16]) {
  std::memset(mcs, 0, 16);
  *flag1 = *flag2 = *flag3 = 0;
  const std::string text = ParseBssIE(entry, 3, mcs);
  CStringArray fields;
  SplitString(text.c_str(), ";", fields);
  if (fields.GetSize() < 11) return FALSE;
  *flag1 = fields[6] == "1" ? 1 : 0;
  *flag2 = fields[9] == "TRUE" ? 1 : 0;
  *flag3 = fields[10] == "TRUE" ? 1 : 0;
  // FALSE has two meanings: too few fields, or a field 4 other than "TRUE". In the second case the
  // flags are still filled in.
  return fields[4] == "TRUE" ? TRUE : FALSE;
}

}  // namespace corvina
