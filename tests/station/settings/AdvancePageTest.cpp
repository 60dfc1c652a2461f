// The advanced settings page: what it shows from the class key and the
// driver, and what Apply writes into the registry and sends to the driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/Disk.h"
#include "platform/sim/Paint.h"
#include "station/settings/PageAdvanceDlg.h"
#include "tests/platform/PngPicture.h"
#include "tests/station/settings/SettingsMachine.h"

using namespace corvina;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using settingstest::SettingsMachine;

namespace {

constexpr char kClassKey[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";
constexpr char kTcp[] = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";

// The program ini with the 802.11n group and the region lists shown.
std::string Ini(const std::string& advance = "HT Setting=1\r\n", const std::string& showRegion = "1") {
  return "[CountryRegion]\r\nShowCountryRegion=" + showRegion + "\r\n[Advance]\r\nOpenFile=0\r\n" + advance +
         "[Page]\r\n11n Setting=1\r\n";
}

// Class-key values the driver's installer left, as "Name=sz:text" lines.
std::string ClassKey(const std::string& values) { return std::string("[registry]\nkey=") + kClassKey + "\n" + values; }

class AdvanceMachine : public SettingsMachine {
 public:
  explicit AdvanceMachine(const std::string& overlay = "", const std::string& ini = Ini())
      : SettingsMachine(overlay, ini) {
    ClickTab(IDC_TAB_ADVANCE);
    page = Read([this] { return Main()->m_pAdvancePage->m_hWnd; });
  }
  std::string View() { return host().TextView(page); }
  // The line of the text view that shows control `id` ("" when hidden).
  std::string Line(int id) {
    const std::string view = View();
    const size_t at = view.find("[" + std::to_string(id) + "] ");
    return at == std::string::npos ? std::string() : view.substr(at, view.find('\n', at) - at);
  }
  void Apply() {
    Mark();
    Click(page, IDC_ADV_APPLY);
  }
  HWND page = nullptr;
};

}  // namespace

TEST(AdvancePage, ShowsTheStoredSettingsWithThe80211nGroup) {
  // TransmitSetting 0x001C9A19: mode 9, MCS Auto, BW and GI Auto, STBC none,
  // extension below, HT mode 3 (bit 20 set).
  AdvanceMachine m(ClassKey("WirelessMode=sz:9\nTXBurst=sz:1\nTransmitSetting=dword:0x001C9A19\n"
                            "CCX2Control=dword:0x00003720\nCountryRegion=sz: 2\n"));
  const std::string view = m.View();
  EXPECT_THAT(view, HasSubstr("[1107] combo \"2.4 GHz\" (3 items)"));
  EXPECT_THAT(view, HasSubstr("[1109] checkbox \"\" checked"));
  EXPECT_THAT(view, HasSubstr("[1117] checkbox \"\" checked"));
  EXPECT_THAT(view, HasSubstr("[1106] edit \"-55\"\n"));
  EXPECT_THAT(view, HasSubstr("[1000] combo \"2: CH10-11\" (8 items)"));
  EXPECT_THAT(view, HasSubstr("[1288] radio \"\" checked"));  // HT mode 3
  EXPECT_THAT(view, HasSubstr("[4276] radio \"\" checked"));  // GI Auto
  EXPECT_THAT(view, HasSubstr("[3277] radio \"\" checked"));  // STBC none
  EXPECT_THAT(view, HasSubstr("[1279] combo \"Auto\" (18 items)"));
  // A 2.4 GHz band hides the 5 GHz row; the rate label and the extension
  // channel never show.
  EXPECT_THAT(view, Not(HasSubstr("[1001]")));
  EXPECT_THAT(view, Not(HasSubstr("[1280]")));
  EXPECT_THAT(view, Not(HasSubstr("[1287]")));
  EXPECT_THAT(view, HasSubstr("[3274] radio \"\" checked"));  // BW Auto as stored

  // A region of fewer than five channels allows only 20 MHz; a wider one
  // Auto again.
  m.Pick(m.page, IDC_ADV_REGION24, 3);  // "3: CH10-13"
  EXPECT_THAT(m.Line(3273), HasSubstr("checked"));
  m.Pick(m.page, IDC_ADV_REGION24, 0);  // "0: CH1-11"
  EXPECT_THAT(m.Line(3274), HasSubstr("checked"));
}

TEST(AdvancePage, TheHtSwitchOffHidesThe80211nGroupAndBgProtectionFollowsItsOwnSwitch) {
  struct Case {
    const char* name;
    std::string advance;
    bool ht, bg;
  } cases[] = {
      {"neither", "", false, false},
      {"ht", "HT Setting=1\r\n", true, false},
      {"bg", "BgProtection=1\r\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdvanceMachine m("", Ini(c.advance));
    const std::string view = m.View();
    EXPECT_EQ(view.find("[1279] combo") != std::string::npos, c.ht);
    EXPECT_EQ(view.find("[3282] radio") != std::string::npos, c.ht);
    EXPECT_EQ(view.find("[1207] button") != std::string::npos, c.bg);
    EXPECT_THAT(view, Not(HasSubstr("[1044]")));  // the TX-rate list stays hidden
  }
}

TEST(AdvancePage, ApplyWritesTheClassKeyAndSendsTheRequestsInOrder) {
  AdvanceMachine m(ClassKey("WirelessMode=sz:5\nTXBurst=sz:0\nCCX2Control=dword:0x00004601\n"));
  m.Pick(m.page, IDC_ADV_REGION24, 5);  // "5: CH1-14"
  m.Pick(m.page, IDC_ADV_REGION5, 12);
  m.Click(m.page, IDC_ADV_TX_BURST);
  m.Click(m.page, IDC_ADV_HT_11G);     // HT mode 3
  m.Click(m.page, IDC_ADV_GI_AUTO);
  m.Pick(m.page, IDC_ADV_MCS, 8);      // MCS 7
  m.Apply();
  m.host().RunFor(100);

  EXPECT_EQ(m.ClassKeyText("ShowAuthStatus"), "0");
  EXPECT_EQ(m.ClassKeyText("WirelessMode"), "5");
  EXPECT_EQ(m.ClassKeyText("TXBurst"), "1");
  EXPECT_EQ(m.ClassKeyText("BGProtection"), "0");
  EXPECT_EQ(m.ClassKeyText("CountryRegion"), " 5");
  EXPECT_EQ(m.ClassKeyText("CountryRegionABand"), "12");
  EXPECT_EQ(m.ClassKeyText("AdhocOfdm"), "5");
  EXPECT_EQ(m.ClassKeyText("TransRate"), "0");
  // Fast roaming off: bit 5 clear, 70 in the second byte, bit 0 kept.
  EXPECT_EQ(m.ClassKeyDword("CCX2Control"), 0x4601);
  // Mode 5, MCS 7, BW Auto (a region of 14 channels), GI Auto, two streams,
  // HT mode 3 in bits 19-20.
  EXPECT_EQ(m.ClassKeyDword("TransmitSetting"), 0x00189875);

  auto requests = m.Requests({0xFF8C0002, 0xFF0C0028, 0xFF8C0028, 0xFF710111, 0xFFF10111, 0xFF8C0003,
                              0xFF810210, 0xFFF1011E});
  // The regions changed: the executor's reconnect sends its own requests
  // after the apply's.
  ASSERT_GE(requests.size(), 8u);
  requests.resize(8);
  EXPECT_THAT(requests, ElementsAre("set 0xFF8C0002 05 00 00 00", "query 0xFF0C0028",
                                    "set 0xFF8C0028 05 00 00 00 02 03 00 07 01 00 01 00", "query 0xFF710111",
                                    "set 0xFFF10111 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 00 00 "
                                    "00 00 00 00 00 00 00 00 00 00",
                                    "set 0xFF8C0003 05 0C 00 00", "set 0xFF810210 6C 00 00 00 00 00 00 00",
                                    "set 0xFFF1011E 01 46 00 00"));
}

TEST(AdvancePage, TheTcpWindowBoxWritesOrDeletesTheFourTcpipValues) {
  AdvanceMachine m(std::string("[registry]\nkey=") + kTcp + "\nSackOpts=dword:7\n");
  EXPECT_THAT(m.Line(IDC_ADV_TCP_WINDOW), Not(HasSubstr("checked")));
  m.Click(m.page, IDC_ADV_TCP_WINDOW);
  m.Apply();
  EXPECT_EQ(m.Dword(kTcp, "TCPWindowSize"), 65536);
  EXPECT_EQ(m.Dword(kTcp, "SackOpts"), 1);
  EXPECT_EQ(m.Dword(kTcp, "TcpMaxDupAcks"), 2);
  EXPECT_EQ(m.Dword(kTcp, "Tcp1323Opts"), 1);

  // Shown again, the box follows TCPWindowSize; off deletes all four.
  m.ClickTab(IDC_TAB_SITESURVEY);
  m.ClickTab(IDC_TAB_ADVANCE);
  EXPECT_THAT(m.Line(IDC_ADV_TCP_WINDOW), HasSubstr("checked"));
  m.Click(m.page, IDC_ADV_TCP_WINDOW);
  m.Apply();
  for (const char* name : {"TCPWindowSize", "SackOpts", "TcpMaxDupAcks", "Tcp1323Opts"})
    EXPECT_EQ(m.Dword(kTcp, name), -1) << name;
}

TEST(AdvancePage, AThresholdOutsideTheRangeIsRefusedAndNothingIsWrittenOrSent) {
  AdvanceMachine m(ClassKey("WirelessMode=sz:5\n"));
  m.Click(m.page, IDC_ADV_FAST_ROAMING);
  EXPECT_THAT(m.Line(IDC_ADV_THRESHOLD), Not(HasSubstr("disabled")));
  m.Type(m.page, IDC_ADV_THRESHOLD, "-95");
  m.Apply();
  EXPECT_EQ(m.StationMessage(), "Invalid dBm value.");
  m.AnswerStationMessage();
  EXPECT_TRUE(m.Requests({0xFF8C0002, 0xFFF1011E}).empty());
  EXPECT_EQ(m.ClassKeyText("TXBurst"), "<missing>");

  // In range it goes through: bit 5 set and 55 in the second byte.
  m.Type(m.page, IDC_ADV_THRESHOLD, "-55");
  m.Apply();
  EXPECT_EQ(m.ClassKeyDword("CCX2Control"), 0x3720);
  EXPECT_EQ(m.LastSet(0xFFF1011E), (std::vector<uint8_t>{0x20, 0x37, 0, 0}));
}

TEST(AdvancePage, ClearingFastRoamingResetsTheThresholdAndAnEmptyEditShowsZero) {
  AdvanceMachine m(ClassKey("CCX2Control=dword:0x00003220\n"));
  EXPECT_EQ(m.Text(m.page, IDC_ADV_THRESHOLD), "-50");
  m.Type(m.page, IDC_ADV_THRESHOLD, "");
  EXPECT_EQ(m.Text(m.page, IDC_ADV_THRESHOLD), "0");
  m.Click(m.page, IDC_ADV_FAST_ROAMING);
  EXPECT_EQ(m.Text(m.page, IDC_ADV_THRESHOLD), "-70");
  EXPECT_THAT(m.Line(IDC_ADV_THRESHOLD), HasSubstr("disabled"));
}

TEST(AdvancePage, RegionsTheDriverFixedAreNeitherSentNorStored) {
  // Both regions fixed (bits 7 and 15), 2.4 GHz region 9.
  AdvanceMachine m("[adapter]\ncountry_region=32905\n");
  const std::string view = m.View();
  EXPECT_THAT(view, HasSubstr("[1000] combo \"9\" disabled (9 items)"));
  EXPECT_THAT(view, HasSubstr("[1227] static \"Country Region Code\" disabled"));
  m.Apply();
  EXPECT_TRUE(m.Requests({0xFF8C0003}).empty());
  EXPECT_EQ(m.ClassKeyText("CountryRegion"), "<missing>");
  EXPECT_EQ(m.ClassKeyText("CountryRegionABand"), "<missing>");
  EXPECT_EQ(m.ClassKeyText("WirelessMode"), "5");
}

TEST(AdvancePage, AFixedRegionBesideASettableOneSendsBothRegionCodes) {
  // 2.4 GHz region 9 fixed by the driver (bit 7): its entry "9" stands after
  // the list's eight; the 5 GHz region is the user's.
  AdvanceMachine m("[adapter]\ncountry_region=137\n" + ClassKey("WirelessMode=sz:5\n"));
  EXPECT_THAT(m.Line(IDC_ADV_REGION24), HasSubstr("combo \"9\" disabled (9 items)"));
  m.Pick(m.page, IDC_ADV_REGION5, 3);
  m.Apply();
  m.host().RunFor(5000);
  const auto sets = m.Requests({0xFF8C0003});
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.front(), "set 0xFF8C0003 09 03 00 00");
  EXPECT_EQ(m.ClassKeyText("CountryRegion"), "<missing>");
  EXPECT_EQ(m.ClassKeyText("CountryRegionABand"), " 3");
  // The reconnect after the apply sends the stored 5 GHz region again
  // rather than undoing it: the driver ends with both regions.
  for (const std::string& set : sets) EXPECT_THAT(set, HasSubstr(" 03 00 00")) << set;
  DWORD region = 0, returned = 0;
  m.adapter()->Request(0xFF0C0003, &region, sizeof region, &returned);
  EXPECT_EQ(region & 0x7F7F, 0x0309u);
}

TEST(AdvancePage, AFixedFiveGigahertzRegionBeyondTheListIsShownAndSent) {
  // 5 GHz region 20 fixed by the driver (bit 15), beyond the sixteen entries
  // of the list: its entry "20" stands after them and the apply sends 20,
  // not 0; the 2.4 GHz region 1 is the user's.
  AdvanceMachine m("[adapter]\ncountry_region=37889\n" + ClassKey("WirelessMode=sz:5\nCountryRegion=sz:1\n"));
  EXPECT_THAT(m.Line(IDC_ADV_REGION5), HasSubstr("combo \"20\" disabled (17 items)"));
  m.Apply();
  m.host().RunFor(5000);
  const auto sets = m.Requests({0xFF8C0003});
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.front(), "set 0xFF8C0003 01 14 00 00");
  EXPECT_EQ(m.ClassKeyText("CountryRegionABand"), "<missing>");
  EXPECT_EQ(m.ClassKeyText("CountryRegion"), " 1");
}

