// The allowed channels of a network type, wireless mode and country region,
// the band texts of the wireless-mode combo, and the site list's use of the
// channel list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Registry.h"
#include "platform/testing/Host.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/settings/WirelessModeText.h"
#include "station/shell/ChannelList.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using namespace corvina;

// Kept without its root, because g_AdapterClassKey holds the bare path; calls to the simulated
// registry put HKLM in front.
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007";

// Counts up to and including `last` when the step lands on it: Range(36, 64, 4) gives the eight
// channels 36, 40 and so on to 64.
std::vector<int> Range(int first, int last, int step = 1) {
  std::vector<int> out;
  for (int c = first; c <= last; c += step) out.push_back(c);
  return out;
}
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The code under test reads process-wide globals, so the destructor puts the chip, region,
// 802.11h, bandwidth and class key settings back to zero or empty; otherwise one test's region
// would leak into the next. A new test that sets another global has to restore it itself.
class ChannelListTest : public ::testing::Test {
 protected:
  ChannelListTest() {
    host_.AttachAs("Corvina");
    registry().CreateKey(std::string("HKLM\\") + kClassKey);
    std::strcpy(g_AdapterClassKey, kClassKey);
  }
  ~ChannelListTest() override {
    g_AdapterClassKey[0] = '\0';
    g_ChipKind = 0;
    g_CountryRegion = 0;
    g_bIeee80211h = 0;
    g_TransmitSetting = 0;
    host_.Detach();
  }
  sim::Registry& registry() { return host_.machine().Get<sim::Registry>(); }
  // Packs both region numbers into one DWORD, the 2.4 GHz one in the low byte and the 5 GHz one in
  // the next: Region(6, 1, 6) stores 0x0601. Each number must therefore stay below 256.
  void Region(int chipKind, int bg, int a) {
    g_ChipKind = chipKind;
    g_CountryRegion = static_cast<DWORD>(bg) | (static_cast<DWORD>(a) << 8);
  }
  // Runs the builder on a buffer filled with 0xEE, which is no channel number, so a byte stored
  // just behind the reported count shows up. The buffer is larger than the 40 entries allowed,
  // which keeps that check inside it.
  static std::vector<int> List(int networkType, int mode, int phy, int dfs) {
    BYTE buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    int count = -1;
    BuildChannelList(networkType, mode, phy, buffer, &count, dfs);
    EXPECT_LE(count, 40);
    EXPECT_EQ(buffer[count], 0xEE) << "written past the count";
    return std::vector<int>(buffer, buffer + count);
  }

  kvtest::Host host_;
};

TEST_F(ChannelListTest, Region31OfNewerChipsDependsOnTheDfsFlag) {
  Region(4, 31, 0);
  EXPECT_THAT(List(0, 0, 1, 1), ElementsAreArray(Range(1, 11)));  // the editor's combo
  EXPECT_THAT(List(1, 0, 1, 0), ElementsAreArray(Range(1, 14)));  // the scan list
  Region(1, 31, 0);
  EXPECT_THAT(List(1, 0, 1, 0), ElementsAreArray(Range(1, 11)));
}

// A region number means nothing without the chip kind: region 2 gives channels 1 to 13 on kind 0
// but only 10 and 11 on kind 6.
TEST_F(ChannelListTest, RegionTablesDifferByChipGeneration) {
  Region(0, 2, 0);
  EXPECT_THAT(List(1, 0, 1, 0), ElementsAreArray(Range(1, 13)));
  Region(6, 2, 0);
  EXPECT_THAT(List(1, 0, 1, 0), ElementsAre(10, 11));
  Region(2, 1, 0);  // no 2.4 GHz channels on this kind
  EXPECT_THAT(List(1, 0, 1, 0), IsEmpty());
}

// This region pairs channels 1 to 13 with 36 to 48, so each expectation shows which part a mode
// lets through. The matchers check order too: with both bands, 2.4 GHz comes first.
TEST_F(ChannelListTest, BandRulesOfNetworkTypeModeAndPhyCode) {
  Region(6, 1, 6);
  EXPECT_THAT(List(1, 2, 3, 0), ElementsAre(36, 40, 44, 48));         // infrastructure, 5 GHz only
  EXPECT_THAT(List(0, 0, 3, 1), ElementsAre(36, 40, 44, 48));         // ad hoc with PHY code 3
  EXPECT_THAT(List(1, 8, 8, 0), ElementsAre(36, 40, 44, 48));         // a/n: no 2.4 GHz part
  EXPECT_THAT(List(1, 5, 5, 0), ElementsAreArray(Join({Range(1, 13), {36, 40, 44, 48}})));
  EXPECT_THAT(List(1, 9, 9, 0), ElementsAreArray(Range(1, 13)));      // b/g/n: no 5 GHz part
}

