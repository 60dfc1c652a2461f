// Start-up of the station utility on the simulated machine: one running
// copy, the hidden window and its tray icon, the "-s" switch, the warning
// for standard users, the hand-back from access-point mode and the exit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sim/Kernel.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/Oids.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/shell/ShellMachine.h"

using ::testing::HasSubstr;
using shelltest::ShellMachine;

namespace {

// Whether the user sees the main window: the top-level window with its
// title, shown.
bool MainWindowShown(ShellMachine& m) {
  // Both a missing window and a hidden one give false, so a false result does not say whether the
  // window was ever created.
  HWND main = m.host().FindWindow("Korvel Wireless Utility");
  return main && IsWindowVisible(main);
}

// A program that holds the single-instance mutex until it is asked to quit.
int HoldBricor(const std::string&) {
  // TRUE makes this program the mutex's first owner. The named mutex lives only while a handle to
  // it is open, so the message loop has to stand between this call and CloseHandle.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "Bricor");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  if (mutex) CloseHandle(mutex);
  return 0;
}

}  // namespace

TEST(CorvinaStart, RunsAsHiddenWindowWithTrayIcon) {
  ShellMachine m;
  auto p = m.Start("-s");
  // Simulated time passes before the checks, so a copy that starts well and then ends by itself
  // would be caught too.
  m.host().RunFor(2500);
  EXPECT_FALSE(m.host().HasExited(p));
  HWND hide = m.host().FindWindow("Corvina");
  ASSERT_NE(hide, nullptr);
  EXPECT_FALSE(IsWindowVisible(hide));
  auto icons = m.host().TrayIcons();
  // A fatal check, because the lines below index the first icon and would read past an empty list.
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].hwnd, hide);
  EXPECT_EQ(icons[0].id, 131u);
  EXPECT_EQ(icons[0].callbackMessage, corvina::UM_TRAY_NOTIFY);
  EXPECT_EQ(icons[0].tip, "Korvel Wireless Utility - Not connected");
  EXPECT_EQ(GetImageResourceId(icons[0].icon), 132);
  // The adapter was found and started: its driver version was read.
  EXPECT_THAT(m.adapter()->DescribeLog(), HasSubstr("query 0x00010110"));
}

TEST(CorvinaStart, NoAdapterShowsTheNotPresentIcon) {
  ShellMachine m("[-adapter]\n");
  auto p = m.Start("-s");
  auto icons = m.host().TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tip, "Korvel Wireless Utility - No wireless adapter");
  // Picture 161 stands here where the start with an adapter shows 132, so the icon tells the two
  // states apart as well as the tip.
  EXPECT_EQ(GetImageResourceId(icons[0].icon), 161);
  EXPECT_EQ(m.Read(p, [] { return corvina::g_pHideDlg->m_bAdapterPresent; }), 0);
  EXPECT_FALSE(m.host().HasExited(p));
}

TEST(CorvinaStart, SecondStartHandsOverToTheRunningCopyAndEnds) {
  ShellMachine m;
  auto first = m.Start("-s");
  // This has to hold first: only then can a visible main window at the end be the second start's
  // doing.
  ASSERT_FALSE(MainWindowShown(m));
  auto second = m.Start("");
  ASSERT_TRUE(m.host().WaitForExit(second, 1000));
  // The second copy has ended, but the first may still have its command queued; this lets it work
  // through it before the window is looked for.
  m.host().RunUntilIdle();
  // The running copy got WM_COMMAND 32771 and opened its main window.
  EXPECT_TRUE(MainWindowShown(m));
  EXPECT_FALSE(m.host().HasExited(first));
  // Still one icon, so the second copy added none before it ended.
  EXPECT_EQ(m.host().TrayIcons().size(), 1u);
}

