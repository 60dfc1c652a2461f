// The network detail panel opened by a double click in the survey: its
// General, WPS, CCX and 802.11n tabs for networks with crafted beacons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "station/settings/Page80211nDlg.h"
#include "station/settings/PageGeneralDlg.h"
#include "station/survey/APDetailInfoDlg.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::HasSubstr;
using ::testing::Not;
using corvina::CAPDetailInfoDlg;
using surveytest::SurveyMachine;

namespace {

// In SSID order: Alpha (WEP, listed rates), Beta (HT and WPS), Delta (a
// WPA element with a Cisco group cipher), Gamma (open, 5 GHz).
const char kAir[] =
    "[network]\nssid=Alpha\nbssid=00:22:33:44:55:01\nchannel=3\nsignal=-66\nbeacon=200\nsecurity=wep\nkey=abcde\n"
    "rates=82,84,8B,96,0C,12,18,24\n"
    "[network]\nssid=Delta\nbssid=00:22:33:44:55:04\nchannel=1\nsignal=-50\nsecurity=open\n"
    "vendor_ie=DD100050F20101000040960101000050F202\n"
    "[network]\nssid=Beta\nbssid=00:22:33:44:55:02\nchannel=11\nsignal=-45\nsecurity=wpa2-psk\nkey=beta beta\n"
    "ht=1\nwps=1\n"
    "[network]\nssid=Gamma\nbssid=00:22:33:44:55:03\nchannel=40\nsignal=-80\nsecurity=open\n";

class DetailPanel : public ::testing::Test {
 protected:
  DetailPanel() : m_(kAir) {
    m_.ClickTab(corvina::IDC_TAB_SITESURVEY);
    m_.host().RunFor(2100);
  }
  // Double-clicks the row and returns the panel's text view.
  std::string Open(int row) {
    m_.ClickRow(m_.ListHwnd(), row, /*twice=*/true);
    m_.host().RunFor(50);
    return m_.View(m_.PanelHwnd(corvina::PANEL_AP_DETAIL));
  }
  std::string Line(int id) { return m_.Control(m_.PanelHwnd(corvina::PANEL_AP_DETAIL), id); }
  // A control of one tab page (the pages share control ids).
  HWND Tab(int index) {
    return m_.Read([this, index] {
      auto* detail = static_cast<CAPDetailInfoDlg*>(m_.Main()->Panel(corvina::PANEL_AP_DETAIL));
      CWnd* pages[] = {reinterpret_cast<CWnd*>(detail->m_pGeneral), reinterpret_cast<CWnd*>(detail->m_pWps),
                       reinterpret_cast<CWnd*>(detail->m_pCcx), reinterpret_cast<CWnd*>(detail->m_p80211n)};
      return pages[index]->m_hWnd;
    });
  }
  std::string General(int id) { return m_.Control(Tab(0), id); }
  std::string Wps(int id) { return m_.Control(Tab(1), id); }
  std::string Ccx(int id) { return m_.Control(Tab(2), id); }
  SurveyMachine m_;
};

TEST_F(DetailPanel, GeneralTabOfAWepNetworkWithListedRates) {
  const std::string view = Open(0);
  EXPECT_THAT(view.substr(0, view.find('\n')), HasSubstr(" visible"));
  EXPECT_THAT(General(1131), HasSubstr("\"Alpha\""));
  EXPECT_THAT(General(1132), HasSubstr("\"00-22-33-44-55-01\""));
  EXPECT_THAT(General(1216), HasSubstr("\"Unknown\""));
  EXPECT_THAT(General(1219), HasSubstr("\"WEP\""));  // privacy without a security element
  EXPECT_THAT(General(1031), HasSubstr("\"3 <--> 2422 MHz\""));
  EXPECT_THAT(General(1037), HasSubstr("\"Infrastructure\""));
  EXPECT_THAT(General(1278), HasSubstr("\"200\""));
  EXPECT_THAT(General(1223), HasSubstr("\"Supported Rates: 1, 2, 5.5, 6, 9, 11, 12, 18\""));
  EXPECT_THAT(General(1221), HasSubstr("pos=60/100"));  // -66 dBm
  EXPECT_EQ(m_.Read([this] {
              return static_cast<CAPDetailInfoDlg*>(m_.Main()->Panel(corvina::PANEL_AP_DETAIL))->m_pGeneral->m_Signal.m_crStart;
            }),
            0x32E6FAu);
  // The tabs' buttons and the panel's Close.
  EXPECT_THAT(Line(1244), HasSubstr("\"General\" visible"));
  EXPECT_THAT(Line(1144), HasSubstr("\"Close\" visible"));
  // No HT Information element: no 802.11n tab.
  EXPECT_THAT(Line(1247), HasSubstr("hidden"));
}

TEST_F(DetailPanel, CcxTabReadsTheVendorElement) {
  Open(2);  // Delta
  EXPECT_THAT(Ccx(1284), HasSubstr("\"FALSE\""));
  EXPECT_THAT(Ccx(1285), HasSubstr("\"TRUE\""));
  EXPECT_THAT(Ccx(1286), HasSubstr("\"TRUE\""));
  Open(3);  // Gamma: no Cisco element
  for (int id : {1284, 1285, 1286}) EXPECT_THAT(Ccx(id), HasSubstr("\"FALSE\"")) << id;
}

TEST_F(DetailPanel, WpsTabOfANetworkWithAndWithoutTheElement) {
  Open(1);
  EXPECT_THAT(Wps(1216), HasSubstr("\"WPA2-PSK\""));
  EXPECT_THAT(Wps(1217), HasSubstr("\"AES\""));
  EXPECT_THAT(Wps(1221), HasSubstr("\"Configured\""));
  EXPECT_THAT(Wps(1222), Not(HasSubstr("Unknown")));
  EXPECT_THAT(Wps(1209), HasSubstr("\"Device Password ID\""));
  Open(3);
  // Without the element every value reads "Unknown" but the device
  // password ID, which stays empty.
  for (int id : {1218, 1220, 1221, 1222, 1223, 1225, 1226}) EXPECT_THAT(Wps(id), HasSubstr("\"Unknown\"")) << id;
  EXPECT_THAT(Wps(1219), HasSubstr("[1219] Static \"\""));
}

TEST_F(DetailPanel, HtNetworkShowsItsTabAndHighestRate) {
  Open(1);
  EXPECT_THAT(Line(1247), HasSubstr("\"802.11n\" visible"));
  // 40 MHz with its short guard interval, MCS 0 to 15.
  EXPECT_THAT(m_.View(Tab(0)), HasSubstr("\n\nMax Supported Rate: 300.0\""));
  // The tab's rows: 64, headings without a value.
  const auto rows = m_.Read([this] {
    auto* detail = static_cast<CAPDetailInfoDlg*>(m_.Main()->Panel(corvina::PANEL_AP_DETAIL));
    return detail->m_p80211n->m_Rows;
  });
  ASSERT_EQ(rows.size(), 64u);
  EXPECT_EQ(rows[0].Header, 1);
  EXPECT_EQ(rows[0].Value, CString(""));
  EXPECT_EQ(rows[8].Property, CString("HT Capability"));
  EXPECT_EQ(rows[8].Value, CString("TRUE"));
  // Gamma has no HT Information element: every value "n/a".
  Open(3);
  EXPECT_THAT(Line(1247), HasSubstr("hidden"));
  const auto plain = m_.Read([this] {
    auto* detail = static_cast<CAPDetailInfoDlg*>(m_.Main()->Panel(corvina::PANEL_AP_DETAIL));
    return detail->m_p80211n->m_Rows;
  });
  ASSERT_EQ(plain.size(), 64u);
  for (const auto& row : plain) EXPECT_EQ(row.Value, row.Header ? CString("") : CString("n/a"));
}

TEST_F(DetailPanel, SignalBarAndTabsStandWholeWhereThePanelPutsThem) {
  Open(0);
  // The bar lies inside the client area of every window it sits in, so no
  // edge of it is cut, and the tab buttons stand above the page.
  const HWND general = Tab(0);
  const HWND bar = m_.host().FindControl(general, "1221", nullptr);
  ASSERT_NE(bar, nullptr);
  RECT barRect{};
  ASSERT_TRUE(::GetWindowRect(bar, &barRect));
  for (HWND w = ::GetParent(bar); w && ::GetParent(w); w = ::GetParent(w)) {
    RECT client{};
    ::GetClientRect(w, &client);
    ::MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_TRUE(barRect.left >= client.left && barRect.top >= client.top && barRect.right <= client.right &&
                barRect.bottom <= client.bottom)
        << "the bar " << barRect.top << ".." << barRect.bottom << " is cut by a window of " << client.top << ".."
        << client.bottom;
  }
  RECT page{}, button{};
  ::GetWindowRect(general, &page);
  ::GetWindowRect(m_.host().FindControl(m_.PanelHwnd(corvina::PANEL_AP_DETAIL), "1244", nullptr), &button);
  EXPECT_LE(button.bottom, page.top);
}

TEST_F(DetailPanel, AUserScrollsThe80211nListToItsLastRow) {
  Open(1);  // Beta, an 802.11n network
  m_.host().Click(m_.host().FindControl(m_.PanelHwnd(corvina::PANEL_AP_DETAIL), "1247", nullptr));
  m_.host().RunFor(20);
  const HWND list = m_.host().FindControl(Tab(3), "1279", nullptr);
  ASSERT_NE(list, nullptr);
  const std::string first = m_.host().TextView(list);
  EXPECT_THAT(first, HasSubstr("listview \"\" scrolls, rows 1.."));
  EXPECT_THAT(first, HasSubstr(" of 64 in view"));
  EXPECT_THAT(first, Not(HasSubstr("\"Basic MCS Set 3\"")));
  ASSERT_TRUE(m_.host().Scroll(list, "pagedown", 8));
  m_.host().RunFor(20);
  const std::string last = m_.host().TextView(list);
  EXPECT_THAT(last, HasSubstr("..64 of 64 in view"));
  EXPECT_THAT(last, HasSubstr("| \"Basic MCS Set 3\""));
  EXPECT_THAT(last, Not(HasSubstr("\"Secondary Channel Offset element\"")));
}

TEST_F(DetailPanel, CloseReturnsToTheLinkStatusPanel) {
  Open(3);
  m_.host().Click(m_.PanelHwnd(corvina::PANEL_AP_DETAIL), CAPDetailInfoDlg::IDC_CLOSE);
  m_.host().RunFor(20);
  const std::string detail = m_.View(m_.PanelHwnd(corvina::PANEL_AP_DETAIL));
  EXPECT_THAT(detail.substr(0, detail.find('\n')), HasSubstr(" hidden"));
  const std::string link = m_.View(m_.PanelHwnd(corvina::PANEL_LINK_STATUS));
  EXPECT_THAT(link.substr(0, link.find('\n')), HasSubstr(" visible"));
}

TEST(DetailPanelHt, The80211nTabShowsEachFieldInItsOwnRow) {
  // Every field of the HT elements has a value of its own here, so a row
  // that shows its neighbour's field cannot pass: Secondary Channel Offset
  // 1, extended capabilities bit 0, neighbour report bits 11 and 12, HT
  // capabilities 0x4A6B with A-MPDU parameters 0x1F and byte 17 set, HT
  // operation on channel 11 with bytes 0xB5, 0x0016, 0x0A60 and the basic
  // MCS words 255, 65280, 0 and 0x80000001.
  SurveyMachine m("[network]\nssid=Eta\nbssid=00:22:33:44:55:07\nchannel=11\nsignal=-50\nsecurity=open\n"
                  "vendor_ie=3E030100007F0101340D000000000000001800000000002D1A6B4A1FFFFF0000000000000000000001000000000000000000003D160BB51600600AFF00000000FF00000000000001000080\n");
  m.ClickTab(corvina::IDC_TAB_SITESURVEY);
  m.host().RunFor(2100);
  m.ClickRow(m.ListHwnd(), 0, /*twice=*/true);
  m.host().RunFor(50);
  EXPECT_THAT(m.Control(m.PanelHwnd(corvina::PANEL_AP_DETAIL), 1247), HasSubstr("\"802.11n\" visible"));
  const HWND tab = m.Read([&m] {
    return static_cast<CAPDetailInfoDlg*>(m.Main()->Panel(corvina::PANEL_AP_DETAIL))->m_p80211n->m_hWnd;
  });
  const std::string list = m.Control(tab, 1279) + "\n";
  struct Row {
    const char* property;
    const char* value;  // nullptr: a heading
  } rows[] = {
      {"Secondary Channel Offset element", nullptr},
      {"Secondary Channel Offset", "1"},
      {"Extended Capabilities information element", nullptr},
      {"HT Information Exchange Support", "TRUE"},
      {"Neighbor Report element", nullptr},
      {"Mobility Domain", "TRUE"},
      {"High Throughput", "TRUE"},
      {"HT Capabilities element", nullptr},
      {"HT Capability", "TRUE"},
      {"LDPC Coding Capability", "TRUE"},
      {"Supported Channel Width Set", "1"},
      {"SM Power Save", "2"},
      {"Greenfield", "FALSE"},
      {"Short GI for 20 MHz", "TRUE"},
      {"Short GI for 40 MHz", "TRUE"},
      {"Tx STBC", "FALSE"},
      {"Rx STBC", "2"},
      {"HT-delayed BlockAck", "FALSE"},
      {"Maximum A-MSDU Length", "1"},
      {"DSSS/CCK Mode in 40MHz", "FALSE"},
      {"PSMP Support", "FALSE"},
      {"HT Capability PSMP Support", "FALSE"},
      {"Maximum A-MSDU Length", "FALSE"},
      {"Forty MHz Intolerant", "TRUE"},
      {"L-SIG TXOP Protection Support", "FALSE"},
      {"A-MPDU Parameters field", nullptr},
      {"Maximum Rx A-MPDU Factor", "3"},
      {"Minimum MPDU Start Spacing", "12"},
      {"Supported MCS Set field", nullptr},
      {"Tx MCS Set Defined", "TRUE"},
      {"Tx Rx MCS Set Not Equal", "FALSE"},
      {"Tx Maximum Number Spatial Streams Supported", "0"},
      {"Tx Unequal Modulation Support", "FALSE"},
      {"HT Capabilities Info", nullptr},
      {"DSS/CCK Mode in 40 MHz", "FALSE"},
      {"HT Information PSMP Support", "FALSE"},
      {"A-MPDU Parameters", nullptr},
      {"Maximum Rx A-MPDU Factor", "0"},
      {"Minimum MPDU Start Spacing", "0"},
      {"HT Extended Capabilities", nullptr},
      {"+HTC Support", "FALSE"},
      {"RD Responder", "FALSE"},
      {"HT Information element", nullptr},
      {"Primary Channel", "11"},
      {"HT Information Secondary Channel Offset", "1"},
      {"STA Channel Width", "1"},
      {"RIFS Mode", "FALSE"},
      {"PSMP STAs Only", "TRUE"},
      {"Service Interval Granularity", "5"},
      {"Operating Mode", "2"},
      {"Non-greenfield STAs Present", "TRUE"},
      {"Transmit Burst Limit", "FALSE"},
      {"OBSS None-HT STAs Present", "TRUE"},
      {"Dual Beacon", "TRUE"},
      {"Dual CTS Protection", "TRUE"},
      {"Secondary Beacon", "FALSE"},
      {"L-SIG TXOP Protection Full Support", "FALSE"},
      {"PCO Active", "TRUE"},
      {"PCP Phase", "FALSE"},
      {"Basic MCS Set", "TRUE"},
      {"Basic MCS Set 0", "255"},
      {"Basic MCS Set 1", "65280"},
      {"Basic MCS Set 2", "0"},
      {"Basic MCS Set 3", "-2147483647"},
  };
  size_t at = 0;
  for (const Row& r : rows) {
    const std::string line = std::string("| ") + r.property + " | " + (r.value ? r.value : "") + " |\n";
    const size_t found = list.find(line, at);
    EXPECT_NE(found, std::string::npos) << "row " << r.property << " = " << (r.value ? r.value : "(heading)");
    if (found != std::string::npos) at = found + line.size() - 1;
  }
}

TEST(DetailPanelHt, TheHighestRateTakesTheShortGuardIntervalOfTheNetworksWidth) {
  // MCS 0 to 15 offered; the capability word decides width and guard interval.
  struct Case {
    const char* name;
    const char* capability;  // the element's two bytes, low first
    const char* rate;
  } cases[] = {
      {"40 MHz, both short", "6200", "300.0"},
      {"40 MHz, short at 20 only", "2200", "270.0"},
      {"40 MHz, short at 40 only", "4200", "300.0"},
      {"20 MHz, short at 20", "2000", "144.4"},
      {"20 MHz, short at 40 only", "4000", "130.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurveyMachine m(std::string("[network]\nssid=Zeta\nbssid=00:22:33:44:55:08\nchannel=6\nsignal=-50\n"
                                "security=open\nvendor_ie=2D1A") +
                    c.capability + "00FFFF" + std::string(42, '0') + "\n");
    m.ClickTab(corvina::IDC_TAB_SITESURVEY);
    m.host().RunFor(2100);
    m.ClickRow(m.ListHwnd(), 0, /*twice=*/true);
    m.host().RunFor(50);
    const HWND general = m.Read([&m] {
      return static_cast<CAPDetailInfoDlg*>(m.Main()->Panel(corvina::PANEL_AP_DETAIL))->m_pGeneral->m_hWnd;
    });
    EXPECT_THAT(m.View(general), HasSubstr(std::string("Max Supported Rate: ") + c.rate + "\""));
  }
}

}  // namespace
