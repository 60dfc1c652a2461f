// A scan through the running station utility: the Native WiFi scan on the
// simulated air, the completion on the service's thread, the worker's
// staging list, UM_SCAN_READY at the real hidden window, the merge into the
// site list and the aging of networks that left the air; the radio going off
// empties the lists; a connect keeps scans quiet for 15 s.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Air.h"
#include "station/device/NdisTypes.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanNotify.h"
#include "station/shell/ChannelList.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/shell/ShellMachine.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using shelltest::ShellMachine;

namespace {

const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n"
    "[network]\nssid=Office5\nbssid=00:11:22:33:44:03\nchannel=36\nsignal=-60\nsecurity=wpa2\neap=peap\n";

// The SSIDs of a list in the NDIS_802_11_BSSID_LIST_EX layout, in order.
std::vector<std::string> Ssids(const BYTE* list) {
  std::vector<std::string> out;
  ULONG count = 0;
  std::memcpy(&count, list, 4);
  size_t at = 4;
  for (ULONG i = 0; i < count && at + corvina::kBssidExHeaderSize <= corvina::kScanBufferSize; ++i) {
    corvina::NDIS_WLAN_BSSID_EX e{};
    std::memcpy(&e, list + at, corvina::kBssidExHeaderSize);
    out.emplace_back(reinterpret_cast<const char*>(e.Ssid.Ssid), e.Ssid.SsidLength);
    at += e.Length;
  }
  return out;
}

class ScanWiring : public ::testing::Test {
 protected:
  explicit ScanWiring(const char* args = "-s") : m_(kAir) { p_ = m_.Start(args); }

  // What a page does with a scan: ask the hidden window's Native WiFi
  // object for it and wait for the result message.
  void Scan() {
    m_.host().RunOn(p_, [] {
      corvina::g_bScanPending = 1;
      corvina::g_pHideDlg->m_Wlan.Scan();
    });
    m_.host().RunFor(50);
  }
  int ScanPending() { return m_.Read(p_, [] { return corvina::g_bScanPending; }); }
  // The site survey's part on UM_SCAN_READY.
  void Merge() {
    m_.host().RunOn(p_, [] { corvina::g_pHideDlg->MergeScanList(); });
  }
  std::vector<std::string> Staging() {
    std::vector<BYTE> copy(corvina::kScanBufferSize, 0);
    corvina::CopyScanStaging(copy.data(), corvina::kScanBufferSize);
    return Ssids(copy.data());
  }
  std::vector<std::string> SiteList() {
    return m_.Read(p_, [] { return corvina::g_pSiteList ? Ssids(corvina::g_pSiteList) : std::vector<std::string>{}; });
  }
  sim::Air& air() { return m_.host().machine().Get<sim::Air>(); }

  ShellMachine m_;
  kvtest::ProcessRef p_;
};

TEST_F(ScanWiring, ScanReachesTheHiddenWindowAndMergesIntoTheSiteList) {
  ASSERT_NE(m_.host().FindWindow("Corvina"), nullptr);
  // The merge filters survivors by the adapter's own channel list.
  EXPECT_TRUE(m_.Read(p_, [] { return corvina::g_pfnBuildChannelList == &corvina::BuildChannelList; }));
  Scan();
  // UM_SCAN_READY was handled by the hidden window itself.
  EXPECT_EQ(ScanPending(), 0);
  EXPECT_THAT(Staging(), UnorderedElementsAre("HomeNet", "Cafe", "Office5"));
  EXPECT_EQ(m_.Read(p_, [] { return corvina::g_bScanThreadBusy.load(); }), 0);

  Merge();
  const auto site = SiteList();
  EXPECT_THAT(site, UnorderedElementsAre("HomeNet", "Cafe", "Office5"));
  EXPECT_EQ(m_.Read(p_, [] { return Ssids(corvina::g_pScanResult); }), site);
}

TEST_F(ScanWiring, NetworkThatLeftTheAirAgesOutAfterFifteenSeconds) {
  Scan();
  Merge();
  ASSERT_EQ(SiteList().size(), 3u);
  ASSERT_EQ(air().Remove("Cafe"), 1);

  m_.host().RunFor(13500);  // last heard about 13.6 s ago
  Scan();
  EXPECT_THAT(Staging(), UnorderedElementsAre("HomeNet", "Office5"));
  Merge();
  auto site = SiteList();
  ASSERT_EQ(site.size(), 3u);
  EXPECT_EQ(site.back(), "Cafe");  // survivors follow the fresh scan

  m_.host().RunFor(1500);  // past 15 s
  Scan();
  Merge();
  EXPECT_THAT(SiteList(), UnorderedElementsAre("HomeNet", "Office5"));
}

TEST_F(ScanWiring, ScanFailureAlsoEndsThePendingScan) {
  m_.host().RunOn(p_, [] { corvina::g_pHideDlg->m_Wlan.SetRadio(0); });
  m_.host().RunFor(50);
  Scan();
  EXPECT_EQ(ScanPending(), 0);
  EXPECT_THAT(Staging(), IsEmpty());
}

TEST_F(ScanWiring, ConnectKeepsScansQuietForFifteenSeconds) {
  m_.host().RunOn(p_, [] {
    corvina::NDIS_802_11_SSID ssid{};
    ssid.SsidLength = 4;
    std::memcpy(ssid.Ssid, "Cafe", 4);
    corvina::g_pHideDlg->m_Wlan.Connector()->Connect(u"", u"", 1, ssid, 3, 0, 0, /*quiet=*/1);
  });
  Scan();
  EXPECT_EQ(ScanPending(), 1);  // nothing reached the hidden window
  m_.host().RunFor(14000);
  Scan();
  EXPECT_EQ(ScanPending(), 1);
  m_.host().RunFor(2000);
  Scan();
  EXPECT_EQ(ScanPending(), 0);
  EXPECT_THAT(Staging(), UnorderedElementsAre("HomeNet", "Cafe", "Office5"));
}

TEST_F(ScanWiring, RadioOffWithTheMainWindowClosedLeavesTheListsAlone) {
  Scan();
  Merge();
  m_.host().RunOn(p_, [] { corvina::g_pHideDlg->m_Wlan.SetRadio(0); });
  m_.host().RunFor(50);
  EXPECT_EQ(Staging().size(), 3u);
  EXPECT_EQ(SiteList().size(), 3u);
}

class ScanWiringWithMainWindow : public ScanWiring {
 protected:
  ScanWiringWithMainWindow() : ScanWiring("") {}
};

TEST_F(ScanWiringWithMainWindow, RadioOffEmptiesStagingAndSiteList) {
  ASSERT_EQ(m_.Read(p_, [] { return corvina::g_pHideDlg->IsMainDlgOpen(); }), 1);
  Scan();
  Merge();
  ASSERT_EQ(SiteList().size(), 3u);

  // The service reports the radio off on its own thread (UM_RADIO_OFF).
  m_.host().RunOn(p_, [] { corvina::g_pHideDlg->m_Wlan.SetRadio(0); });
  m_.host().RunFor(50);
  EXPECT_THAT(Staging(), IsEmpty());
  EXPECT_THAT(SiteList(), IsEmpty());
  // A merge afterwards brings nothing heard before the radio went off back.
  Merge();
  EXPECT_THAT(SiteList(), IsEmpty());
}

}  // namespace