TEST(CorvinaStart, MutexHeldByAnotherProgramKeepsTheHiddenWindowAway) {
  sim::RegisterProgram("BricorHolder", &HoldBricor, "C:\\Program Files\\Korvel\\Holder.exe");
  ShellMachine m;
  auto holder = m.host().Start("BricorHolder");
  // The holder must have taken the mutex and be waiting in its message loop before the utility
  // starts, or the utility could get the mutex first.
  m.host().RunUntilIdle();
  auto corvina = m.Start("-s");
  EXPECT_TRUE(m.host().WaitForExit(corvina, 1000));
  EXPECT_EQ(m.host().FindWindow("Corvina"), nullptr);
  EXPECT_TRUE(m.host().TrayIcons().empty());
  // An empty log shows that the start was given up before any request reached the adapter.
  EXPECT_TRUE(m.adapter()->Log().empty());
  // Nothing posts a quit message to the holder, so its loop would not end by itself.
  m.host().Terminate(holder, 0);
}

TEST(CorvinaStart, MutexIsReleasedWhenTheUtilityEnds) {
  ShellMachine m;
  auto first = m.Start("-s");
  m.host().Command(m.host().FindWindow("Corvina"), 32772);
  ASSERT_TRUE(m.host().WaitForExit(first, 1000));
  auto again = m.Start("-s");
  // A copy that found the mutex still held would end early, as in the test above; this gives it
  // the time to do so.
  m.host().RunFor(100);
  EXPECT_FALSE(m.host().HasExited(again));
  EXPECT_NE(m.host().FindWindow("Corvina"), nullptr);
}

// "-s" and "-S" count only as the whole command line.
struct SwitchCase {
  const char* commandLine;
  bool mainWindowShown;
};
class CommandLineSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(CommandLineSwitch, KeepsTheMainWindowClosedOnlyForTheWholeSwitch) {
  ShellMachine m;
  auto p = m.Start(GetParam().commandLine);
  EXPECT_EQ(MainWindowShown(m), GetParam().mainWindowShown) << "command line \"" << GetParam().commandLine << "\"";
  EXPECT_FALSE(m.host().HasExited(p));
}

// Only the letter's case is ignored. Blanks are not trimmed, so " -s" opens the main window, and
// neither a longer word nor a second switch matches.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineSwitch,
                         ::testing::Values(SwitchCase{"-s", false}, SwitchCase{"-S", false}, SwitchCase{"", true},
                                           SwitchCase{"/s", true}, SwitchCase{"-s -x", true}, SwitchCase{"-sx", true},
                                           SwitchCase{" -s", true}));

TEST(CorvinaStart, StandardUserGetsOneWarningBeforeTheTrayIcon) {
  ShellMachine m("[user]\nadmin=0\n");
  auto p = m.Start("-s");
  // The box's title differs from the main window's "Korvel Wireless Utility", so this search
  // cannot find the main window by mistake.
  HWND box = m.host().FindWindow("Brisa 802.11N Wireless Utility");
  ASSERT_NE(box, nullptr);
  char text[256] = {};
  GetWindowTextA(GetDlgItem(box, 3216), text, sizeof(text));
  EXPECT_STREQ(text, "You have no 'Administrator' privilege, so some features may not work successfully");
  EXPECT_TRUE(m.host().TrayIcons().empty());  // start-up waits for the box

  ASSERT_TRUE(m.host().Click(box, IDOK));
  m.host().RunUntilIdle();
  EXPECT_EQ(m.host().FindWindow("Brisa 802.11N Wireless Utility"), nullptr);
  EXPECT_EQ(m.host().TrayIcons().size(), 1u);
  EXPECT_FALSE(m.host().HasExited(p));
}

TEST(CorvinaStart, StandardUserWithoutTheWarningFlagGetsNoBox) {
  std::string ini = kvtest::DefaultCorvinaIni();
  // 26 is the length of "WarningMessageForGenUser=1". If the default ini lost that text, find
  // would return npos and replace would throw.
  ini.replace(ini.find("WarningMessageForGenUser=1"), 26, "WarningMessageForGenUser=0");
  ShellMachine m("[user]\nadmin=0\n", ini);
  m.Start("-s");
  EXPECT_EQ(m.host().FindWindow("Brisa 802.11N Wireless Utility"), nullptr);
  EXPECT_EQ(m.host().TrayIcons().size(), 1u);
}

