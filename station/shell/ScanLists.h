// What the station utility heard on the air: the merge of a new scan into the
// site list, where a network stays for 15 s after it was last heard on a
// channel the current wireless mode and country region allow (the
// channel/frequency table is in station/device/ChannelFrequencies.h); the
// wireless-mode helpers; the text splitter of the information-element texts.
#pragma once

#include <utility>
#include <vector>

#include "platform/Afx.h"
#include "station/device/ChannelFrequencies.h"
#include "station/shell/ShellGlobals.h"

namespace corvina {

constexpr int kSiteListMaxEntries = 1024;
constexpr ULONGLONG kSiteAgingTicks = 15ULL * 10000000ULL;  // 15 s in 100-ns units

// The allowed channels of the system-configuration code: (network type,
// wireless mode, PHY-mode code, 64-byte channel buffer, out count, DFS flag).
// Until it is installed every channel is allowed.
typedef void (*BuildChannelListProc)(int networkType, int wirelessMode, int phyMode, BYTE* channels, int* count,
                                     int dfs);
// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct ScanListsGlobals {
  static constexpr char kProgram[] = "Corvina";
  FILETIME g_SiteLastSeen_[kSiteListMaxEntries] = {};
  BuildChannelListProc g_pfnBuildChannelList_ = nullptr;
};
AFX_PROCESS_GLOBAL(ScanListsGlobals, g_SiteLastSeen)
AFX_PROCESS_GLOBAL(ScanListsGlobals, g_pfnBuildChannelList)
#define g_SiteLastSeen g_SiteLastSeen_()
#define g_pfnBuildChannelList g_pfnBuildChannelList_()

BOOL MapWirelessMode(int mode, int* band);
void FitWirelessMode(int* mode);
// The band text of the wireless-mode combo fitted to the adapter: text ->
// code -> FitWirelessMode -> text.
void FitWirelessModeName(CString& bandText);

// Every entry of the site list counts as heard now (the device start-up's
// first fill).
void MarkSiteListHeardNow();

// Splits text at every occurrence of the separator (an empty separator
// gives the whole text as one part).
void SplitString(const CString& text, const CString& separator, CStringArray& parts);

// The entries of a scan list as {offset, length}, each checked to lie within
// the buffer; a length that would run past the end or below the header ends
// the walk.
std::vector<std::pair<size_t, size_t>> ScanListEntries(const BYTE* list, size_t size);

// The channels the current wireless mode and country region allow (every
// channel until the channel list is installed).
class AllowedChannels {
 public:
  AllowedChannels();
  bool Allows(int channel) const;

 private:
  bool m_bFilter = false;
  bool m_Allowed[256] = {};
};

// The merge behind CHideDlg::MergeScanList: staging -> result, then the new
// result first and the surviving old site-list entries behind it. Entries
// that would not fit the 64 KB site list or the 1024 last-seen times are
// dropped, oldest list position last.
void MergeScanList();
// The same merge of the result buffer as it stands (the driver-path refresh
// fills it itself).
void MergeResultIntoSiteList();

// HT flags of a scan entry (see CHideDlg::ParseHtFlags); texts with fewer
// than 11 fields give FALSE and flags 0.
BOOL ParseHtFlags(const NDIS_WLAN_BSSID_EX* entry, int* flag1, int* flag2, int* flag3, BYTE mcs[16]);

}  // namespace corvina
