// The station utility's globals belong to its process: a copy started again
// begins from their initial values, and two copies running at once never see
// each other's.
#include <gtest/gtest.h>

#include <tuple>

#include "station/shell/ShellGlobals.h"
#include "tests/station/shell/ShellMachine.h"

using shelltest::ShellMachine;

namespace {

constexpr UINT kTrayExit = 32772;

using Connection = std::tuple<int, int, int>;  // WEP key error, connect origin, WPS mode

Connection ReadConnection(ShellMachine& m, const kvtest::ProcessRef& p) {
  return m.Read(p, [] { return Connection{corvina::g_bWepKeyError, corvina::g_ConnectOrigin, corvina::g_bWscMode}; });
}

void Mark(ShellMachine& m, const kvtest::ProcessRef& p) {
  m.host().RunOn(p, [] {
    corvina::g_bWepKeyError = 1;
    corvina::g_ConnectOrigin = 2;
    corvina::g_bWscMode = 1;
  });
}

}  // namespace

TEST(CorvinaProcessGlobals, ARestartedUtilityBeginsFromTheInitialValues) {
  ShellMachine m;
  auto first = m.Start("-s");
  const Connection initial = ReadConnection(m, first);
  EXPECT_EQ(initial, Connection(0, 0, 0));
  Mark(m, first);
  m.host().RunFor(2500);
  ASSERT_TRUE(m.host().Command(m.host().FindWindow("Corvina"), kTrayExit));
  ASSERT_TRUE(m.host().WaitForExit(first, 1000));

  auto again = m.Start("-s");
  m.host().RunFor(2500);
  EXPECT_EQ(ReadConnection(m, again), initial);
  ASSERT_EQ(m.host().TrayIcons().size(), 1u);
  EXPECT_EQ(m.host().TrayIcons()[0].tip, "Korvel Wireless Utility - Not connected");
}

TEST(CorvinaProcessGlobals, TwoCopiesRunningAtOnceKeepTheirOwn) {
  ShellMachine m;
  auto running = m.Start("-s");
  Mark(m, running);
  // A second copy of the program (the test's thread acting as it) starts
  // from the initial values and its changes stay its own.
  m.host().AttachAs("Corvina");
  EXPECT_EQ(Connection(corvina::g_bWepKeyError, corvina::g_ConnectOrigin, corvina::g_bWscMode), Connection(0, 0, 0));
  corvina::g_bWscMode = 0;
  corvina::g_ConnectOrigin = 3;
  EXPECT_EQ(corvina::g_pHideDlg, nullptr) << "the running copy's hidden window is not this process's";
  m.host().Detach();
  EXPECT_EQ(ReadConnection(m, running), Connection(1, 2, 1));
  // A thread of no process reaches the running copy's globals.
  EXPECT_EQ(corvina::g_ConnectOrigin, 2);
  EXPECT_NE(corvina::g_pHideDlg, nullptr);
}