TEST(AdvancePage, TheDriverRequestsOfAnApplyGiveTheCcx2ControlSetsResult) {
  AdvanceMachine m;
  CPageAdvanceDlg* page = m.Read([&m] { return m.Main()->m_pAdvancePage; });
  m.adapter()->Refuse(0xFFF1011E, 1);
  EXPECT_FALSE(m.Read([page] { return page->SetOid(); }));
  m.host().RunFor(2000);  // the queued retry goes through
  EXPECT_TRUE(m.Read([page] { return page->SetOid(); }));
}

TEST(AdvancePage, TheRegionListsAreCutToTheDriversHighestRegions) {
  // Byte 2: highest 2.4 GHz region 3; byte 3: highest 5 GHz region 4.
  AdvanceMachine m("[adapter]\ncountry_region=67305472\n");
  EXPECT_THAT(m.Line(IDC_ADV_REGION24), HasSubstr("(4 items)"));
  EXPECT_THAT(m.Line(IDC_ADV_REGION5), HasSubstr("(5 items)"));
}

TEST(AdvancePage, AnApplyWithoutChangesLeavesTheConnectionAlone) {
  AdvanceMachine m(ClassKey("WirelessMode=sz:5\n"));
  m.Apply();
  m.host().RunFor(100);
  // No disconnect or flush of the BSS list and no reconnect: only the
  // apply's own requests reach the driver.
  EXPECT_TRUE(m.Requests({0xFF81017A /* flush */}).empty());
  EXPECT_EQ(m.Requests({0xFF8C0002}).size(), 1u);
}
namespace {

constexpr char kCafe[] = "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-55\nsecurity=open\n";

}  // namespace

