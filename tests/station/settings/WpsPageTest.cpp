// The WPS page as its user meets it on the simulated air: PIN and
// push-button runs that reach a WPS network and connect with the
// credential they got, an overlap that times out, PIN entries the page
// refuses, and the Native WiFi profiles a run leaves alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/sim/UserInput.h"
#include "platform/sim/Wlan.h"
#include "platform/testing/WpsButton.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanProfileManager.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/settings/PageWPSDlg.h"
#include "station/settings/SettingsGlobals.h"
#include "station/survey/APDetailInfoDlg.h"
#include "platform/sim/Disk.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::HasSubstr;
using ::testing::Not;
using corvina::CPageWPSDlg;
using surveytest::SurveyMachine;

namespace {

constexpr uint32_t kWpsMode = 0xFFF10151;
constexpr uint32_t kWpsStart = 0xFF8C002A;
constexpr uint32_t kWpsSetTable = 0xFF8C0049;
constexpr uint32_t kFlag2B = 0xFF8C002B;
constexpr uint32_t kFlag2C = 0xFF8C002C;
constexpr uint32_t kAutoSelect = 0xFF8C004C;

const char kAir[] =
    "[network]\nssid=Gardenia\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\n"
    "key=gardenia-secret\nwps=1\n"
    "[network]\nssid=Juniper\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-60\nsecurity=open\n";

class WpsPage : public ::testing::Test {
 protected:
  // Each machine's utility starts as a new process would, as an enrollee:
  // the programs' globals outlive a machine, and an earlier test may have
  // left the registrar mode on.
  explicit WpsPage(const std::string& air = kAir)
      : m_(air, kvtest::DefaultCorvinaIni(), [](kvtest::Host&) { corvina::g_WpsConfigMode = 0; }) {
    m_.ClickTab(corvina::IDC_TAB_WPS);
    m_.host().RunFor(2500);  // the first scan reaches the page
  }
  HWND Page() { return m_.Read([this] { return m_.Main()->m_pWpsPage->m_hWnd; }); }
  CPageWPSDlg* Wps() { return m_.Read([this] { return m_.Main()->m_pWpsPage; }); }
  std::string Control(int id) { return m_.Control(Page(), id); }
  std::string Status() { return Control(CPageWPSDlg::IDC_STATUS); }
  // What the user sees of the page (hidden controls left out).
  std::string Seen() { return m_.host().TextView(Page()); }
  // The user picks a role in the configuration combo: 0 enrollee, 1 registrar.
  void ChooseRole(int role) {
    m_.host().Pick(m_.Read([this] { return Wps()->m_ConfigCombo.m_hWnd; }), role);
    m_.host().RunFor(100);
  }
  // The user selects the PIN edit's text and types another.
  void TypePin(const std::string& pin) {
    m_.host().TypeOver(::GetDlgItem(Page(), CPageWPSDlg::IDC_PIN_EDIT), pin);
    m_.host().RunFor(10);
  }
  std::string PinText() {
    return m_.Read([this] {
      CString s;
      Wps()->GetDlgItem(CPageWPSDlg::IDC_PIN_EDIT)->GetWindowText(s);
      return std::string(static_cast<LPCSTR>(s));
    });
  }
  // The page's WPS run requests, in order, as the driver received them.
  std::vector<sim::OidRequest> RunRequests() {
    std::vector<sim::OidRequest> out;
    static const std::set<uint32_t> kRun = {kWpsMode, kWpsStart, kWpsSetTable, kFlag2B, kFlag2C, kAutoSelect};
    for (const auto& r : m_.adapter()->Log())
      if (r.set && kRun.count(r.oid)) out.push_back(r);
    return out;
  }
  // Gives the network the PIN its registrar was told (the page's PIN).
  void GiveRegistrarPin(const std::string& ssid, const std::string& pin) {
    for (sim::AirNetwork n : m_.air().Networks()) {
      if (n.ssid != ssid) continue;
      m_.air().Remove(ssid);
      n.wpsPin = pin;
      m_.air().Add(n);
    }
  }
  std::string Stored(const char* section, const char* key) {
    return m_.Read([&] {
      char text[256] = {};
      corvina::ProfileGetString(corvina::g_AdapterInstanceId, corvina::ROLE_WSC, section, key, text, sizeof text);
      return std::string(text);
    });
  }
  void AddUsersProfile() {
    m_.Do([] {
      const std::string xml =
          "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
          "<name>Users</name><SSIDConfig><SSID><name>Users</name></SSID></SSIDConfig><connectionType>ESS"
          "</connectionType><MSM><security><authEncryption><authentication>open</authentication><encryption>none"
          "</encryption><useOneX>false</useOneX></authEncryption></security></MSM></WLANProfile>";
      std::u16string wide(xml.begin(), xml.end());
      DWORD reason = 0;
      WlanSetProfile(corvina::g_pHideDlg->m_Wlan.ClientHandle(), &corvina::g_pHideDlg->m_Wlan.InterfaceGuid(), 0,
                     reinterpret_cast<LPCWSTR>(wide.c_str()), nullptr, TRUE, nullptr, &reason);
    });
  }
  bool UsersProfileExists() {
    return m_.Read([] { return corvina::g_pHideDlg->m_Wlan.ProfileManager()->ProfileExists("Users") != 0; });
  }
  SurveyMachine m_;
};

TEST(WpsPin, ChecksumDigitAndGeneratedPins) {
  // 3 x (d1 + d3 + d5 + d7) + (d2 + d4 + d6), then the step to the next ten.
  struct Case {
    DWORD seven;
    int digit;
  };
  for (const Case& c : {Case{1234567, 0}, Case{0, 0}, Case{9999999, 5}, Case{1000000, 7}, Case{7654321, 0}})
    EXPECT_EQ(corvina::WscPinChecksum(c.seven), c.digit) << c.seven;
  std::set<DWORD> seen;
  for (int i = 0; i < 20; ++i) {
    DWORD pin = 0;
    ASSERT_TRUE(corvina::GenerateWpsPin(&pin));
    EXPECT_LT(pin, 100000000u);
    EXPECT_EQ(static_cast<int>(pin % 10), corvina::WscPinChecksum(pin / 10)) << pin;
    seen.insert(pin);
  }
  // Drawn from the cryptographic generator, not a clock-seeded sequence:
  // twenty draws in the same second differ.
  EXPECT_GT(seen.size(), 15u);
}

TEST_F(WpsPage, ListsOnlyWpsNetworksAndShowsItsControls) {
  const std::string list = Control(CPageWPSDlg::IDC_AP_LIST);
  EXPECT_THAT(list, HasSubstr("Gardenia | 00-11-22-33-44-01 | 6"));
  EXPECT_THAT(list, Not(HasSubstr("Juniper")));
  const std::string view = Seen();
  EXPECT_THAT(view, HasSubstr("\"&PIN\""));
  EXPECT_THAT(view, HasSubstr("\"P&BC\""));
  // The PIN is eight digits with its checksum, read-only for an enrollee.
  const std::string pin = PinText();
  ASSERT_EQ(pin.size(), 8u);
  const DWORD n = static_cast<DWORD>(std::stoul(pin));
  EXPECT_EQ(static_cast<int>(n % 10), corvina::WscPinChecksum(n / 10));
  EXPECT_THAT(view, HasSubstr("[1243] edit \"" + pin + "\" read-only"));
  // The automatic selection stays hidden; the band combo too by default.
  EXPECT_THAT(view, Not(HasSubstr("[1349]")));
  EXPECT_THAT(view, Not(HasSubstr("[1343]")));
}

TEST_F(WpsPage, PinRunSendsItsRequestsAndConnectsWithTheCredential) {
  const std::string pin = PinText();
  GiveRegistrarPin("Gardenia", pin);
  AddUsersProfile();
  m_.adapter()->ClearLog();
  m_.host().Click(Page(), CPageWPSDlg::IDC_PIN);
  m_.host().RunFor(100);

  const auto requests = RunRequests();
  ASSERT_EQ(requests.size(), 6u);
  const uint32_t order[] = {kWpsMode, kAutoSelect, kWpsStart, kWpsSetTable, kFlag2B, kFlag2C};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(requests[i].oid, order[i]) << i;
  EXPECT_EQ(requests[0].data, (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(requests[1].data, (std::vector<uint8_t>{0, 0, 0, 0}));
  const std::vector<uint8_t>& start = requests[2].data;
  ASSERT_EQ(start.size(), 56u);
  EXPECT_EQ(std::vector<uint8_t>(start.begin(), start.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 0x10}));
  EXPECT_EQ(std::string(start.begin() + 4, start.begin() + 12), pin);
  EXPECT_EQ(start[12], 8);  // SSID length
  EXPECT_EQ(std::string(start.begin() + 16, start.begin() + 24), "Gardenia");
  EXPECT_EQ(std::vector<uint8_t>(start.begin() + 48, start.begin() + 54),
            (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x01}));
  EXPECT_EQ(start[54], 6);  // channel
  EXPECT_EQ(start[55], 1);  // enrollee
  EXPECT_EQ(requests[3].data.size(), 996u);
  EXPECT_EQ(requests[4].data, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(requests[5].data, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_THAT(Control(CPageWPSDlg::IDC_RESCAN), HasSubstr("disabled"));

  m_.host().RunFor(4000);
  EXPECT_THAT(Status(), HasSubstr("\"PIN - Get WPS profile successfully.\""));
  EXPECT_THAT(Seen(), HasSubstr("100 of 0..100"));
  EXPECT_THAT(Control(CPageWPSDlg::IDC_CREDENTIAL_LIST), HasSubstr("Gardenia"));
  // The store holds the credential; the key is not written in the clear.
  EXPECT_EQ(Stored("Common", "NumberofProfile"), "1");
  EXPECT_EQ(Stored("Profile0", "SSID"), "Gardenia");
  EXPECT_EQ(Stored("Profile0", "AuthType"), "32");
  EXPECT_EQ(Stored("Profile0", "KeyLength"), "15");
  EXPECT_EQ(Stored("Common", "Channel"), "6");

  m_.host().RunFor(3000);
  EXPECT_TRUE(m_.adapter()->associated());
  EXPECT_THAT(Control(CPageWPSDlg::IDC_CREDENTIAL_LIST), HasSubstr("#6"));  // connected mark
  EXPECT_THAT(Control(CPageWPSDlg::IDC_RESCAN), Not(HasSubstr("disabled")));
  // The run deleted only the utility's own profiles.
  EXPECT_TRUE(UsersProfileExists());
}

TEST_F(WpsPage, WrongPinFailsAndEndsTheRun) {
  GiveRegistrarPin("Gardenia", "12345670");
  if (PinText() == "12345670") GiveRegistrarPin("Gardenia", "11111113");
  m_.host().Click(Page(), CPageWPSDlg::IDC_PIN);
  m_.host().RunFor(2500);
  EXPECT_THAT(Status(), HasSubstr("\"PIN - Error PIN Code (R-Hash mismatch)\""));
  m_.host().RunFor(2500);
  EXPECT_THAT(Status(), HasSubstr("\"PIN - WPS status is not used\""));
  EXPECT_THAT(Seen(), HasSubstr(" 0 of 0..100"));
  EXPECT_THAT(Control(CPageWPSDlg::IDC_RESCAN), Not(HasSubstr("disabled")));
  EXPECT_FALSE(m_.adapter()->associated());
  EXPECT_EQ(Stored("Common", "NumberofProfile"), "0");
}

class WpsPbc : public WpsPage {
 protected:
  WpsPbc()
      : WpsPage(
            "[network]\nssid=Gardenia\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\n"
            "key=gardenia-secret\nwps=1\nwps_pbc=1\n"
            "[network]\nssid=Magnolia\nbssid=00:11:22:33:44:03\nchannel=1\nsignal=-50\nsecurity=wpa-psk\n"
            "cipher=tkip\nkey=magnolia-secret\nwps=1\n") {}
};

TEST_F(WpsPbc, PushButtonRunConnectsAndSendsAZeroedRecord) {
  AddUsersProfile();
  m_.adapter()->ClearLog();
  m_.host().Click(Page(), CPageWPSDlg::IDC_PBC);
  m_.host().RunFor(100);
  EXPECT_THAT(Status(), HasSubstr("\"Start PBC connection\""));
  const auto requests = RunRequests();
  ASSERT_EQ(requests.size(), 5u);
  const uint32_t order[] = {kWpsMode, kWpsStart, kWpsSetTable, kFlag2B, kFlag2C};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(requests[i].oid, order[i]) << i;
  std::vector<uint8_t> expected(56, 0);
  expected[3] = 0x20;
  expected[55] = 1;
  EXPECT_EQ(requests[1].data, expected);

  m_.host().RunFor(4500);
  EXPECT_THAT(Status(), HasSubstr("\"PBC - Get WPS profile successfully.\""));
  m_.host().RunFor(3000);
  EXPECT_TRUE(m_.adapter()->associated());
  EXPECT_THAT(Control(CPageWPSDlg::IDC_CREDENTIAL_LIST), HasSubstr("Gardenia"));
  EXPECT_TRUE(UsersProfileExists());
}

TEST_F(WpsPbc, OverlappingButtonsAreReportedUntilTheWalkTimeEnds) {
  for (sim::AirNetwork n : m_.air().Networks()) {
    if (n.ssid != "Magnolia") continue;
    m_.air().Remove("Magnolia");
    n.wpsPbc = true;
    m_.air().Add(n);
  }
  m_.host().Click(Page(), CPageWPSDlg::IDC_PBC);
  m_.host().RunFor(1000);
  EXPECT_THAT(Status(), HasSubstr("\"PBC - Too many PBC AP available\""));
  m_.host().RunFor(120000);
  EXPECT_THAT(Status(), HasSubstr("\"PBC - WPS status is not used\""));
  EXPECT_THAT(Control(CPageWPSDlg::IDC_RESCAN), Not(HasSubstr("disabled")));
  EXPECT_FALSE(m_.adapter()->associated());
}

TEST_F(WpsPage, RefusedPinEntriesSendNothingAndDeleteNothing) {
  // The registrar types the PIN of the device it configures.
  ChooseRole(1);
  EXPECT_THAT(Seen(), Not(HasSubstr("read-only")));
  EXPECT_THAT(Control(CPageWPSDlg::IDC_PBC), HasSubstr("disabled"));
  EXPECT_THAT(Control(CPageWPSDlg::IDC_CREDENTIAL_LIST), HasSubstr("ExRegNW123456"));
  AddUsersProfile();
  struct Case {
    const char* pin;
    bool box;
  };
  for (const Case& c : {Case{"1234567", false}, Case{"12345678", true}}) {
    TypePin(c.pin);
    EXPECT_EQ(PinText(), c.pin);
    m_.adapter()->ClearLog();
    if (c.box) m_.host().AnswerNextMessageBoxes({IDOK});
    m_.host().Click(Page(), CPageWPSDlg::IDC_PIN);
    m_.host().RunFor(100);
    if (c.box) {
      EXPECT_EQ(m_.StationMessage(), "Pin Code error") << c.pin;
      m_.AnswerStationMessage();
    } else {
      const std::string balloon = m_.Read([this] { return std::string(static_cast<LPCSTR>(Wps()->m_Info.m_Text)); });
      EXPECT_EQ(balloon, " Invaild Pin Code ") << c.pin;
    }
    EXPECT_TRUE(RunRequests().empty()) << c.pin;
    EXPECT_TRUE(UsersProfileExists()) << c.pin;
  }
}

TEST_F(WpsPage, PageTakesTheShellsButtonWatchAndGivesItBackWhenTheWindowCloses) {
  const auto hasTimer = [this](UINT_PTR id) {
    // KillTimer succeeds only on an armed timer; the check ends it.
    return m_.Read([&] { return KillTimer(corvina::g_pHideDlg->m_hWnd, id) != FALSE; });
  };
  EXPECT_FALSE(hasTimer(corvina::TIMER_PAGES));
  m_.Do([this] { m_.Main()->DestroyWindow(); });
  m_.host().RunFor(2100);
  EXPECT_TRUE(hasTimer(corvina::TIMER_PAGES));
}

TEST_F(WpsPage, RegistrarKeyIsSixtyFourHexDigitsFromTheGenerator) {
  auto key = [this] {
    ChooseRole(1);
    const auto c = m_.Read([] { return corvina::WscCredentialAt(corvina::WscCredentialTable, 0); });
    EXPECT_EQ(c.KeyLength, 64u);
    EXPECT_EQ(c.AuthType, 0x20u);
    const std::string k(reinterpret_cast<const char*>(c.Key), 64);
    EXPECT_EQ(k.find_first_not_of("0123456789ABCDEF"), std::string::npos) << k;
    EXPECT_THAT(Control(CPageWPSDlg::IDC_CREDENTIAL_LIST), HasSubstr("ExRegNW"));
    ChooseRole(0);
    return k;
  };
  ASSERT_EQ(m_.Read([] { return corvina::g_WpsConfigMode; }), 0);
  const std::string first = key();
  const std::string second = key();
  EXPECT_NE(first, second);
}

}  // namespace

namespace {

TEST_F(WpsPage, RegistrarHandsItsCredentialToTheAccessPointAndConnectsWithIt) {
  GiveRegistrarPin("Gardenia", "12345670");
  ChooseRole(1);
  TypePin("12345670");
  EXPECT_THAT(Seen(), HasSubstr("[1243] edit \"12345670\"\n"));
  const auto credential = m_.Read([] { return corvina::WscCredentialAt(corvina::WscCredentialTable, 0); });
  m_.adapter()->ClearLog();
  m_.host().Click(Page(), CPageWPSDlg::IDC_PIN);
  m_.host().RunFor(100);
  const auto requests = RunRequests();
  ASSERT_GE(requests.size(), 4u);
  ASSERT_EQ(requests[2].oid, kWpsStart);
  EXPECT_EQ(std::string(requests[2].data.begin() + 4, requests[2].data.begin() + 12), "12345670");
  EXPECT_EQ(requests[2].data[55], 2);  // registrar
  ASSERT_EQ(requests[3].oid, kWpsSetTable);
  // The registrar's own credential goes to the driver.
  EXPECT_EQ(std::vector<uint8_t>(requests[3].data.begin() + 4, requests[3].data.begin() + 128),
            std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&credential),
                                 reinterpret_cast<const uint8_t*>(&credential) + 124));

  m_.host().RunFor(4000);
  EXPECT_THAT(Status(), HasSubstr("\"PIN - Get WPS profile successfully.\""));
  m_.host().RunFor(3000);
  EXPECT_TRUE(m_.adapter()->associated());
  // The access point now runs the network of the registrar's credential.
  bool configured = false;
  for (const sim::AirNetwork& n : m_.air().Networks())
    if (n.ssid == "ExRegNW123456" && n.security == "wpa2-psk") configured = true;
  EXPECT_TRUE(configured);
  EXPECT_THAT(Control(CPageWPSDlg::IDC_CREDENTIAL_LIST), HasSubstr("#6"));
}

TEST_F(WpsPage, HardwareButtonRunsWithThePageOpen) {
  AddUsersProfile();
  ASSERT_TRUE(kvtest::PressWpsButton(m_.host(), "Gardenia"));
  // The page's button poll sees the press within a second; the driver's
  // exchange follows.
  m_.host().RunFor(2000);
  EXPECT_THAT(Status(), HasSubstr("\"PBC - Get WPS profile successfully.\""));
  m_.host().RunFor(3000);
  EXPECT_TRUE(m_.adapter()->associated());
  EXPECT_TRUE(UsersProfileExists());
}

}  // namespace