// The value is changed between calls and the answer follows at once, so the setting must be read
// afresh rather than cached.
TEST_F(ChannelListTest, Adhoc5GDisableRemovesTheFiveGigahertzChannels) {
  Region(6, 1, 6);
  registry().SetString(std::string("HKLM\\") + kClassKey, "Adhoc5GDisable", "1");
  EXPECT_EQ(IsAdhoc5GAllowed(), 0);
  EXPECT_THAT(List(1, 5, 5, 0), ElementsAreArray(Range(1, 13)));
  registry().SetString(std::string("HKLM\\") + kClassKey, "Adhoc5GDisable", "0");
  EXPECT_EQ(IsAdhoc5GAllowed(), 1);
  g_AdapterClassKey[0] = '\0';  // a key that does not open allows them
  EXPECT_EQ(IsAdhoc5GAllowed(), 1);
}

TEST_F(ChannelListTest, RadarChannelsLeaveOnlyTheEditorsListUnder80211h) {
  Region(6, 0, 1);
  g_bIeee80211h = 1;
  EXPECT_THAT(List(0, 2, 3, 1), ElementsAre(36, 40, 44, 48));
  // The full list has 8 + 11 = 19 channels; the call above, with the last argument 1, keeps just
  // the first four.
  EXPECT_THAT(List(1, 2, 3, 0), ElementsAreArray(Join({Range(36, 64, 4), Range(100, 140, 4)})));
}

TEST_F(ChannelListTest, RegionsHangingOnChipKindAndBandwidth) {
  Region(4, 0, 9);
  EXPECT_THAT(List(1, 2, 3, 0), ElementsAre(34, 38, 42, 46));
  Region(7, 0, 15);
  EXPECT_THAT(List(1, 2, 3, 0), ElementsAre(149, 153, 157, 161));
  // Region() does not touch this setting, so the 40 MHz bit still holds for the 37-channel check
  // below.
  g_TransmitSetting = 0x800;  // 40 MHz
  EXPECT_THAT(List(1, 2, 3, 0), ElementsAre(149, 153, 157, 161, 165, 169, 173));
  Region(6, 0, 7);  // 11 + 26 channels, within the 40 the list holds
  EXPECT_EQ(List(1, 3, 4, 0).size(), 11u + 26u);
}

// The site list keeps a network missing from a scan only on a channel the
// list allows: channel 14 goes at once where the region stops at 13.
TEST_F(ChannelListTest, SiteListDropsMissingNetworksOnChannelsTheRegionLacks) {
  std::vector<BYTE> staging(kScanBufferSize, 0), result(kScanBufferSize, 0), site(kScanBufferSize, 0);
  // The globals only borrow these vectors' memory, so they are set back to null at the end, before
  // the vectors go away.
  g_pScanStaging = staging.data();
  g_pScanResult = result.data();
  g_pSiteList = site.data();
  g_pfnBuildChannelList = &BuildChannelList;
  g_WirelessMode = 0;
  // Plays one scan: writes a 4-byte count and the packed entries into the staging buffer, merges,
  // then returns the last MAC byte of each site list entry in list order. That byte serves as the
  // network's identity.
  auto put = [&](std::vector<std::pair<int, DWORD>> entries) {
    std::memset(staging.data(), 0, kScanBufferSize);
    ULONG count = static_cast<ULONG>(entries.size());
    std::memcpy(staging.data(), &count, 4);
    size_t at = 4;
    for (auto [mac, khz] : entries) {
      NDIS_WLAN_BSSID_EX e{};
      // The entry carries no information elements, so its length is the bare header and the next
      // entry starts right behind it.
      e.Length = kBssidExHeaderSize;
      e.MacAddress[5] = static_cast<UCHAR>(mac);
      // The frequency is in kHz: 2437000 is channel 6, 2472000 channel 13 and 2484000 channel 14.
      e.Configuration.DSConfig = khz;
      std::memcpy(staging.data() + at, &e, kBssidExHeaderSize);
      at += kBssidExHeaderSize;
    }
    MergeScanList();
    std::vector<int> macs;
    std::memcpy(&count, site.data(), 4);
    // Skips the list's 4-byte count, then the entry's 4-byte Length and five MAC bytes, hence 4 +
    // 9. The fixed stride works because no entry is longer than its header.
    for (ULONG i = 0; i < count; ++i) macs.push_back(site[4 + i * kBssidExHeaderSize + 9]);
    return macs;
  };
  Region(6, 1, 0);  // 1-13
  EXPECT_THAT(put({{1, 2437000}, {2, 2484000}, {3, 2472000}}), ElementsAre(1, 2, 3));
  host_.RunFor(1000);
  EXPECT_THAT(put({{1, 2437000}}), ElementsAre(1, 3));  // 14 gone, 13 kept
  Region(6, 5, 0);  // 1-14
  // Networks heard in this scan come first, and the missing ones follow in their earlier order.
  EXPECT_THAT(put({{2, 2484000}}), ElementsAre(2, 1, 3));
  host_.RunFor(1000);
  EXPECT_THAT(put({}), ElementsAre(2, 1, 3));
  g_pfnBuildChannelList = nullptr;
  g_pScanStaging = g_pScanResult = g_pSiteList = nullptr;
}

