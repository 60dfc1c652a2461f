// The site list refreshed from the driver's own BSSID list (timer 11) on the
// virtual clock: the retries while the driver has nothing, a network on a
// channel the country region does not allow, and what the site survey and
// WPS pages then show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/AdapterBssidList.h"
#include "platform/sim/Clock.h"
#include "station/device/NdisTypes.h"
#include "station/settings/PageWPSDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/ScanLists.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using corvina::CPageSiteSurveyDlg;
using corvina::CPageWPSDlg;
using surveytest::SurveyMachine;

namespace {

constexpr uint32_t kBssidList = 0x0D010217;

const char kAir[] =
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n";

// Heard by the driver only after the utility's own scans at start-up.
sim::AirNetwork Network(const char* ssid, int channel, int last) {
  sim::AirNetwork n;
  n.ssid = ssid;
  const uint8_t bssid[6] = {0x00, 0x11, 0x22, 0x33, 0x55, static_cast<uint8_t>(last)};
  std::memcpy(n.bssid, bssid, 6);
  n.channel = channel;
  n.rssi = -40;
  n.security = "wpa2-psk";
  n.key = "driftwood-key";
  n.wps = true;
  n.ht = true;
  return n;
}

class DriverScanRefresh : public ::testing::Test {
 protected:
  DriverScanRefresh() : m_(kAir) {
    m_.ClickTab(corvina::IDC_TAB_SITESURVEY);
    m_.host().RunFor(6000);  // the start-up scans and the rescan of timer 8 are over
    start_ = Now();
  }
  uint64_t Now() { return m_.host().machine().Get<sim::Clock>().NowMs(); }
  // When the driver was asked for its list, relative to the test's start.
  std::vector<uint64_t> Queries() {
    std::vector<uint64_t> at;
    for (const auto& r : m_.adapter()->Log())
      if (!r.set && r.oid == kBssidList && r.timeMs >= start_) at.push_back(r.timeMs - start_);
    return at;
  }
  std::vector<std::string> SiteList() {
    return m_.Read([] {
      std::vector<std::string> out;
      for (const auto& [at, length] : corvina::ScanListEntries(corvina::g_pSiteList, corvina::kScanBufferSize)) {
        (void)length;
        corvina::NDIS_WLAN_BSSID_EX e{};
        std::memcpy(&e, corvina::g_pSiteList + at, corvina::kBssidExHeaderSize);
        out.emplace_back(reinterpret_cast<const char*>(e.Ssid.Ssid), e.Ssid.SsidLength);
      }
      return out;
    });
  }
  void Refresh() {
    m_.Do([] { corvina::g_pHideDlg->RefreshScanFromDriver(); });
  }
  bool TimerArmed() {
    return m_.Read([] { return ::KillTimer(corvina::g_pHideDlg->m_hWnd, corvina::TIMER_SCAN_REFRESH) != FALSE; });
  }
  std::string SurveyList() { return m_.Control(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_LIST); }

