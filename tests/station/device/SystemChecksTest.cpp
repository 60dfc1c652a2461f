/*
 * Builds a simulated machine from a short text of system, user and service settings, calls a
 * station helper and checks the result in a return value, a global or the machine's own state. The
 * machine has to be alive during the call, because the helpers and sim::TheMachine() work on the
 * current one. Globals such as g_OsKind and g_bAdministrator outlast a machine, so tests that
 * depend on them set them before the call. The wait test attaches a host instead and measures its
 * clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "DeviceMachine.h"
#include "platform/sim/Services.h"
#include "platform/sim/Registry.h"
#include "platform/testing/Host.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"

using namespace corvina;

TEST(GetOsKind, FromTheMachinesVersion) {
  struct {
    const char* os;
    int kind;
  } cases[] = {
      {"[os]\nplatform=2\nmajor=5\nminor=1\nbuild=2600\nproducttype=1\n", 8},
      {"[os]\nplatform=2\nmajor=5\nminor=2\nbuild=3790\nproducttype=1\n", 10},
      {"[os]\nplatform=2\nmajor=5\nminor=2\nbuild=3790\nproducttype=3\n", 9},
      // Only the basic record: the product type reads as 0, a server.
      {"[os]\nplatform=2\nmajor=5\nminor=2\nbuild=3790\nproducttype=1\nextended=0\n", 9},
      {"[os]\nplatform=2\nmajor=6\nminor=0\nbuild=6002\nproducttype=1\n", 11},
      {"[os]\nplatform=1\nmajor=4\nminor=10\nbuild=2222\nproducttype=1\n", 4},
      {"[os]\nplatform=1\nmajor=4\nminor=90\nbuild=3000\nproducttype=1\n", 5},
  };
  for (auto c : cases) {
    devtest::DeviceMachine m(c.os);
    // Cleared so that a row cannot pass on the value of the row before. The third and fourth rows
    // both expect 9, so a call that did nothing would otherwise go unnoticed.
    g_OsKind = 0;
    GetOsKind();
    EXPECT_EQ(g_OsKind, c.kind) << c.os;
  }
}

TEST(CheckAdministrator, OnlyAnEnabledAdministratorsGroupCounts) {
  struct {
    const char* user;
    bool processAdmin;
    int expected;
  } cases[] = {
      {"[user]\nname=Ann\nadmin=1\n", true, 1},
      // A user-account-controlled logon keeps Administrators for deny checks only.
      {"[user]\nname=Ann\nadmin=1\nelevated=0\n", false, 0},
      {"[user]\nname=Bob\nadmin=0\n", false, 0},
  };
  for (auto c : cases) {
    // The user's group membership and the process's rights are given separately, which is how the
    // second row can have admin=1 and still expect 0.
    devtest::DeviceMachine m(std::string("[os]\nmajor=6\n") + c.user, c.processAdmin);
    g_OsKind = OS_KIND_VISTA;
    // 7 is neither possible answer, so it shows that the call wrote the flag.
    g_bAdministrator = 7;
    CheckAdministrator();
    EXPECT_EQ(g_bAdministrator, c.expected) << c.user;
  }
  devtest::DeviceMachine m("[os]\nplatform=1\nmajor=4\nminor=10\n[user]\nname=Bob\nadmin=0\n", false);
  g_OsKind = OS_KIND_WIN98;
  // The flag is not reset here: the last row left it at 0, so the 1 below must come from this
  // call.
  CheckAdministrator();
  EXPECT_EQ(g_bAdministrator, 1) << "the old systems have no rights to check";
}

TEST(IsWow64, AskedOnlyFromXp64OnAndOnlyWhenTheEntryExists) {
  {
    devtest::DeviceMachine m("[os]\nmajor=6\nwow64=1\n");
    g_OsKind = OS_KIND_VISTA;
    EXPECT_EQ(IsWow64(), 1);
    // Same machine, still with wow64=1: the 0 comes from the system kind alone.
    g_OsKind = OS_KIND_XP;
    EXPECT_EQ(IsWow64(), 0);
  }
  {
    devtest::DeviceMachine m("[os]\nmajor=6\nwow64=1\nwow64api=0\n");
    g_OsKind = OS_KIND_VISTA;
    EXPECT_EQ(IsWow64(), 0);
    EXPECT_EQ(DisableWow64FsRedirection(), 0);
  }
  // Here the entry exists and itself answers no, unlike the block above where it is absent.
  devtest::DeviceMachine m("[os]\nmajor=6\nwow64=0\n");
  g_OsKind = OS_KIND_VISTA;
  EXPECT_EQ(IsWow64(), 0);
}

TEST(Services, WlansvcStateStopAndStart) {
  devtest::DeviceMachine m(
      "[os]\nmajor=6\n[service]\nname=Wlansvc\nstate=running\nstart=auto\n"
      "[service]\nname=odClientService\nstate=running\nstart=auto\n");
  auto& svc = sim::TheMachine().Get<sim::Services>();
  EXPECT_EQ(IsWlansvcRunning(), 1);
  // Stopping also moves the start type from automatic to demand, and StartWlansvc puts it back.
  // StopOdClientService below stops its service but leaves the start type automatic.
  StopWlansvc(1);
  EXPECT_EQ(IsWlansvcRunning(), 0);
  EXPECT_EQ(svc.Get("Wlansvc")->startType, static_cast<DWORD>(SERVICE_DEMAND_START));
  StartWlansvc();
  EXPECT_EQ(IsWlansvcRunning(), 1);
  EXPECT_EQ(svc.Get("Wlansvc")->startType, static_cast<DWORD>(SERVICE_AUTO_START));
  StopOdClientService();
  EXPECT_FALSE(svc.IsRunning("odClientService"));
  EXPECT_EQ(svc.Get("odClientService")->startType, static_cast<DWORD>(SERVICE_AUTO_START));
  // A service the machine does not have is silently left alone.
  StopWzcsvc(1);
  EXPECT_FALSE(svc.Get("WZCSVC").has_value());
}

TEST(Services, StandardUserCannotStopServicesAndNothingChanges) {
  devtest::DeviceMachine m("[os]\nmajor=6\n[user]\nname=Bob\nadmin=0\n[service]\nname=Wlansvc\nstate=running\n",
                           false);
  StopWlansvc(1);
  EXPECT_EQ(IsWlansvcRunning(), 1);
}

TEST(Services, WzcInterfaceControlFlipsBit0x8000AroundAStop) {
  devtest::DeviceMachine m("[os]\nmajor=5\nminor=1\n[service]\nname=WZCSVC\nstate=running\nstart=auto\n");
  // The instance id is the last part of the registry key the call works on, so it must equal the
  // one in `key`. It is a global and is emptied at the end of the test.
  std::snprintf(g_AdapterInstanceId, sizeof g_AdapterInstanceId, "{CCCCCCCC-0000-0000-0000-000000000001}");
  auto& reg = sim::TheMachine().Get<sim::Registry>();
  const std::string key =
      "HKLM\\SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\{CCCCCCCC-0000-0000-0000-000000000001}";
  reg.SetDword(key, "ControlFlags", 0x0001);
  auto& svc = sim::TheMachine().Get<sim::Services>();
  svc.ClearLog();
  SetWzcInterfaceControl(1);
  // Bit 0x8000 is added to what was there: 0x0001 becomes 0x8001. Clearing it later gives 0x0001
  // again, so the low bit survives both ways.
  EXPECT_EQ(reg.GetDword(key, "ControlFlags"), 0x8001u);
  EXPECT_TRUE(svc.IsRunning("WZCSVC")) << "started again afterwards";
  // The service runs both before and after the call, so its state cannot show the stop in between;
  // the log can.
  bool stopped = false;
  for (auto& c : svc.Log())
    if (c.op == "ControlService") stopped = true;
  EXPECT_TRUE(stopped);

  svc.ClearLog();
  SetWzcInterfaceControl(1);  // already set: no stop
  for (auto& c : svc.Log()) EXPECT_NE(c.op, "ControlService");
  SetWzcInterfaceControl(0);
  EXPECT_EQ(reg.GetDword(key, "ControlFlags"), 0x0001u);
  g_AdapterInstanceId[0] = 0;
}

TEST(OutsideFiles, ResolvedInTheExecutablesOrTheSystemFolder) {
  devtest::DeviceMachine m("[os]\nmajor=6\n");
  char path[MAX_PATH];
  ASSERT_TRUE(PathBesideExecutable("KvSwap.exe", path, sizeof path));
  EXPECT_STREQ(path, "C:\\Program Files\\Korvel\\KvSwap.exe");
  ASSERT_TRUE(PathInSystemFolder("netsh.exe", path, sizeof path));
  EXPECT_STREQ(path, "C:\\Windows\\system32\\netsh.exe");
  // The full path has 34 characters and a terminator, so 8 bytes cannot hold it. The call must
  // fail and not hand back a cut path.
  char small[8];
  EXPECT_FALSE(PathBesideExecutable("KvSwap.exe", small, sizeof small));
}

TEST(WaitMilliseconds, WaitsOnTheMachineClock) {
  kvtest::Host host;
  host.AttachAs("Corvina");
  const uint64_t start = host.Now();
  WaitMilliseconds(30);
  // Strictly more than 30 and at most 40: the wait may overshoot by up to 10 milliseconds but
  // never end early or exactly on time.
  EXPECT_GT(host.Now() - start, 30u);
  EXPECT_LE(host.Now() - start, 40u);
  host.Detach();
}