TEST(AdvancePage, ABandChangeTakesTheConnectionDownAndBringsItBack) {
  AdvanceMachine m(std::string(kCafe) + ClassKey("WirelessMode=sz:5\n"));
  ASSERT_TRUE(m.ConnectFromSurvey("Cafe"));
  m.ClickTab(IDC_TAB_ADVANCE);
  const size_t before = m.WlanLog().size();
  m.Pick(m.page, IDC_ADV_BAND, 0);  // 2.4 GHz
  m.Apply();
  m.host().RunFor(3000);
  std::vector<std::string> log = m.WlanLog();
  log.erase(log.begin(), log.begin() + static_cast<long>(before));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "disconnect");
  EXPECT_THAT(log[1], HasSubstr("connect Cafe"));
  EXPECT_EQ(m.Requests({0xFF81017A}).size(), 1u);  // the BSS list flushed
  EXPECT_EQ(m.ClassKeyText("WirelessMode"), "9");
  EXPECT_TRUE(m.adapter()->associated());
}

TEST(AdvancePage, BgProtectionIsChosenFromTheButtonsMenu) {
  AdvanceMachine m(ClassKey("WirelessMode=sz:5\nBGProtection=sz:1\n"), Ini("BgProtection=1\r\n"));
  EXPECT_THAT(m.Line(IDC_ADV_BG_BUTTON), HasSubstr("\"On\""));
  sim::ChooseNextMenuItem(ID_BG_OFF);
  m.Click(m.page, IDC_ADV_BG_BUTTON);
  EXPECT_THAT(m.Line(IDC_ADV_BG_BUTTON), HasSubstr("\"Off\""));
  m.Apply();
  EXPECT_EQ(m.ClassKeyText("BGProtection"), "2");
}

