// Members of the hidden window beyond its start-up: the count of running
// station utilities, the end of a WAPI exchange before a connect, the
// password-encryption setting the profile store follows, the media-connect
// filter of the WMI watch and the release of queued actions at shutdown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/PellamStandIn.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/device/StationProfile.h"
#include "station/device/WmiEventWatch.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/shell/ShellMachine.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using shelltest::ShellMachine;

namespace {

// Another copy of the utility, as another user would run it: it only
// waits for its end.
int IdleProgram(const std::string&) {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

std::vector<std::string> SnapshotNames() {
  std::vector<std::string> names;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return names;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    names.emplace_back(entry.szExeFile);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  CloseHandle(snapshot);
  return names;
}

TEST(SecondStation, CountsRunningCopiesOfTheExecutable) {
  sim::RegisterProgram("OtherUsersCorvina", &IdleProgram, "C:\\Users\\Guest\\Tools\\CORVINA.EXE");
  sim::RegisterProgram("CorvinaHelper", &IdleProgram, "C:\\Program Files\\Korvel\\CorvinaHelper.exe");
  ShellMachine m;
  auto p = m.Start("-s");
  EXPECT_EQ(m.Read(p, [] { return corvina::IsSecondStationRunning(); }), 0);

  auto helper = m.host().Start("CorvinaHelper");
  m.host().RunUntilIdle();
  EXPECT_EQ(m.Read(p, [] { return corvina::IsSecondStationRunning(); }), 0);  // another name

  auto other = m.host().Start("OtherUsersCorvina");
  m.host().RunUntilIdle();
  EXPECT_EQ(m.Read(p, [] { return corvina::IsSecondStationRunning(); }), 1);
  const auto names = m.Read(p, [] { return SnapshotNames(); });
  EXPECT_THAT(names, Contains("Corvina.exe"));
  EXPECT_THAT(names, Contains("CORVINA.EXE"));  // file names only, as stored
  EXPECT_THAT(names, Contains("CorvinaHelper.exe"));

  m.host().Terminate(other, 0);
  ASSERT_TRUE(m.host().WaitForExit(other, 1000));
  EXPECT_EQ(m.Read(p, [] { return corvina::IsSecondStationRunning(); }), 0);  // ended copies do not count
  m.host().Terminate(helper, 0);
}

TEST(SecondStation, SnapshotRefusesOtherKindsAndShortRecords) {
  ShellMachine m;
  auto p = m.Start("-s");
  m.host().RunOn(p, [] {
    SetLastError(0);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    entry.dwSize = 8;
    EXPECT_FALSE(Process32First(snapshot, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
    EXPECT_FALSE(Process32Next(nullptr, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(snapshot);
  });
}

std::vector<std::string> PellamCallsAfterStop(int wapiSupported) {
  ShellMachine m;
  auto p = m.Start("-s");
  auto& pellam = m.host().machine().Get<sim::PellamStandIn>();
  pellam.Install();
  m.host().RunOn(p, [&] {
    corvina::g_bWapiSupported = wapiSupported;
    corvina::StopWapiConnection();
  });
  return pellam.Calls();
}

TEST(StopWapi, CancelsAndDisassociatesOnlyWhenWapiIsOffered) {
  EXPECT_THAT(PellamCallsAfterStop(1), ElementsAre("WAPIAPIAccessUserCancle", "WAPIAPIDisAssociate"));
  EXPECT_THAT(PellamCallsAfterStop(0), IsEmpty());
}

// [AuthEncry] EncryptedPassword decides whether stored secrets go through
// the transform; "0" stores them as given.
TEST(PasswordEncryption, ProfileStoreFollowsTheIniSetting) {
  for (const char* setting : {"0", "1"}) {
    std::string ini = kvtest::DefaultCorvinaIni();
    ini.replace(ini.find("EncryptedPassword=1"), 19, std::string("EncryptedPassword=") + setting);
    ShellMachine m("", ini);
    auto p = m.Start("-s");
    const int on = setting[0] == '1';
    EXPECT_EQ(m.Read(p, [] { return corvina::g_bProfileSecretsEncrypted; }), on) << setting;
    EXPECT_EQ(m.Read(p, [] { return corvina::g_pHideDlg->m_bPasswordEncryption; }), on) << setting;
    if (!on) {
      EXPECT_EQ(m.Read(p,
                       [] {
                         CString stored;
                         corvina::EncryptProfileSecret("s3cret", &stored);
                         return stored.str();
                       }),
                "s3cret");
    }
  }
}

// The media-connect event is held back while the current connect record's
// own handshake reports the link.
TEST(MediaConnectFilter, HoldsBackForHandshakesThatReportTheLink) {
  struct Case {
    int wpaSupported, networkType, authMode, use8021x, leap;
    DWORD ccx;
    bool heldBack;
  } cases[] = {
      {1, 1, 4, 0, 0, 0, true},       // WPA-PSK
      {1, 1, 0x200, 0, 0, 0, true},   // WAPI certificate
      {1, 0, 4, 0, 0, 0, false},      // ad hoc
      {0, 1, 7, 0, 0, 0, false},      // no WPA support
      {1, 1, 0, 1, 0, 0, true},       // open with 802.1X
      {1, 1, 1, 0, 0, 0, false},      // shared key alone
      {1, 1, 0, 0, 1, 0, true},       // LEAP
      {1, 1, 5, 0, 0, 0, false},      // WPA-None
      {0, 0, 0, 0, 0, 1, true},       // CCX
  };
  ShellMachine m;
  auto p = m.Start("-s");
  m.host().RunOn(p, [&] {
    EXPECT_EQ(corvina::g_pfnSuppressMediaConnect, &corvina::IsMediaConnectHeldBack);
    const int savedWpa = corvina::g_bWpaSupported;
    corvina::_STATION_PROFILE* saved = corvina::g_pCurrentProfile;
    corvina::g_pCurrentProfile = nullptr;
    EXPECT_FALSE(corvina::IsMediaConnectHeldBack());
    corvina::_STATION_PROFILE record{};
    corvina::g_pCurrentProfile = &record;
    for (const Case& c : cases) {
      record = corvina::_STATION_PROFILE{};
      corvina::g_bWpaSupported = c.wpaSupported;
      record.NetworkType = c.networkType;
      record.AuthMode = c.authMode;
      record.Use8021X = c.use8021x;
      record.LeapEnabled = static_cast<BYTE>(c.leap);
      record.CCX2Control = c.ccx;
      EXPECT_EQ(corvina::IsMediaConnectHeldBack(), c.heldBack) << "auth " << c.authMode << " type " << c.networkType;
    }
    corvina::g_pCurrentProfile = saved;
    corvina::g_bWpaSupported = savedWpa;
  });
}

// Queued associate entries own their SSID and BSSID blocks: the shutdown
// gives them back with the connect records.
TEST(Shutdown, ReleasesTheBlocksOfQueuedAssociateEntries) {
  ShellMachine m;
  auto p = m.Start("-s");
  HGLOBAL ssid = nullptr;
  HGLOBAL bssid = nullptr;
  m.host().RunOn(p, [&] {
    ssid = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 36);
    bssid = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6);
    corvina::_ACTION_DATA a{corvina::ACTION_ASSOCIATE_SSID, GlobalLock(ssid)};
    corvina::_ACTION_DATA b{corvina::ACTION_ASSOCIATE_BSSID, GlobalLock(bssid)};
    corvina::g_ActionQueue.Add(a);
    corvina::g_ActionQueue.Add(b);
  });
  ASSERT_NE(GlobalSize(ssid), 0u);
  ASSERT_TRUE(m.host().Command(m.host().FindWindow("Corvina"), 32772));
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));
  EXPECT_EQ(GlobalSize(ssid), 0u);
  EXPECT_EQ(GlobalSize(bssid), 0u);
  EXPECT_EQ(corvina::g_ActionQueue.GetSize(), 0);
}

}  // namespace
