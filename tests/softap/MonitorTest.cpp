// The hidden window's 2 s status check as the tray and the driver show it:
// the signal icons, the radio, a security the driver lost, the event log's
// limit, the settings-file switches, the WZC service, and a switch refused
// while another user runs the utility.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sim/Kernel.h"
#include "platform/sim/Services.h"
#include "softap/IcsDialogs.h"
#include "softap/resources/BelvaneResources.h"
#include "tests/softap/ApFixture.h"

using aptest::ApMachine;

namespace {

// Only the first icon is looked at. An empty tray gives 0, which none of the expected icon numbers
// equals, so a missing icon fails the comparison instead of indexing an empty list.
WORD TrayIcon(ApMachine& m) {
  auto icons = m.host().TrayIcons();
  return icons.empty() ? 0 : GetImageResourceId(icons[0].icon);
}

// A second copy of the utility's executable, run by another user.
int OtherUsersCopy(const std::string&) {
  // The loop keeps this second process alive, as the running copy of another user, until a quit
  // message or an error ends it.
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

}  // namespace

TEST(BelvaneMonitor, TheTrayIconFollowsTheSignal) {
  struct Row {
    int dBm;
    WORD icon;
  };
  ApMachine m;
  m.Start("-s");
  for (Row r : {Row{-41, 161}, Row{-60, 156}, Row{-80, 159}, Row{-85, 159}}) {
    // The level is signed but the request holds an unsigned 32-bit value, so -41 goes in as
    // 0xFFFFFFD7.
    m.adapter()->SetU32(0x0D010206, static_cast<uint32_t>(r.dBm));
    m.host().RunFor(2000);
    EXPECT_EQ(TrayIcon(m), r.icon) << r.dBm << " dBm";
  }
  // The level is still the -85 of the last row, so the change from 159 to 163 comes from the radio
  // alone.
  m.adapter()->SetU32(0x0D710108, 0);  // the radio went off
  m.host().RunFor(2000);
  EXPECT_EQ(TrayIcon(m), 163);
}

TEST(BelvaneMonitor, ASecurityTheDriverLostIsAppliedAgain) {
  ApMachine m;
  m.Start("-s");
  // Without this, requests sent while the utility started could satisfy the check below.
  m.adapter()->ClearLog();
  m.adapter()->SetU32(0x0D010118, 4);  // the driver reports WPA-PSK; open was applied
  m.host().RunFor(2000);
  EXPECT_THAT(m.SetOids(), ::testing::Contains(0x0D810102u)) << "the whole apply ran";
}

TEST(BelvaneMonitor, TheEventLogKeepsTheNewestHundred) {
  ApMachine m;
  auto p = m.Start("-s");
  m.host().RunOn(p, [] {
    belvane::g_ApEventLog.assign(95, belvane::_KX_802_11_EVENT_LOG{});
    // The last address byte numbers the entries 0 to 94, so the test can tell which of them were
    // dropped.
    for (size_t i = 0; i < 95; ++i) belvane::g_ApEventLog[i].Mac[5] = static_cast<BYTE>(i);
    // The shown count has to move with the entries: 95 + 10 is five over the limit of 100, five go
    // from the front, and 7 becomes 2.
    belvane::g_ApEventLogShown = 7;
  });
  // One reply of ten new events, each of station ..:E0 + i.
  std::vector<uint8_t> reply(168, 0);
  reply[0] = 10;
  // Entries of 16 bytes start at offset 8, with the last address byte at 13 within each. The tenth
  // is written at 8 + 144 + 13 = 165, inside the 168 bytes.
  for (int i = 0; i < 10; ++i) reply[8 + 16 * i + 13] = static_cast<uint8_t>(0xE0 + i);
  m.adapter()->SetValue(0x0D71010A, reply);
  m.host().RunFor(2000);
  auto log = m.Read(p, [] { return belvane::g_ApEventLog; });
  ASSERT_EQ(log.size(), 100u);
  EXPECT_EQ(log.front().Mac[5], 5) << "the five oldest went";
  EXPECT_EQ(log.back().Mac[5], 0xE9);
  EXPECT_EQ(m.Read(p, [] { return belvane::g_ApEventLogShown; }), 2);
}

TEST(BelvaneMonitor, AReplyClaimingMoreThanTenEventsIsReadAsTen) {
  ApMachine m;
  auto p = m.Start("-s");
  std::vector<uint8_t> reply(168, 0);
  // The count says 200, but 168 bytes have room for ten entries after the 8-byte head.
  reply[0] = 200;
  m.adapter()->SetValue(0x0D71010A, reply);
  // Starting up may have logged events already, so the growth is measured rather than the size.
  const size_t before = m.Read(p, [] { return belvane::g_ApEventLog.size(); });
  m.host().RunFor(2000);
  EXPECT_EQ(m.Read(p, [] { return belvane::g_ApEventLog.size(); }), before + 10);
}

TEST(BelvaneMonitor, SettingsFileSwitchesReachTheClassKey) {
  std::string ini = kvtest::DefaultBelvaneIni();
  // The 13 characters are the whole of "TGnWiFiTest=0". If the text were not there, replace would
  // throw and the test would fail rather than run with the switch off.
  ini.replace(ini.find("TGnWiFiTest=0"), 13, "TGnWiFiTest=1");
  ApMachine m("", ini);
  m.Start("");
  m.host().RunFor(2000);
  EXPECT_EQ(m.Value(m.classKey(), "TGnWifiTest"), "1");
  EXPECT_EQ(m.Value(m.classKey(), "bCheckBuild"), "0") << "written while the sheet is open";
}

TEST(BelvaneMonitor, TheWirelessZeroConfigurationServiceIsStopped) {
  ApMachine m("[service]\nname=WZCSVC\nstate=running\nstart=auto\n");
  auto& services = m.host().machine().Get<sim::Services>();
  ASSERT_TRUE(services.IsRunning("WZCSVC"));
  m.Start("-s");
  // 100 ms is well short of the 2 s check, so this stop belongs to the start of the utility.
  m.host().RunFor(100);
  EXPECT_FALSE(services.IsRunning("WZCSVC"));
  services.SetState("WZCSVC", 4 /* SERVICE_RUNNING */);
  m.host().RunFor(2000);
  EXPECT_FALSE(services.IsRunning("WZCSVC")) << "the status check stops it again";
}

TEST(BelvaneModeSwap, AnotherUsersCopyKeepsTheAdapterWhereItIs) {
  sim::RegisterProgram("OtherBelvane", &OtherUsersCopy, "D:\\Other\\Belvane.exe");
  ApMachine m;
  auto p = m.Start("-s");
  auto other = m.host().Start("OtherBelvane");
  m.host().RunUntilIdle();
  // The answer is queued before the menu command, so that the box it raises finds one waiting.
  m.host().AnswerNextMessageBoxes({IDOK});
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32778));
  m.host().RunFor(10);
  auto boxes = m.host().MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "Another user is running the Soft AP utility");
  EXPECT_EQ(boxes.back().caption, "Belvane");
  EXPECT_FALSE(m.host().HasExited(p));
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "1");
  EXPECT_TRUE(m.host().Launches().empty());
  // The other copy's loop does not end by itself.
  m.host().Terminate(other, 0);
}