// Moves the clock on by a minute first, then checks the first and last slots to cover both ends of
// the array. The exact comparison relies on the simulated clock standing still between the two
// calls.
TEST_F(ChannelListTest, StartUpFillCountsAsHeardNow) {
  host_.RunFor(60000);
  MarkSiteListHeardNow();
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  EXPECT_EQ(g_SiteLastSeen[0].dwLowDateTime, now.dwLowDateTime);
  EXPECT_EQ(g_SiteLastSeen[kSiteListMaxEntries - 1].dwHighDateTime, now.dwHighDateTime);
}

class BandTextTest : public ::testing::Test {
 protected:
  BandTextTest() {
    g_LangStrings.IDS_PHY_24G = "2.4GHz";
    g_LangStrings.IDS_PHY_5G = "5GHz";
    g_LangStrings.IDS_PHY_24_5G = "2.4GHz + 5GHz";
  }
  ~BandTextTest() override {
    g_bHtSettingSupported = 0;
    g_b5GHzSupported = 0;
  }
};

TEST_F(BandTextTest, TextsMapToTheCodesOfTheAdapterKind) {
  struct Case {
    int ht;
    const char* text;
    int mode;
  } cases[] = {{1, "2.4GHz", 9}, {1, "5GHz", 8}, {1, "2.4GHz + 5GHz", 5}, {0, "2.4GHz", 0},
               {0, "5GHz", 2},   {0, "2.4GHz + 5GHz", 3}, {1, "802.11b", 0}, {0, "", 0}};
  for (const Case& c : cases) {
    g_bHtSettingSupported = c.ht;
    EXPECT_EQ(BandTextToWirelessMode(c.text), c.mode) << c.ht << " " << c.text;
    // Only texts that own their code are converted back. An unknown text such as "802.11b" falls
    // back to 0, which would return as "2.4GHz" and not as itself.
    if (c.mode != 0 || std::strcmp(c.text, "2.4GHz") == 0) {
      // The starting text makes a conversion that writes nothing fail the comparison.
      CString back = "unchanged";
      WirelessModeToBandText(back, c.mode);
      EXPECT_EQ(back, c.text) << c.ht << " " << c.mode;
    }
  }
  // In the table above, code 2 means 5GHz with this flag at 0. With the flag at 1 it falls back to
  // 2.4GHz, so the flag must be right before a code is converted.
  g_bHtSettingSupported = 1;
  CString text;
  WirelessModeToBandText(text, 2);  // a non-802.11n code on an 802.11n adapter
  EXPECT_EQ(text, "2.4GHz");
}

// The text is corrected in place. Without 5 GHz support both "5GHz" and the combined text shrink
// to "2.4GHz"; with it they stay, whether or not 802.11n is supported.
TEST_F(BandTextTest, FitWirelessModeNameKeepsToWhatTheAdapterCanDo) {
  struct Case {
    int a, n;
    const char* text;
    const char* fitted;
  } cases[] = {{1, 1, "2.4GHz + 5GHz", "2.4GHz + 5GHz"},
               {0, 1, "5GHz", "2.4GHz"},
               {1, 0, "2.4GHz + 5GHz", "2.4GHz + 5GHz"},
               {0, 0, "2.4GHz + 5GHz", "2.4GHz"},
               {1, 0, "5GHz", "5GHz"}};
  for (const Case& c : cases) {
    g_b5GHzSupported = c.a;
    g_bHtSettingSupported = c.n;
    CString text = c.text;
    FitWirelessModeName(text);
    EXPECT_EQ(text, c.fitted) << c.a << c.n << " " << c.text;
  }
}

}  // namespace
