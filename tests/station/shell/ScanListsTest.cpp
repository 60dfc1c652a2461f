/*
 * Runs the scan-list merge on hand-built buffers, then checks the wireless mode mapping, string
 * splitting and channel look-ups on their own. The fixture points the program's global list
 * pointers at its own buffers and supplies the host whose clock ages the entries. A merge test
 * packs a list into staging, merges, and reads the site list back as last MAC bytes, so order and
 * survival show in one comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/Host.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/NdisTypes.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanNotify.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"

namespace {

using namespace corvina;

// A list in the NDIS_802_11_BSSID_LIST_EX layout: one entry per (last MAC
// byte, channel), each with a 3-byte element.
std::vector<BYTE> List(const std::vector<std::pair<int, int>>& entries) {
  // Full buffer size, because Scan copies kScanBufferSize bytes out of it; the tail stays zero.
  std::vector<BYTE> out(kScanBufferSize, 0);
  ULONG count = static_cast<ULONG>(entries.size());
  std::memcpy(out.data(), &count, 4);
  size_t at = 4;
  for (auto [mac, channel] : entries) {
    NDIS_WLAN_BSSID_EX e{};
    // 116 header bytes plus the 3-byte element. Entries are packed without padding, the first at
    // offset 4 and the second at 123, hence the memcpy access.
    e.Length = 116 + 3;
    e.MacAddress[5] = static_cast<UCHAR>(mac);
    e.Ssid.SsidLength = 1;
    e.Ssid.Ssid[0] = static_cast<UCHAR>('A' + mac);
    // Channel 6 gives 2412000 + 25000 = 2437000 kHz; channel 14 lies off the 5 MHz grid and needs
    // its own value.
    e.Configuration.DSConfig = channel == 14 ? 2484000 : 2412000 + 5000 * (channel - 1);
    e.IELength = 3;
    std::memcpy(out.data() + at, &e, 116);
    out[at + 116] = 0xDD;
    out[at + 117] = 1;
    out[at + 118] = static_cast<BYTE>(mac);
    at += 119;
  }
  return out;
}

std::vector<int> Macs(const BYTE* list) {
  std::vector<int> out;
  ULONG count = 0;
  std::memcpy(&count, list, 4);
  size_t at = 4;
  for (ULONG i = 0; i < count; ++i) {
    ULONG length = 0;
    std::memcpy(&length, list + at, 4);
    // Offset 9 is the last MAC byte: 4 bytes of length, then index 5 of the address.
    out.push_back(list[at + 9]);
    at += length;
  }
  return out;
}

// Leaves out channel 14, so a test can put a network on a channel that is not allowed.
void ChannelsOneToThirteen(int, int, int, BYTE* channels, int* count, int) {
  for (int c = 1; c <= 13; ++c) channels[c - 1] = static_cast<BYTE>(c);
  *count = 13;
}

class ScanListsTest : public ::testing::Test {
 protected:
  ScanListsTest() {
    g_pScanResult = result_.data();
    g_pSiteList = site_.data();
    g_pScanStaging = staging_.data();
    SetScanStagingBuffer(staging_.data(), kScanBufferSize);
    g_pfnBuildChannelList = ChannelsOneToThirteen;
  }
  ~ScanListsTest() override {
    // The destructor body runs before the vectors are freed, so no global is left pointing into
    // them.
    SetScanStagingBuffer(nullptr, 0);
    g_pScanResult = g_pSiteList = g_pScanStaging = nullptr;
    g_pfnBuildChannelList = nullptr;
  }
  void Scan(const std::vector<std::pair<int, int>>& entries) {
    const auto list = List(entries);
    // Replaces the whole staging buffer, so nothing of the previous scan remains in it.
    std::memcpy(staging_.data(), list.data(), kScanBufferSize);
    MergeScanList();
  }

  kvtest::Host host_;
  std::vector<BYTE> staging_ = std::vector<BYTE>(kScanBufferSize, 0);
  std::vector<BYTE> result_ = std::vector<BYTE>(kScanBufferSize, 0);
  std::vector<BYTE> site_ = std::vector<BYTE>(kScanBufferSize, 0);
};

TEST_F(ScanListsTest, MissingNetworkStaysFifteenSecondsOnAnAllowedChannel) {
  Scan({{1, 6}, {2, 11}});
  EXPECT_EQ(Macs(site_.data()), (std::vector<int>{1, 2}));
  host_.RunFor(14000);
  Scan({{1, 6}, {3, 1}});
  EXPECT_EQ(Macs(site_.data()), (std::vector<int>{1, 3, 2}));  // new scan first, survivors behind
  EXPECT_EQ(Macs(result_.data()), (std::vector<int>{1, 3}));
  // Network 2 was last heard 15 s ago now. Being carried over at 14 s did not renew its age.
  host_.RunFor(1000);
  Scan({{1, 6}, {3, 1}});
  EXPECT_EQ(Macs(site_.data()), (std::vector<int>{1, 3}));
}

TEST_F(ScanListsTest, ChannelNotAllowedDropsAMissingNetworkAtOnce) {
  Scan({{1, 6}, {4, 14}});
  EXPECT_EQ(Macs(site_.data()), (std::vector<int>{1, 4}));  // a new scan is not filtered
  // Far below the 15 s limit, so only the channel can be what drops network 4.
  host_.RunFor(1000);
  Scan({{1, 6}});
  EXPECT_EQ(Macs(site_.data()), (std::vector<int>{1}));
}

TEST_F(ScanListsTest, LongSilenceIsNotMistakenForAFreshSighting) {
  Scan({{2, 11}});
  // 2^32 x 100 ns is about 429.5 s: a low-word-only age would wrap to ~1 s.
  host_.RunFor(429497 + 1000);
  Scan({{1, 6}});
  EXPECT_EQ(Macs(site_.data()), (std::vector<int>{1}));
}

TEST_F(ScanListsTest, CorruptOldEntryLengthEndsTheWalkSafely) {
  Scan({{1, 6}, {2, 11}});
  ULONG huge = 0x7FFFFFFF;
  // Entry 1 precedes the damaged length and survives; the walk ends at entry 2, which is lost
  // although still fresh.
  std::memcpy(site_.data() + 4 + 119, &huge, 4);  // the second entry's length
  Scan({{3, 1}});
  EXPECT_EQ(Macs(site_.data()), (std::vector<int>{3, 1}));
}

TEST(WirelessModeTest, MapAndFit) {
  // A value no mapping yields, to show that a refused mode leaves the output untouched.
  int band = -7;
  EXPECT_FALSE(MapWirelessMode(7, &band));
  EXPECT_EQ(band, -7);
  const int maps[][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 4}, {4, 2}, {5, 5}, {6, 6}, {8, 8}, {9, 9}};
  for (auto [mode, expected] : maps) {
    ASSERT_TRUE(MapWirelessMode(mode, &band)) << mode;
    EXPECT_EQ(band, expected) << mode;
  }
  // With 5 GHz but no HT, mode 5 becomes 3; with HT but no 5 GHz it becomes 9.
  struct Case {
    int a, n, mode, expected;
  } cases[] = {{1, 0, 5, 3}, {1, 0, 8, 2}, {1, 0, 9, 0}, {1, 0, 2, 2}, {0, 0, 2, 0}, {0, 1, 5, 9},
               {1, 1, 8, 8}, {1, 1, 4, 9}, {0, 0, 0, 0}, {0, 1, 3, 0}};
  for (const Case& c : cases) {
    g_b5GHzSupported = c.a;
    g_bHtSettingSupported = c.n;
    int mode = c.mode;
    FitWirelessMode(&mode);
    EXPECT_EQ(mode, c.expected) << c.a << c.n << " mode " << c.mode;
  }
  // These globals outlive the test, so they are set back to 0.
  g_b5GHzSupported = 0;
  g_bHtSettingSupported = 0;
}

TEST(SplitStringTest, SplitsAtEverySeparator) {
  CStringArray parts;
  SplitString("a;;b;", ";", parts);
  // Three separators make four parts; the empty one after the last separator counts too.
  ASSERT_EQ(parts.GetSize(), 4);
  EXPECT_EQ(parts[0], "a");
  EXPECT_EQ(parts[1], "");
  EXPECT_EQ(parts[2], "b");
  EXPECT_EQ(parts[3], "");
}

// The merge and the Native WiFi object's look-up read one table.
TEST(ChannelFrequencyTest, BothLookUpsGiveEveryChannelOfTheTableAndNothingElse) {
  for (const ChannelFrequency& c : ChannelFrequencyTable) {
    EXPECT_EQ(FrequencyToChannel(c.FrequencyKhz), c.Channel) << c.FrequencyKhz;
    EXPECT_EQ(CWlanInterface::ChannelOfFrequency(c.FrequencyKhz), c.Channel) << c.FrequencyKhz;
  }
  EXPECT_EQ(FrequencyToChannel(2484000), 14);
  EXPECT_EQ(FrequencyToChannel(4920000), 184);
  // 2477000 is where the 5 MHz steps would put channel 14, yet only exact table entries match.
  for (DWORD khz : {2413000u, 2477000u, 5000000u, 5330000u, 5850000u, 4915000u, 6000000u}) {
    EXPECT_EQ(FrequencyToChannel(khz), -1) << khz;
    EXPECT_EQ(CWlanInterface::ChannelOfFrequency(khz), -1) << khz;
  }
}

}  // namespace