TEST(AdvancePage, TheDebugFileGetsTheTransmitLineWhenAsked) {
  AdvanceMachine m(ClassKey("WirelessMode=sz:9\n"),
                   "[CountryRegion]\r\nShowCountryRegion=1\r\n[Advance]\r\nOpenFile=1\r\nHT Setting=1\r\n");
  m.Apply();
  const std::string text =
      m.host().machine().Get<sim::Disk>().ReadFile("C:\\Corvina_test.txt").value_or("<none>");
  EXPECT_THAT(text, HasSubstr("SetOid: PhyMode = 9, HtMode = 0, TransmitNo = 2, BW = 1, SHORTGI = 0, STBC = 0, "
                              "MCS = 33\r\n"));
}

// The country-region and 802.11n headings are etched lines with their
// captions over them, as the other pages' separators.
TEST(AdvancePage, ItsHeadingsAreEtchedLinesUnderTheirCaptions) {
  AdvanceMachine m;
  const std::string png = m.host().folder() + "/advance.png";
  ASSERT_TRUE(m.host().SaveWindowPng(m.page, png));
  kvtest::Picture pic(png);
  ASSERT_TRUE(pic.ok());
  RECT page{};
  GetWindowRect(m.page, &page);
  for (int id : {IDC_ADV_REGION_SEPARATOR, IDC_ADV_HT_SEPARATOR}) {
    ASSERT_THAT(m.Line(id), Not(testing::IsEmpty())) << id;
    RECT r{};
    GetWindowRect(GetDlgItem(m.page, id), &r);
    OffsetRect(&r, -page.left, -page.top);
    const LONG line = r.top + (r.bottom - r.top) / 2;
    // Right of the caption the line runs to the end: shadow over highlight.
    for (LONG x : {r.right - 40, r.right - 2}) {
      EXPECT_EQ(pic.At(x, line), GetSysColor(COLOR_BTNSHADOW)) << id << " at " << x;
      EXPECT_EQ(pic.At(x, line + 1), GetSysColor(COLOR_BTNHIGHLIGHT)) << id << " at " << x;
    }
    // The caption stands over it at the left: ink, and no line under it.
    EXPECT_GT(pic.DarkPixels(RECT{r.left, r.top, r.left + 40, r.bottom}), 5) << id;
    EXPECT_LT(pic.PixelsOf(RECT{r.left + 2, line, r.left + 40, line + 1}, GetSysColor(COLOR_BTNSHADOW)), 5) << id;
  }
}