TEST(IcsSelectDialog, OffersTheAvailableConnectionsThatMayShare) {
  aptest::AttachedAp a;
  belvane::RegisterBelvaneResources();
  // Each record after the first breaks one condition: the second has the wrong Kind, the third
  // lacks the flag.
  belvane::_ICS_CONNECTION_INFO records[3] = {};
  std::strcpy(records[0].Name, "Local Area Connection");
  records[0].Kind = 1;
  records[0].Flags = ICS_CONN_AVAILABLE;
  std::strcpy(records[1].Name, "Wireless Network Connection");
  records[1].Kind = 0;  // the private side
  records[1].Flags = ICS_CONN_AVAILABLE;
  std::strcpy(records[2].Name, "Mobile Broadband");
  records[2].Kind = 1;
  records[2].Flags = 0;  // not available
  belvane::CIcsSelDlg dlg;
  // The dialog is given a pointer to the local array, which is declared first and so outlives it.
  dlg.m_pConnections = records;
  dlg.m_ConnectionCount = 3;
  dlg.m_LanName = "Wireless Network Connection";
  // The dialog template is looked up through this handle, so it is set before Create.
  AfxSetResourceHandle(belvane::BelvaneInstance());
  ASSERT_TRUE(dlg.Create(belvane::IDD_ICS_SELECT, nullptr));
  EXPECT_EQ(dlg.m_WanCombo.GetCount(), 1);
  CString text;
  dlg.m_WanCombo.GetLBText(0, text);
  EXPECT_EQ(std::string(text.GetString()), "Local Area Connection");
  dlg.DestroyWindow();
}

TEST(IcsSelectDialog, TheUserSeesOnlyTheSharableConnectionAndTheWirelessSide) {
  aptest::AttachedAp a;
  belvane::RegisterBelvaneResources();
  belvane::_ICS_CONNECTION_INFO records[2] = {};
  std::strcpy(records[0].Name, "Office Uplink");
  records[0].Kind = 1;
  records[0].Flags = ICS_CONN_AVAILABLE;
  std::strcpy(records[1].Name, "Spare Uplink");
  // Both records have Kind 1 here, so the flag alone decides.
  records[1].Kind = 1;
  records[1].Flags = 0;
  belvane::CIcsSelDlg dlg;
  dlg.m_pConnections = records;
  dlg.m_ConnectionCount = 2;
  dlg.m_LanName = "Wireless Network Connection";
  AfxSetResourceHandle(belvane::BelvaneInstance());
  ASSERT_TRUE(dlg.Create(belvane::IDD_ICS_SELECT, nullptr));
  dlg.ShowWindow(SW_SHOW);
  // The connection that may not share is not offered.
  EXPECT_EQ(a.m.host().TextView(dlg.m_hWnd),
            "\"ICS Select Wan Adapter\"\n"
            "  static \"Wan Adapter Name : \"\n"
            "  [1220] combo \"Office Uplink\" (1 item)\n"
            "  static \"Lan Adapter Name : \"\n"
            "  [1221] edit \"Wireless Network Connection\" read-only\n"
            "  [1] button \"OK\" default\n");
  dlg.DestroyWindow();
}

TEST(IcsProceedingDialog, ShowsItsTextAtAThirdOfTheScreen) {
  aptest::AttachedAp a;
  belvane::RegisterBelvaneResources();
  AfxSetResourceHandle(belvane::BelvaneInstance());
  belvane::CProceedingICSDlg dlg;
  ASSERT_TRUE(dlg.Create(belvane::IDD_ICS_PROCEEDING, nullptr));
  dlg.ShowWindow(SW_SHOW);
  EXPECT_EQ(a.m.host().TextView(dlg.m_hWnd),
            "\"ICS Proceeding\"\n  [1220] static \"Internet Connection Sharing(ICS) is proceeding...\"\n");
  RECT r{};
  ::GetWindowRect(dlg.m_hWnd, &r);
  // Both sides are whole pixels, the division rounding down: a width of 1024 would give 341.
  EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 3);
  EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 3);
  dlg.DestroyWindow();
}