namespace {

// The buttons that act on a chosen network or on the credentials a run
// brought back, as the user sees them.
class WpsButtons : public WpsPage {
 protected:
  HWND List(int id) { return m_.Read([this, id] { return Wps()->GetDlgItem(id)->m_hWnd; }); }
  void ChooseRow(int listId, int row) {
    m_.host().ClickRow(List(listId), row, 1);
    m_.host().RunFor(100);
  }
  bool Enabled(int id) { return Control(id).find("disabled") == std::string::npos; }
  // A PIN run that brings back Gardenia's credential and joins with it.
  void GetCredential() {
    GiveRegistrarPin("Gardenia", PinText());
    m_.host().Click(Page(), CPageWPSDlg::IDC_PIN);
    m_.host().RunFor(7000);
    ASSERT_THAT(Control(CPageWPSDlg::IDC_CREDENTIAL_LIST), HasSubstr("Gardenia"));
  }
  std::string Active(const char* key) {
    return m_.Read([key] {
      char text[256] = {};
      corvina::ProfileGetString(corvina::g_AdapterInstanceId, corvina::ROLE_STA, "Config", key, text, sizeof text);
      return std::string(text);
    });
  }
};

TEST_F(WpsButtons, InformationShowsTheChosenNetworkInTheDetailPanel) {
  ChooseRow(CPageWPSDlg::IDC_AP_LIST, 0);
  ASSERT_TRUE(Enabled(CPageWPSDlg::IDC_INFORMATION));
  m_.host().Click(Page(), CPageWPSDlg::IDC_INFORMATION);
  m_.host().RunFor(100);
  const HWND detail = m_.PanelHwnd(corvina::PANEL_AP_DETAIL);
  EXPECT_TRUE(::IsWindowVisible(detail));
  // The panel holds the chosen network (its General tab, hidden now).
  const std::string all = m_.View(detail);
  EXPECT_THAT(all, HasSubstr("Gardenia"));
  EXPECT_THAT(all, Not(HasSubstr("Juniper")));
  // It opens on its WPS tab: the tab's values show, the General tab's do
  // not.
  const std::string seen = m_.host().TextView(detail);
  EXPECT_THAT(seen, HasSubstr("[1216] static \"WPA2-PSK\""));
  EXPECT_THAT(seen, Not(HasSubstr("Gardenia")));
  const auto shown = [this](int tab) {
    return m_.Read([this, tab] {
      auto* panel = static_cast<corvina::CAPDetailInfoDlg*>(m_.Main()->Panel(corvina::PANEL_AP_DETAIL));
      CWnd* pages[] = {reinterpret_cast<CWnd*>(panel->m_pGeneral), reinterpret_cast<CWnd*>(panel->m_pWps)};
      return pages[tab]->IsWindowVisible() != FALSE;
    });
  };
  EXPECT_TRUE(shown(1));
  EXPECT_FALSE(shown(0));
  EXPECT_THAT(seen, HasSubstr("[1221] static \"Configured\""));
}

TEST_F(WpsButtons, ImportProfileStoresEachCredentialAsAProfile) {
  GetCredential();
  m_.host().Click(Page(), CPageWPSDlg::IDC_IMPORT_PROFILE);
  m_.host().RunFor(100);
  // The stored profile is listed on the profile page, which is now in front.
  const HWND profiles = m_.Read([this] { return m_.Main()->m_pProfilePage->m_hWnd; });
  EXPECT_TRUE(::IsWindowVisible(profiles));
  EXPECT_THAT(m_.Control(profiles, corvina::IDC_PROFILE_LIST), HasSubstr("Gardenia"));
  const auto stored = [this](const char* key) {
    return m_.Read([key] {
      std::vector<CString> names;
      corvina::ListProfileNames(corvina::g_AdapterInstanceId, &names);
      char text[256] = {};
      if (names.size() == 1)
        corvina::ProfileGetString(corvina::g_AdapterInstanceId, corvina::ROLE_PROF, names[0], key, text, sizeof text);
      return std::string(text);
    });
  };
  EXPECT_EQ(stored("SSID"), "Gardenia");
  EXPECT_EQ(stored("AuthMode"), "7");
  EXPECT_EQ(stored("CipherMode"), "6");
  EXPECT_EQ(stored("WPAPSK"), "gardenia-secret");
}

TEST_F(WpsButtons, ConnectJoinsWithTheChosenCredential) {
  EXPECT_FALSE(Enabled(CPageWPSDlg::IDC_CONNECT));
  GetCredential();
  m_.Do([] { corvina::g_pHideDlg->m_Wlan.Disconnect(); });
  m_.host().RunFor(500);
  ASSERT_FALSE(m_.adapter()->associated());
  ChooseRow(CPageWPSDlg::IDC_CREDENTIAL_LIST, 0);
  ASSERT_TRUE(Enabled(CPageWPSDlg::IDC_CONNECT));
  m_.host().Click(Page(), CPageWPSDlg::IDC_CONNECT);
  EXPECT_EQ(Active("WSC"), "1");
  m_.host().RunFor(5000);
  EXPECT_TRUE(m_.adapter()->associated());
  EXPECT_THAT(Control(CPageWPSDlg::IDC_CREDENTIAL_LIST), HasSubstr("#6"));  // connected mark
}

TEST_F(WpsButtons, RotateConnectsWithTheCredentialsAndDeleteRemovesOne) {
  EXPECT_FALSE(Enabled(CPageWPSDlg::IDC_ROTATE));
  GetCredential();
  EXPECT_TRUE(Enabled(CPageWPSDlg::IDC_ROTATE));
  m_.Do([] { corvina::g_pHideDlg->m_Wlan.Disconnect(); });
  m_.host().RunFor(500);
  ASSERT_FALSE(m_.adapter()->associated());

  m_.host().Click(Page(), CPageWPSDlg::IDC_ROTATE);
  EXPECT_EQ(Active("WSC"), "1");
  m_.host().RunFor(5000);
  EXPECT_TRUE(m_.adapter()->associated());

  // Delete acts on the chosen credential only.
  ChooseRow(CPageWPSDlg::IDC_CREDENTIAL_LIST, 0);
  ASSERT_TRUE(Enabled(CPageWPSDlg::IDC_DELETE));
  m_.host().Click(Page(), CPageWPSDlg::IDC_DELETE);
  m_.host().RunFor(100);
  EXPECT_THAT(Control(CPageWPSDlg::IDC_CREDENTIAL_LIST), Not(HasSubstr("Gardenia")));
  EXPECT_EQ(Stored("Common", "NumberofProfile"), "0");
  EXPECT_FALSE(Enabled(CPageWPSDlg::IDC_ROTATE));
  EXPECT_FALSE(Enabled(CPageWPSDlg::IDC_DELETE));
}

TEST_F(WpsButtons, ACredentialTheStoreCannotTakeIsReportedToTheUser) {
  GiveRegistrarPin("Gardenia", PinText());
  m_.host().Click(Page(), CPageWPSDlg::IDC_PIN);
  m_.host().RunFor(100);  // the run's start has written the emptied store
  const std::string file = m_.Read([] {
    return corvina::GetProfileFileName(corvina::g_AdapterInstanceId, corvina::ROLE_WSC);
  });
  ASSERT_TRUE(m_.host().machine().Get<sim::Disk>().SetReadOnly(file, true));
  m_.host().RunFor(4000);
  EXPECT_THAT(Status(), HasSubstr("\"PIN - Get WPS profile successfully.\""));
  EXPECT_EQ(m_.StationMessage(), "The WPS settings could not be saved.");
  m_.AnswerStationMessage();
  EXPECT_EQ(Stored("Common", "NumberofProfile"), "0");
  // The credential still joins the network for this session.
  m_.host().RunFor(3000);
  EXPECT_TRUE(m_.adapter()->associated());

  // A button whose write fails says so too, once.
  ChooseRow(CPageWPSDlg::IDC_CREDENTIAL_LIST, 0);
  m_.host().Click(Page(), CPageWPSDlg::IDC_RENEW);
  m_.host().RunFor(100);
  EXPECT_EQ(m_.StationMessage(), "The WPS settings could not be saved.");
  m_.AnswerStationMessage();
  m_.host().RunFor(100);
  EXPECT_EQ(m_.StationMessage(), "<no message box>");
}

TEST_F(WpsButtons, AStatusTheTableDoesNotNameShowsItsPrefixAlone) {
  // 517 without the automatic selection: the run's text gives way to the
  // prefix, as for any code without a text.
  ChooseRow(CPageWPSDlg::IDC_AP_LIST, 0);
  m_.host().Click(Page(), CPageWPSDlg::IDC_PIN);
  m_.host().RunFor(100);
  EXPECT_THAT(Status(), HasSubstr("\"Start PIN connection - Gardenia\""));
  m_.adapter()->SetValue(0xFF0C002D, {0x05, 0x02, 0x00, 0x10});  // PIN run, code 517
  m_.host().RunFor(300);
  EXPECT_THAT(Status(), HasSubstr("\"PIN - \""));
}

}  // namespace