TEST(CorvinaStart, SmallDesktopMarksTheHiddenWindowAsToolWindow) {
  // 659 and 660 lie on the two sides of the limit: 659 < 660 counts as small, 660 itself does not.
  for (int height : {600, 659, 660}) {
    ShellMachine m("[display]\nheight=" + std::to_string(height) + "\n");
    auto p = m.Start("-s");
    HWND hide = m.host().FindWindow("Corvina");
    ASSERT_NE(hide, nullptr);
    bool small = height < 660;
    EXPECT_EQ(m.Read(p, [] { return corvina::g_bSmallScreen; }), small ? 1 : 0) << height;
    EXPECT_EQ((GetWindowLongA(hide, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0, small) << height;
  }
}

TEST(CorvinaStart, DriverInAccessPointModeIsHandedBackToStationMode) {
  ShellMachine m("[adapter]\nop_mode=ap\n");
  m.Start("-s");
  EXPECT_EQ(m.registry().GetString(m.classKey(), "OpMode"), "0");
  // Only a set request counts, not a query of the same OID. Its four zero bytes are the
  // counterpart of the {1, 0, 0, 0} that the switch to access-point mode sends.
  bool setZero = false;
  for (const auto& r : m.adapter()->Log())
    if (r.oid == 0xFF8C001A && r.set && r.data == std::vector<uint8_t>{0, 0, 0, 0}) setZero = true;
  EXPECT_TRUE(setZero);
  auto launches = m.host().Launches();
  ASSERT_EQ(launches.size(), 1u);
  // The swapper is run from the executable's folder, never by bare name.
  EXPECT_THAT(launches[0].path + " " + launches[0].commandLine,
              HasSubstr("C:\\Program Files\\Korvel\\KvSwap.exe"));
  EXPECT_THAT(launches[0].commandLine, HasSubstr("OFF Corvina Belvane \"Brisa 802.11N Wireless\" "
                                                 "\"Brisa 802.11N Wireless Utility\" \"PCI\\VEN_1A2B&DEV_0601\""));
  EXPECT_EQ(m.host().TrayIcons().size(), 1u);
}

TEST(CorvinaStart, RadioOffStartsNoScanListTimer) {
  for (const char* radio : {" 0", " 1"}) {
    ShellMachine m;
    // The value must be in the class key before the start, since the start is what turns it into
    // g_bRadioOn.
    m.registry().SetString(m.classKey(), "Radio", radio, false);
    auto p = m.Start("-s");
    HWND hide = m.host().FindWindow("Corvina");
    // The stored text has a leading blank, so the digit is at index 1: " 0" gives on, " 1" gives
    // off.
    bool on = radio[1] == '0';
    EXPECT_EQ(m.Read(p, [] { return corvina::g_bRadioOn; }), on ? 1 : 0) << radio;
    // KillTimer succeeds only for a timer that exists, which makes it the probe here. It also
    // removes the timer, so each one can be asked about only once per start.
    EXPECT_EQ(m.Read(p, [&] { return KillTimer(hide, 8) != FALSE; }), on) << radio;
    // The monitor and page timers run either way.
    EXPECT_TRUE(m.Read(p, [&] { return KillTimer(hide, 1) && KillTimer(hide, 5) && KillTimer(hide, 17); })) << radio;
  }
}

TEST(CorvinaStart, ExitRemovesTheIconAndSavesTheStationDefaults) {
  ShellMachine m;
  m.registry().CreateKey(m.classKey() + "\\Default");
  m.registry().SetString(m.classKey(), "PSMode", "2", false);
  auto p = m.Start("-s");
  ASSERT_TRUE(m.host().Command(m.host().FindWindow("Corvina"), 32772));
  // The saved values are read only after the process has ended, so that the save at exit is
  // complete.
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));
  EXPECT_TRUE(m.host().TrayIcons().empty());
  EXPECT_EQ(m.registry().GetString(m.classKey() + "\\Default", "PSMode"), "2");
  // The test sets PSMode but not Radio, so this shows that the save covers more than the value
  // written above. " 0" is the text that the radio test reads as on.
  EXPECT_EQ(m.registry().GetString(m.classKey() + "\\Default", "Radio"), " 0");
}