  SurveyMachine m_;
  uint64_t start_ = 0;
};

TEST_F(DriverScanRefresh, EmptyListIsAskedForAgainEverySecondUntilTheDriverHearsSomething) {
  m_.air().Clear();
  Refresh();
  m_.host().RunFor(999);
  EXPECT_THAT(Queries(), ElementsAre(0u));
  m_.host().RunFor(1);
  EXPECT_THAT(Queries(), ElementsAre(0u, 1000u));
  m_.air().Add(Network("Driftwood", 6, 1));
  m_.host().RunFor(1000);
  EXPECT_THAT(Queries(), ElementsAre(0u, 1000u, 2000u));
  // The answer came with the second retry: the merge put it first.
  EXPECT_EQ(SiteList().front(), "Driftwood");
  m_.host().RunFor(10000);
  EXPECT_EQ(Queries().size(), 3u);
}

TEST_F(DriverScanRefresh, RetriesEndAfterThreeAndTheOldEntriesStay) {
  ASSERT_THAT(SiteList(), ElementsAre("Cafe"));
  m_.air().Clear();
  Refresh();
  m_.host().RunFor(5000);
  EXPECT_THAT(Queries(), ElementsAre(0u, 1000u, 2000u, 3000u));
  EXPECT_FALSE(TimerArmed());
  // Heard less than 15 s ago: an empty driver list does not drop it.
  EXPECT_THAT(SiteList(), ElementsAre("Cafe"));
  // The next refresh gets its retries again.
  Refresh();
  m_.host().RunFor(1000);
  EXPECT_EQ(Queries().size(), 6u);
}

TEST_F(DriverScanRefresh, NetworksOnChannelsTheRegionForbidsAreDropped) {
  // Country region 0 allows channels 1 to 11.
  m_.air().Add(Network("Driftwood", 6, 1));
  m_.air().Add(Network("FarShore", 14, 2));
  m_.air().Add(Network("Bay13", 13, 3));
  Refresh();
  EXPECT_THAT(Queries(), ElementsAre(0u));
  EXPECT_THAT(SiteList(), ElementsAre("Cafe", "Driftwood"));
  EXPECT_FALSE(TimerArmed());
}

TEST_F(DriverScanRefresh, SurveyShowsTheDriversNetworksWithTheirElements) {
  m_.air().Add(Network("Driftwood", 6, 1));
  Refresh();
  // The refresh leaves the survey's list as it was and its buttons off
  // until the page's own tick.
  EXPECT_THAT(SurveyList(), Not(HasSubstr("Driftwood")));
  EXPECT_THAT(m_.Control(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_RESCAN), HasSubstr("disabled"));
  m_.Do([] { corvina::g_pHideDlg->RefreshPagesAfterDriverScan(); });
  // The elements were read past the beacon's fixed fields: HT, WPS and
  // WPA2-PSK show as for a network Native WiFi reported.
  EXPECT_THAT(SurveyList(), HasSubstr("|  | Driftwood | #1 | 6 |  | #3 | #4 | #9 | #8 | 100% |  |"));
  EXPECT_THAT(SurveyList(), HasSubstr("|  | Cafe | #1 | 11 |"));
}

TEST_F(DriverScanRefresh, WpsPageListsTheDriversWpsNetworksAndGetsItsButtonsBack) {
  m_.ClickTab(corvina::IDC_TAB_WPS);
  m_.host().RunFor(2500);
  HWND page = m_.Read([this] { return m_.Main()->m_pWpsPage->m_hWnd; });
  EXPECT_THAT(m_.Control(page, CPageWPSDlg::IDC_AP_LIST), Not(HasSubstr("Driftwood")));
  m_.air().Clear();
  Refresh();
  // While the driver has nothing yet the page's scan buttons wait.
  EXPECT_THAT(m_.Control(page, CPageWPSDlg::IDC_RESCAN), HasSubstr("disabled"));
  EXPECT_THAT(m_.Control(page, CPageWPSDlg::IDC_PBC), HasSubstr("disabled"));
  m_.air().Add(Network("Driftwood", 6, 1));
  m_.host().RunFor(1000);
  EXPECT_THAT(m_.Control(page, CPageWPSDlg::IDC_AP_LIST), HasSubstr("Driftwood"));
  EXPECT_THAT(m_.Control(page, CPageWPSDlg::IDC_RESCAN), Not(HasSubstr("disabled")));
  EXPECT_THAT(m_.Control(page, CPageWPSDlg::IDC_PBC), Not(HasSubstr("disabled")));
}

TEST(DriverBssidList, EntriesFollowOneAnotherWithTheBeaconsFixedFieldsFirst) {
  sim::AirNetwork hidden = Network("Quiet", 36, 9);
  hidden.hidden = true;
  hidden.adhoc = true;
  const std::vector<uint8_t> list = sim::BssidListOf({Network("Driftwood", 6, 1), hidden});
  uint32_t count = 0, first = 0, second = 0;
  std::memcpy(&count, list.data(), 4);
  std::memcpy(&first, list.data() + 4, 4);
  std::memcpy(&second, list.data() + 4 + first, 4);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(4 + first + second, list.size());
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, list.data() + at, 4);
    return v;
  };
  const size_t a = 4, b = 4 + first;
  EXPECT_EQ(u32(a + 12), 9u);                            // SSID length
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.data() + a + 16), 9), "Driftwood");
  EXPECT_EQ(u32(a + 48), 1u);                            // privacy
  EXPECT_EQ(static_cast<int32_t>(u32(a + 52)), -40);     // RSSI
  EXPECT_EQ(u32(a + 72), 2437000u);                      // DSConfig
  EXPECT_EQ(u32(a + 92), 1u);                            // infrastructure
  EXPECT_EQ(first, 116 + u32(a + 112));
  EXPECT_EQ(list[a + 116 + 8], 100);                     // beacon interval, after the timestamp
  EXPECT_EQ(list[a + 116 + 12], 0);                      // then the SSID element
  EXPECT_EQ(list[a + 116 + 13], 9);
  EXPECT_EQ(u32(b + 12), 0u);                            // a hidden network's SSID is empty
  EXPECT_EQ(u32(b + 72), 5180000u);
  EXPECT_EQ(u32(b + 92), 0u);                            // ad hoc
}

}  // namespace