namespace {

// The station's message boxes (dialog 249) open now, newest last, by text.
std::vector<std::string> OpenStationMessages(SurveyMachine& m) {
  std::vector<std::string> texts;
  for (HWND h : m.host().kernel().TopLevelWindows()) {
    const std::string view = m.View(h);
    if (view.find("\n  [3216] Static") == std::string::npos || view.find(" visible") > view.find('\n')) continue;
    const std::string line = m.Control(h, 3216);
    const size_t open = line.find('"');
    texts.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
  }
  return texts;
}

// A full disk refuses what a WPS run stores; the user hears it once for the
// run, whichever button started it.
TEST(WpsStoreOnAFullDisk, EachRunSaysOnceThatItsSettingsCouldNotBeSaved) {
  struct Case {
    const char* what;
    std::function<void(SurveyMachine&, HWND page)> press;
  };
  const Case cases[] = {
      {"the page's PBC button",
       [](SurveyMachine& m, HWND page) { m.host().Click(page, CPageWPSDlg::IDC_PBC); }},
      {"the adapter's push button",
       [](SurveyMachine& m, HWND) { ASSERT_TRUE(kvtest::PressWpsButton(m.host(), "Gardenia")); }},
  };
  for (const Case& c : cases) {
    SurveyMachine m(
        "[network]\nssid=Gardenia\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\n"
        "key=gardenia-secret\nwps=1\nwps_pbc=1\n",
        kvtest::DefaultCorvinaIni(), [](kvtest::Host&) { corvina::g_WpsConfigMode = 0; });
    m.ClickTab(corvina::IDC_TAB_WPS);
    m.host().RunFor(2500);
    const HWND page = m.Read([&m] { return m.Main()->m_pWpsPage->m_hWnd; });
    m.host().machine().Get<sim::Disk>().SetFreeSpace(0);
    c.press(m, page);
    std::vector<std::string> seen;
    for (int step = 0; step < 40; ++step) {
      m.host().RunFor(500);
      const std::vector<std::string> open = OpenStationMessages(m);
      if (open.empty()) continue;
      EXPECT_EQ(open.size(), 1u) << c.what << ": stacked at " << step;
      seen.push_back(open.back());
      m.AnswerStationMessage();
    }
    EXPECT_EQ(seen, std::vector<std::string>{"The WPS settings could not be saved."}) << c.what;
    EXPECT_TRUE(m.adapter()->associated()) << c.what << ": the credential still joins for this session";
    m.host().machine().Get<sim::Disk>().SetFreeSpace(std::nullopt);
  }
}

}  // namespace
