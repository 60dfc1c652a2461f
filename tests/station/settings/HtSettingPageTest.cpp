// The 802.11n settings page and its add and delete block-ack panels: the
// HT setting record and BACapability word, the session lists, and the
// session requests the panels send.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "station/settings/AddBlockAckDlg.h"
#include "station/settings/DeleteBlockAckDlg.h"
#include "station/settings/Page80211nSettingDlg.h"
#include "station/shell/ShellGlobals.h"
#include "platform/sim/Paint.h"
#include "tests/station/settings/SettingsMachine.h"

using namespace corvina;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using settingstest::SettingsMachine;

namespace {

constexpr char kClassKey[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";
// Two 802.11n access points and one without 802.11n, which is no peer.
constexpr char kAir[] =
    "[network]\nssid=HtOne\nbssid=00:1B:2C:00:00:01\nchannel=1\nht=1\n"
    "[network]\nssid=Plain\nbssid=00:1B:2C:00:00:02\nchannel=6\n"
    "[network]\nssid=HtTwo\nbssid=00:1B:2C:00:00:03\nchannel=11\nht=1\n";

class HtMachine : public SettingsMachine {
 public:
  explicit HtMachine(const std::string& overlay = kAir) : SettingsMachine(overlay) {
    page = Read([this] { return Main()->m_p80211nPage->m_hWnd; });
    add = Read([this] { return Main()->Panel(PANEL_ADD_BLOCK_ACK)->m_hWnd; });
    del = Read([this] { return Main()->Panel(PANEL_DELETE_BLOCK_ACK)->m_hWnd; });
  }
  void Show() {
    ClickTab(IDC_TAB_SITESURVEY);
    ClickTab(IDC_TAB_80211N);
  }
  std::string Line(HWND window, int id) {
    const std::string view = host().TextView(window);
    const size_t at = view.find("[" + std::to_string(id) + "] ");
    return at == std::string::npos ? std::string() : view.substr(at, view.find('\n', at) - at);
  }
  bool Shown(HWND window) { return ::IsWindowVisible(window) != FALSE; }
  HWND page = nullptr, add = nullptr, del = nullptr;
};

}  // namespace

TEST(HtSettingPage, WithoutBaCapabilityTheDefaultsGoToTheDriver) {
  HtMachine m;
  m.Mark();
  m.Show();
  EXPECT_EQ(m.LastSet(0xFF8C0026), (std::vector<uint8_t>{32, 32, 1, 0, 1, 0, 3, 1}));
  EXPECT_THAT(m.Line(m.page, IDC_HT_AUTO), HasSubstr("checked"));
  EXPECT_THAT(m.Line(m.page, IDC_HT_AGGREGATION), HasSubstr("checked"));
  EXPECT_THAT(m.Line(m.page, IDC_HT_SM_ENABLE), HasSubstr("checked"));
  EXPECT_THAT(m.Line(m.page, IDC_HT_AMSDU_3839), HasSubstr("checked"));
  EXPECT_EQ(m.Line(m.page, IDC_HT_AMSDU_7935), "");  // kept hidden
  // Automatic agreements: the session buttons wait for Manual.
  EXPECT_THAT(m.Line(m.page, IDC_HT_ADD_ORIGINATOR), HasSubstr("disabled"));
}

TEST(HtSettingPage, AStoredWordOfZeroAndApplyWritingItBack) {
  HtMachine m(std::string(kAir) + "[registry]\nkey=" + kClassKey + "\nBACapability=dword:0\n");
  m.Mark();
  m.Show();
  EXPECT_EQ(m.LastSet(0xFF8C0026), (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0}));
  EXPECT_THAT(m.Line(m.page, IDC_HT_SM_STATIC), HasSubstr("checked"));
  EXPECT_THAT(m.Line(m.page, IDC_HT_MANUAL), HasSubstr("checked"));
  EXPECT_THAT(m.Line(m.page, IDC_HT_MANUAL), HasSubstr("disabled"));
  EXPECT_THAT(m.Line(m.page, IDC_HT_AMSDU_3839), HasSubstr("disabled"));

