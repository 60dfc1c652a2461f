/*
 * Works out which channel numbers a network type and wireless mode may use, from the chip kind and
 * the driver's country region word. BuildChannelList decides which bands apply; Add24 and Add5
 * then turn each band's region code into ranges, which a Channels object expands into single
 * numbers. The 5 GHz part is gathered in a second Channels object, so that radar channels can be
 * filtered out before it joins the result.
 */
#include "station/shell/ChannelList.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/shell/ShellGlobals.h"

namespace corvina {

namespace {

// The longest list fits exactly: 1-14 gives 14 channels, and 5 GHz region 7 with the 40 MHz bit
// gives 8 + 11 + 7 = 26. Channels::Add drops whatever would go beyond this count.
constexpr int kMaxChannels = 40;
constexpr DWORD kBandwidth40 = 0x800;

struct Range {
  int first, last, step;
};

class Channels {
 public:
  void Add(Range r) {
    for (int c = r.first; c <= r.last; c += r.step)
      if (count < kMaxChannels) list[count++] = static_cast<BYTE>(c);
  }
  void Add(std::initializer_list<Range> ranges) {
    for (Range r : ranges) Add(r);
  }
  BYTE list[kMaxChannels] = {};
  int count = 0;
};

void Add24(Channels& out, int chipKind, int region, int dfs) {
  // A chip kind outside both groups gets no 2.4 GHz channels. The groups read the same region code
  // differently: region 1 is 1-11 on the older chips and 1-13 on the newer ones.
  const bool older = chipKind == 0 || chipKind == 1;
  const bool newer = chipKind >= 4 && chipKind <= 10;
  if (!older && !newer) return;
  if (region == 31) {
    out.Add(newer && dfs != 1 ? Range{1, 14, 1} : Range{1, 11, 1});
    return;
  }
  static const Range kOlder[] = {{1, 11, 1},  {1, 11, 1},  {1, 13, 1}, {10, 11, 1}, {10, 13, 1},
                                 {14, 14, 1}, {1, 14, 1},  {3, 9, 1},  {5, 13, 1}};
  static const Range kNewer[] = {{1, 11, 1}, {1, 13, 1}, {10, 11, 1}, {10, 13, 1}, {14, 14, 1},
                                 {1, 14, 1}, {3, 9, 1},  {5, 13, 1},  {1, 11, 1}};
  if (region < 0 || region > 8) {
    out.Add({1, 11, 1});
    return;
  }
  out.Add(older ? kOlder[region] : kNewer[region]);
}

void Add5(Channels& out, int chipKind, int region) {
  const bool k45 = chipKind == 4 || chipKind == 5;
  const bool k610 = chipKind >= 6 && chipKind <= 10;
  const bool wide = (g_TransmitSetting & kBandwidth40) != 0;
  switch (region) {
    case 1: out.Add({{36, 64, 4}, {100, 140, 4}}); return;
    case 2: out.Add({36, 64, 4}); return;
    case 3: out.Add({{52, 64, 4}, {149, 161, 4}}); return;
    case 4: out.Add({149, 165, 4}); return;
    case 5: out.Add({149, 161, 4}); return;
    case 6: out.Add({36, 48, 4}); return;
    case 7: out.Add({{36, 64, 4}, {100, 140, 4}, {149, wide ? 173 : 161, 4}}); return;
    case 8: out.Add({52, 64, 4}); return;
    case 9:
      // From here to region 15 the chip kind matters, and a kind that the case does not test for
      // adds nothing.
      if (k45) out.Add({34, 46, 4});
      if (k610) out.Add({{36, 64, 4}, {100, 116, 4}, {132, 140, 4}, {149, 165, 4}});
      return;
    case 10:
      if (k45) out.Add({{34, 48, 2}, {52, 64, 4}});
      if (k610) out.Add({{36, 48, 4}, {149, 165, 4}});
      return;
    case 11: if (k610) out.Add({{36, 64, 4}, {100, 120, 4}, {149, 161, 4}}); return;
    case 12: if (k610) out.Add({{36, 64, 4}, {100, 140, 4}}); return;
    case 13: if (k610) out.Add({{52, 64, 4}, {100, 140, 4}, {149, 161, 4}}); return;
    case 14: if (k610) out.Add({{36, 64, 4}, {100, 116, 4}, {136, 140, 4}, {149, 165, 4}}); return;
    case 15: if (k610) out.Add({149, wide ? 173 : 161, 4}); return;
    default: out.Add({{36, 64, 4}, {149, 165, 4}}); return;
  }
}

bool IsRadarChannel(int channel) { return (channel >= 52 && channel <= 64) || (channel >= 100 && channel <= 140); }

}  // namespace

int IsAdhoc5GAllowed() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  // The value is read as text; the fifth byte is never written by the query and ends the string
  // for atoi.
  char value[5] = {};
  DWORD size = 4;
  LSTATUS rc = RegQueryValueExA(key, "Adhoc5GDisable", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return 1;
  return atoi(value) == 1 ? 0 : 1;
}

void BuildChannelList(int networkType, int wirelessMode, int phyMode, BYTE* channels, int* count, int dfs) {
  Channels out;
  const bool skip24 = (networkType == 1 && wirelessMode == 2) || (networkType == 0 && phyMode == 3);
  const bool modeHas24 = wirelessMode == 0 || wirelessMode == 1 || wirelessMode == 3 || wirelessMode == 4 ||
                         wirelessMode == 5 || wirelessMode == 7 || wirelessMode == 9;
  // The region word holds one code per band: 0x0102 means 2.4 GHz region 2 and 5 GHz region 1.
  if (!skip24 && modeHas24) Add24(out, g_ChipKind, static_cast<int>(g_CountryRegion & 0x7F), dfs);

  const bool infra5 = networkType == 1 && (wirelessMode == 2 || wirelessMode == 3 || wirelessMode == 5 ||
                                           wirelessMode == 8);
  const bool adhoc5 = networkType != 1 && (phyMode == 3 || phyMode == 4 || phyMode == 5 || phyMode == 8);
  // The registry switch is tested for infrastructure networks as well as ad hoc ones.
  if ((infra5 || adhoc5) && IsAdhoc5GAllowed()) {
    Channels five;
    Add5(five, g_ChipKind, static_cast<int>((g_CountryRegion >> 8) & 0x7F));
    // With the filter on, region 2 (36-64) keeps only 36, 40, 44 and 48.
    const bool dropRadar = g_bIeee80211h == 1 && dfs == 1;
    for (int i = 0; i < five.count; ++i)
      if (!(dropRadar && IsRadarChannel(five.list[i]))) out.Add({five.list[i], five.list[i], 1});
  }
  if (channels) std::memcpy(channels, out.list, static_cast<size_t>(out.count));
  if (count) *count = out.count;
}

}  // namespace corvina
