// The QoS page: WMM, power save with its access categories and direct
// links, each applied at once to the driver and the class key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "station/settings/PageWMMDlg.h"
#include "tests/station/settings/SettingsMachine.h"

using namespace corvina;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using settingstest::SettingsMachine;

namespace {

constexpr char kClassKey[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";

// The constructor puts the given values under the class key before anything runs and then reads
// the WMM page's window handle once. A test sets the driver's state first, calls Show(), calls
// Mark(), acts on a control, and then compares the requests sent since the mark with the text in
// the class key.
class QosMachine : public SettingsMachine {
 public:
  // The text goes straight after the "key=" line, so plain lines in it become values of the class
  // key. A new section header ends that, which is how one test below adds a [network] section to
  // its values.
  explicit QosMachine(const std::string& values = "WMMCapable=sz:1\nAPSDCapable=sz:1\nDLSCapable=sz:1\n")
      : SettingsMachine(std::string("[registry]\nkey=") + kClassKey + "\n" + values) {
    page = Read([this] { return Main()->m_pWmmPage->m_hWnd; });
  }
  // What the driver's power-save state is before the page is shown.
  void DriverApsd(DWORD bitmap) {
    // The tests show the layout of the bitmap: bit 0 is power save itself, then come BE, BK, VI
    // and VO. So 0x0B is 1 + 2 + 8: on, BE and VI.
    DWORD returned = 0;
    adapter()->Request(0xFFF1012A, &bitmap, 4, &returned);
  }
  // Going through the survey tab first means the WMM tab is always entered from another page. A
  // second Show() therefore leaves the page and shows it again, which one test needs to see the
  // driver's state followed anew.
  void Show() {
    ClickTab(IDC_TAB_SITESURVEY);
    ClickTab(IDC_TAB_WMM);
  }
  // Returns the control's line of the text view, or an empty string if the view does not list it.
  // The closing bracket in the search text keeps a shorter id from matching a longer one, such as
  // 125 in "[1253]". A Not(HasSubstr(...)) check also passes on an empty string.
  std::string Line(int id) {
    const std::string view = host().TextView(page);
    const size_t at = view.find("[" + std::to_string(id) + "] ");
    return at == std::string::npos ? std::string() : view.substr(at, view.find('\n', at) - at);
  }
  void SetMac(const std::vector<std::string>& parts) {
    // The ids of the six address fields, first byte to last, have gaps, so they are listed and not
    // counted up. The caller must pass six parts, as the loop indexes them without looking at the
    // size.
    const int ids[6] = {1253, 1258, 1260, 1261, 1262, 1263};
    for (int i = 0; i < 6; ++i) Type(page, ids[i], parts[static_cast<size_t>(i)]);
  }
  HWND page = nullptr;
};

}  // namespace

TEST(QosPage, ShowingFollowsTheClassKeyAndTheDriversCategories) {
  QosMachine m;
  m.DriverApsd(0x0B);  // on, BE, VI
  m.Show();
  EXPECT_THAT(m.Line(IDC_WMM_STATUS), HasSubstr("\"Enabled\""));
  EXPECT_THAT(m.Line(IDC_WMM_PS_STATUS), HasSubstr("\"Enabled:AC_BE:AC_VI\""));
  EXPECT_THAT(m.Line(IDC_WMM_AC_BE), HasSubstr("checked"));
  EXPECT_THAT(m.Line(IDC_WMM_AC_BK), Not(HasSubstr("checked")));
  EXPECT_THAT(m.Line(IDC_WMM_AC_VI), HasSubstr("checked"));
  EXPECT_THAT(m.Line(IDC_WMM_DLS), HasSubstr("checked"));
  EXPECT_THAT(m.Line(IDC_WMM_SETUP), Not(HasSubstr("disabled")));
}

TEST(QosPage, SwitchingWmmOffClearsPowerSaveAndDlsEverywhere) {
  QosMachine m;
  m.DriverApsd(0x1F);
  m.Show();
  m.Mark();
  m.Click(m.page, IDC_WMM_ENABLE);
  // Only bit 0 goes: 0x1F becomes 0x1E, so the category bits are still sent although power save is
  // off. ElementsAre also fixes the order, power save before direct links before WMM.
  EXPECT_THAT(m.Requests({0xFFF1012A, 0xFFF10131, 0xFFF1012D}),
              ElementsAre("set 0xFFF1012A 1E 00 00 00", "set 0xFFF10131 00 00 00 00", "set 0xFFF1012D 00"));
  EXPECT_EQ(m.ClassKeyText("WMMCapable"), "0");
  EXPECT_EQ(m.ClassKeyText("APSDCapable"), "0");
  EXPECT_EQ(m.ClassKeyText("DLSCapable"), "0");
  EXPECT_THAT(m.Line(IDC_WMM_POWER_SAVE), HasSubstr("disabled"));
  EXPECT_THAT(m.Line(IDC_WMM_STATUS), HasSubstr("\"Disabled\""));
  // The WMM box itself has to stay usable, or the user could not switch WMM on again.
  EXPECT_THAT(m.Line(IDC_WMM_ENABLE), Not(HasSubstr("disabled")));

  // The driver dropped power save with WMM; shown again, the categories
  // follow it (they used to stay on).
  m.Show();
  for (int id : {IDC_WMM_AC_BE, IDC_WMM_AC_BK, IDC_WMM_AC_VI, IDC_WMM_AC_VO})
    EXPECT_THAT(m.Line(id), Not(HasSubstr("checked"))) << id;
}

TEST(QosPage, ACategorySendsTheWholeBitmapAndAssociatesAgain) {
  QosMachine m("WMMCapable=sz:1\nAPSDCapable=sz:1\n");
  m.DriverApsd(0x04);  // BK, without the power-save bit
  m.Show();
  m.Mark();
  m.Click(m.page, IDC_WMM_AC_VO);
  // 0x15 is 1 + 4 + 16: the new VO, the BK the driver already had, and the power-save bit, which
  // the driver lacked while the class key has APSDCapable at 1. The three requests after it belong
  // to the new association. This test never associates, and the last of them carries only zeros.
  EXPECT_THAT(m.Requests({0xFFF1012A, 0x0D010102, 0xFF810115, 0xFF810102}),
              ElementsAre("set 0xFFF1012A 15 00 00 00", "query 0x0D010102", "set 0xFF810115",
                          "set 0xFF810102 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                          "00 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(m.ClassKeyText("APSDAC_BK"), "1");
  EXPECT_EQ(m.ClassKeyText("APSDAC_VO"), "1");
  // A category that is off is written as "0" and not left out of the key.
  EXPECT_EQ(m.ClassKeyText("APSDAC_BE"), "0");
  EXPECT_EQ(m.Requests({0xFFF1011E}).size(), 1u);
  EXPECT_THAT(m.Line(IDC_WMM_PS_STATUS), HasSubstr("\"Enabled:AC_BK:AC_VO\""));
}

// The broadcast address has the group bit set too (the lowest bit of the first byte), yet it gets
// the "Invalid MAC address." text. The other message is left for group addresses such as
// 01-1B-2C-3D-4E-5F.
TEST(QosPage, DirectLinkSetUpChecksTheAddressAndTheTimeout) {
  struct Case {
    const char* name;
    std::vector<std::string> mac;
    const char* timeout;
    const char* message;  // null: sent
  } cases[] = {
      {"short part", {"00", "1B", "2C", "3D", "4E", "5"}, "60", "Invalid MAC address."},
      {"all zero", {"00", "00", "00", "00", "00", "00"}, "60", "Invalid MAC address."},
      {"broadcast", {"FF", "FF", "FF", "FF", "FF", "FF"}, "60", "Invalid MAC address."},
      {"own address", {"00", "0C", "43", "12", "34", "56"}, "60", "Invalid MAC address."},
      {"group address", {"01", "1B", "2C", "3D", "4E", "5F"}, "60", "This value is not accepted."},
      {"timeout too long", {"00", "1B", "2C", "3D", "4E", "5F"}, "65536", "Invalid time-out value."},
      {"longest timeout", {"00", "1B", "2C", "3D", "4E", "5F"}, "65535", nullptr},
  };
  // One page serves all the cases, so each case overwrites the six address fields and the timeout.
  // A message box has to be answered before the next case can type.
  QosMachine m;
  m.Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.SetMac(c.mac);
    m.Type(m.page, IDC_WMM_TIMEOUT, c.timeout);
    m.Mark();
    m.Click(m.page, IDC_WMM_SETUP);
    if (c.message) {
      EXPECT_EQ(m.StationMessage(), c.message);
      m.AnswerStationMessage();
      EXPECT_TRUE(m.Requests({0xFFF10132}).empty());
    } else {
      EXPECT_EQ(m.StationMessage(), "<no message box>");
      // The timeout comes first, low byte first, so 65535 is FF FF 00 00. The address follows, and
      // then two bytes that are 00 01 here and 02 00 in a tear-down.
      EXPECT_THAT(m.Requests({0xFFF10132}), ElementsAre("set 0xFFF10132 FF FF 00 00 00 1B 2C 3D 4E 5F 00 01"));
    }
  }
  // The peer is kept even when the timeout was refused.
  EXPECT_EQ(m.ClassKeyText("WMMMacAddr"), "001B2C3D4E5F");
}

TEST(QosPage, EstablishedLinksAreListedAndTornDown) {
  QosMachine m;
  m.Show();
  // The driver started with DLS on and is associated.
  DWORD on = 1, returned = 0;
  m.adapter()->Request(0xFFF10131, &on, 4, &returned);
  sim::AirNetwork net;
  net.ssid = "QosNet";
  m.adapter()->Associate(net);
  m.SetMac({"00", "1B", "2C", "3D", "4E", "5F"});
  m.Type(m.page, IDC_WMM_TIMEOUT, "");  // empty: 0
  m.Click(m.page, IDC_WMM_SETUP);
  // Gives the link time to reach the page's list before the list is checked. The same wait follows
  // the tear-down.
  m.host().RunFor(1100);
  EXPECT_THAT(m.host().TextView(m.page), HasSubstr("| \"00-1B-2C-3D-4E-5F\" \"0\""));

  HWND list = ::GetDlgItem(m.page, IDC_WMM_LINKS);
  m.host().ClickRow(list, 0);
  // Lets the page take in the selection first. Without one, the tear-down button only brings up a
  // message, as the next test shows.
  m.host().RunFor(10);
  m.Mark();
  m.Click(m.page, IDC_WMM_TEAR_DOWN);
  EXPECT_THAT(m.Requests({0xFFF10132}), ElementsAre("set 0xFFF10132 00 00 00 00 00 1B 2C 3D 4E 5F 02 00"));
  m.host().RunFor(1100);
  EXPECT_THAT(m.host().TextView(m.page), Not(HasSubstr("00-1B-2C-3D-4E-5F")));
}

TEST(QosPage, TearDownWithoutASelectionSaysSo) {
  QosMachine m;
  m.Show();
  EXPECT_THAT(m.Line(IDC_WMM_TEAR_DOWN), Not(HasSubstr("disabled")));
  m.Click(m.page, IDC_WMM_TEAR_DOWN);
  EXPECT_EQ(m.StationMessage(), "Please select an item first.");
  m.AnswerStationMessage();
}

TEST(QosPage, WmmReconnectsEveryConnectionAndDlsOnlyASecuredOne) {
  QosMachine m("WMMCapable=sz:1\nDLSCapable=sz:0\n[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\n"
               "signal=-55\nsecurity=open\n");
  ASSERT_TRUE(m.ConnectFromSurvey("Cafe"));
  m.Show();
  // Remembers how long the log is after the survey connection. The DLS click must add nothing to
  // it, so whatever lies beyond this length later on comes from the WMM click.
  size_t before = m.WlanLog().size();
  m.Click(m.page, IDC_WMM_DLS);  // an open network keeps its connection
  m.host().RunFor(1000);
  EXPECT_EQ(m.WlanLog().size(), before);
  EXPECT_EQ(m.ClassKeyText("DLSCapable"), "1");

  m.Click(m.page, IDC_WMM_ENABLE);
  m.host().RunFor(3000);
  std::vector<std::string> log = m.WlanLog();
  log.erase(log.begin(), log.begin() + static_cast<long>(before));
  // An ASSERT, because the next lines index the first two entries and must not run on a shorter
  // log.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "disconnect");
  EXPECT_THAT(log[1], HasSubstr("connect Cafe"));
}

TEST(QosPage, ADoubleClickedLinkFillsTheAddressAndTimeout) {
  QosMachine m;
  DWORD on = 1, returned = 0;
  m.adapter()->Request(0xFFF10131, &on, 4, &returned);
  sim::AirNetwork net;
  net.ssid = "QosNet";
  m.adapter()->Associate(net);
  // A link the driver holds from before.
  BYTE link[12] = {0x2C, 0x01, 0, 0, 0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0, 1};
  m.adapter()->Request(0xFFF10132, link, sizeof link, &returned);
  m.Show();
  m.host().RunFor(1100);
  // The last argument makes this a double click, where the tear-down test clicks the row once.
  m.host().ClickRow(::GetDlgItem(m.page, IDC_WMM_LINKS), 0, 0, true);
  m.host().RunFor(10);
  // The link's first bytes, 0x2C 0x01, are read low byte first as 0x012C, which is 300.
  EXPECT_EQ(m.Text(m.page, IDC_WMM_TIMEOUT), "300");
  EXPECT_EQ(m.Text(m.page, 1253), "00");
  EXPECT_EQ(m.Text(m.page, 1263), "5F");
}