  // Aggregation on in Manual mode opens the session buttons; Apply keeps
  // the word (window sizes 0, aggregation 1, SM static, Manual).
  m.Click(m.page, IDC_HT_AGGREGATION);
  EXPECT_THAT(m.Line(m.page, IDC_HT_ADD_ORIGINATOR), Not(HasSubstr("disabled")));
  m.Click(m.page, IDC_HT_AUTO);
  EXPECT_THAT(m.Line(m.page, IDC_HT_ADD_ORIGINATOR), Not(HasSubstr("disabled")));  // only Apply decides
  m.Mark();
  m.Click(m.page, IDC_HT_APPLY);
  EXPECT_EQ(m.LastSet(0xFF8C0026), (std::vector<uint8_t>{0, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(m.ClassKeyDword("BACapability"), 0x00030000);
  EXPECT_THAT(m.Line(m.page, IDC_HT_ADD_ORIGINATOR), HasSubstr("disabled"));
}

TEST(HtSettingPage, ASessionAddedInThePanelIsListedAndDeleted) {
  HtMachine m(std::string(kAir) + "[registry]\nkey=" + kClassKey + "\nBACapability=dword:0x00022020\n");
  m.Show();  // Manual, aggregation on
  m.Click(m.page, IDC_HT_ADD_ORIGINATOR);
  ASSERT_TRUE(m.Shown(m.add));
  const std::string view = m.host().TextView(m.add);
  EXPECT_THAT(view, HasSubstr("| \"00-1B-2C-00-00-01\" selected"));
  EXPECT_THAT(view, HasSubstr("| \"00-1B-2C-00-00-03\""));
  EXPECT_THAT(view, Not(HasSubstr("00-1B-2C-00-00-02")));
  m.Pick(m.add, IDC_BA_TID, 5);
  m.host().ClickRow(::GetDlgItem(m.add, IDC_BA_PEERS), 1);
  m.Type(m.add, IDC_BA_WINDOW, "16");
  m.Mark();
  m.Click(m.add, IDC_BA_OK);
  EXPECT_THAT(m.Requests({0xFF8C0025}), ElementsAre("set 0xFF8C0025 00 00 1B 2C 00 00 03 05 10 00 00 00 00 00"));
  EXPECT_FALSE(m.Shown(m.add));
  m.host().RunFor(1100);
  EXPECT_THAT(m.host().TextView(m.page),
              HasSubstr("| \"00-1B-2C-00-00-03\" \"-\" \"-\" \"-\" \"-\" \"-\" \"16\" \"-\" \"-\""));

  // "-" asks for one TID's session.
  m.Click(m.page, IDC_HT_DELETE_ORIGINATOR);
  ASSERT_TRUE(m.Shown(m.del));
  EXPECT_THAT(m.Line(m.del, IDC_BA_TID), HasSubstr("combo"));
  m.host().ClickRow(::GetDlgItem(m.del, IDC_BA_PEERS), 1);
  m.Pick(m.del, IDC_BA_TID, 5);
  m.Mark();
  m.Click(m.del, IDC_BA_OK);
  EXPECT_THAT(m.Requests({0xFF8C0027}), ElementsAre("set 0xFF8C0027 00 00 1B 2C 00 00 03 05 00 00 00 00 00 00"));
  m.host().RunFor(1100);
  EXPECT_THAT(m.host().TextView(m.page), Not(HasSubstr("00-1B-2C-00-00-03")));
}

TEST(HtSettingPage, AWindowSizeBeyondOneByteIsRefusedNotCut) {
  HtMachine m(std::string(kAir) + "[registry]\nkey=" + kClassKey + "\nBACapability=dword:0x00022020\n");
  m.Show();
  m.Click(m.page, IDC_HT_ADD_ORIGINATOR);
  m.Type(m.add, IDC_BA_WINDOW, "300");
  m.Mark();
  m.host().AnswerNextMessageBoxes({IDOK});
  m.Click(m.add, IDC_BA_OK);
  ASSERT_FALSE(m.host().MessageBoxes().empty());
  EXPECT_EQ(m.host().MessageBoxes().back().text, "Please enter a positive integer.");
  EXPECT_TRUE(m.Requests({0xFF8C0025}).empty());
  EXPECT_TRUE(m.Shown(m.add));

  // In range it goes out, as originator.
  m.Type(m.add, IDC_BA_WINDOW, "64");
  m.Click(m.add, IDC_BA_OK);
  EXPECT_THAT(m.Requests({0xFF8C0025}), ElementsAre("set 0xFF8C0025 00 00 1B 2C 00 00 01 00 40 00 00 00 00 00"));

  // The recipient's "+" is hidden by the template, so no user clicks it; a
  // click message (another program's, say) still opens the panel, and the
  // session goes out as recipient.
  m.host().PostClickMessage(m.page, IDC_HT_ADD_RECIPIENT);
  m.host().RunFor(10);
  m.Type(m.add, IDC_BA_WINDOW, "64");
  m.Mark();
  m.Click(m.add, IDC_BA_OK);
  EXPECT_THAT(m.Requests({0xFF8C0025}), ElementsAre("set 0xFF8C0025 01 00 1B 2C 00 00 01 00 40 00 00 00 00 00"));
}

TEST(HtSettingPage, TheBlockAckFormsDrawTheirOkAndCancelAsShadedButtons) {
  // The kit draws a shaded button itself (a plain one is the system's):
  // its two bands and its caption are in the button's own painting.
  HtMachine m(std::string(kAir) + "[registry]\nkey=" + kClassKey + "\nBACapability=dword:0x00022020\n");
  m.Show();  // Manual, aggregation on
  const auto shaded = [&m](HWND form) {
    for (int id : {IDC_BA_OK, IDC_BA_CANCEL}) {
      const HWND button = ::GetDlgItem(form, id);
      m.Do([button] { ::UpdateWindow(button); });
      const std::string caption = m.Text(form, id);
      const auto ops = sim::Painting(button);
      EXPECT_GE(std::count_if(ops.begin(), ops.end(), [](const sim::PaintOp& op) { return op.kind == sim::PaintOp::kFill; }),
                2)
          << id;
      EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [&](const sim::PaintOp& op) {
        return op.kind == sim::PaintOp::kText && op.text == caption;
      })) << id << " " << caption;
    }
  };
  m.Click(m.page, IDC_HT_ADD_ORIGINATOR);
  ASSERT_TRUE(m.Shown(m.add));
  shaded(m.add);
  // A session with the first peer, so that its "-" opens the delete form.
  m.Click(m.add, IDC_BA_OK);
  m.host().RunFor(1100);
  m.Click(m.page, IDC_HT_DELETE_ORIGINATOR);
  ASSERT_TRUE(m.Shown(m.del));
  shaded(m.del);
}

TEST(HtSettingPage, WithoutPeersOkAsksForOne) {
  HtMachine m("[registry]\nkey=" + std::string(kClassKey) + "\nBACapability=dword:0x00022020\n");
  m.Show();
  m.Click(m.page, IDC_HT_ADD_ORIGINATOR);
  EXPECT_THAT(m.host().TextView(m.add), Not(HasSubstr("|")));
  m.Mark();
  m.Click(m.add, IDC_BA_OK);
  EXPECT_EQ(m.StationMessage(), "Please choose a BSSID.");
  m.AnswerStationMessage();
  EXPECT_TRUE(m.Requests({0xFF8C0025}).empty());
}

TEST(HtSettingPage, PeersComeInTheDriversOrderWithTheCurrentBssidFirst) {
  HtMachine m("[registry]\nkey=" + std::string(kClassKey) + "\nBACapability=dword:0x00022020\n");
  // 40 entries claimed, 32 read; a zero entry; the current BSSID last.
  std::vector<uint8_t> table(324, 0);
  table[0] = 40;
  for (int i = 0; i < 32; ++i) {
    uint8_t* e = &table[4 + 10 * i];
    e[0] = 0x02;
    e[5] = static_cast<uint8_t>(i);
  }
  std::fill(table.begin() + 4 + 10 * 3, table.begin() + 4 + 10 * 3 + 6, 0);
  m.adapter()->SetValue(0xFF0C0029, table);
  m.Do([] {
    const BYTE current[6] = {0x02, 0, 0, 0, 0, 31};
    std::memcpy(g_CurrentBssid, current, 6);
  });
  m.Show();
  m.Click(m.page, IDC_HT_ADD_ORIGINATOR);
  const std::string view = m.host().TextView(m.add);
  EXPECT_THAT(view, HasSubstr("| \"02-00-00-00-00-1F\" selected\n    | \"02-00-00-00-00-00\"\n"
                              "    | \"02-00-00-00-00-01\"\n    | \"02-00-00-00-00-02\"\n    | \"02-00-00-00-00-04\"\n"));
  // 32 entries read, one of them zero.
  EXPECT_EQ(::SendMessageA(::GetDlgItem(m.add, IDC_BA_PEERS), LVM_GETITEMCOUNT, 0, 0), 31);
}

TEST(HtSettingPage, DeletingEverySessionHidesTheTidAndSendsTheFlag) {
  HtMachine m(std::string(kAir) + "[registry]\nkey=" + kClassKey + "\nBACapability=dword:0x00022020\n");
  m.Show();
  m.Click(m.page, IDC_HT_DELETE_RECIPIENT);
  m.Pick(m.del, IDC_BA_TID, 3);
  m.Click(m.del, IDC_BA_CANCEL);
  EXPECT_FALSE(m.Shown(m.del));
  // "-All" is hidden by the template, so no user clicks it; a click message
  // still opens the panel.
  m.host().PostClickMessage(m.page, IDC_HT_DELETE_ALL_RECIPIENT);
  m.host().RunFor(10);
  EXPECT_EQ(m.Line(m.del, IDC_BA_TID), "");
  m.Mark();
  m.Click(m.del, IDC_BA_OK);
  EXPECT_THAT(m.Requests({0xFF8C0027}), ElementsAre("set 0xFF8C0027 01 00 1B 2C 00 00 01 03 00 00 00 00 01 00"));
  m.Click(m.page, IDC_HT_DELETE_RECIPIENT);
  EXPECT_THAT(m.Line(m.del, IDC_BA_TID), HasSubstr("combo"));
}

TEST(HtSettingPage, TheMediumCountsAsConnectedOnlyWhenTheDriverSaysSo) {
  HtMachine m;
  // Not associated: the driver answers 1 (disconnected).
  EXPECT_EQ(m.Read([] { return IsMediaConnected(); }), 0);
  sim::AirNetwork net;
  net.ssid = "HtOne";
  m.adapter()->Associate(net);
  EXPECT_EQ(m.Read([] { return IsMediaConnected(); }), 1);
  // A query the driver refuses is no connection (it used to count as one).
  m.adapter()->Refuse(0x00010114, 1);
  EXPECT_EQ(m.Read([] { return IsMediaConnected(); }), 0);
}
