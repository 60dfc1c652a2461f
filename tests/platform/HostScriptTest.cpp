// The test host's machine description and the script runner.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/Win32.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "platform/testing/TempFolder.h"

using ::testing::HasSubstr;

namespace {

// Checks how a machine description is composed from defaults and an overlay, how long a host's
// folder lives, and how script lines drive a program. ScriptTest registers a small program whose
// window reports what happened to it by changing its title, and Run feeds script text to
// RunScript. One host serves a whole test, so the clock, started programs and added topics carry
// over from one Run to the next.
TEST(HostCompose, OverlayMergesSingleSectionsReplacesRepeatedOnesAndRemoves) {
  sim::Description d = kvtest::Host::Compose(
      "[display]\nheight=600\n"
      "[network]\nssid=A\n[network]\nssid=B\n"
      "[-user]\n");
  const sim::Section* display = d.First("display");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->Get("height"), "600");
  EXPECT_EQ(display->Get("width"), "1024");  // kept from the default
  EXPECT_EQ(d.All("network").size(), 2u);
  EXPECT_EQ(d.First("user"), nullptr);
}

// With two [clock] sections in the overlay there is no single one to merge into the default, so
// the default is dropped. The first gives just virtual=1 and its start reads as empty, so the
// second one's 0 did not leak into it.
TEST(HostCompose, ARepeatedSectionReplacesAllDefaultOnes) {
  sim::Description base = kvtest::Host::Compose("");
  ASSERT_EQ(base.All("clock").size(), 1u);
  sim::Description d = kvtest::Host::Compose("[clock]\nvirtual=1\n[clock]\nstart=0\n");
  auto clocks = d.All("clock");
  ASSERT_EQ(clocks.size(), 2u);
  EXPECT_EQ(clocks[0]->Get("start"), "");
}

// A lone registry section merges only into a default with the same key. Otherwise it is appended:
// the default stays first in All and gains none of the new section's values.
TEST(HostCompose, ARegistryKeyOrModuleOfAnotherNameIsAddedBesideTheDefaultOne) {
  const std::string pellamKey = "HKLM\\SOFTWARE\\Korvel\\Pellam";
  sim::Description d = kvtest::Host::Compose(
      "[registry]\nkey=HKLM\\SOFTWARE\\Other\nValue=dword:2\n"
      "[module]\npath=C:\\Windows\\system32\\Other.dll\nhost=/nowhere/libOther.so\n");
  auto keys = d.All("registry");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0]->Get("key"), pellamKey);
  EXPECT_EQ(keys[0]->Get("SupportedAdapterRows"), "dword:1");
  EXPECT_FALSE(keys[0]->Has("Value"));
  EXPECT_EQ(keys[1]->Get("Value"), "dword:2");
  EXPECT_EQ(d.All("module").size(), 2u);

  // The same key is edited in place.
  sim::Description same = kvtest::Host::Compose("[registry]\nkey=" + pellamKey + "\nSupportedAdapterRows=dword:0\n");
  ASSERT_EQ(same.All("registry").size(), 1u);
  EXPECT_EQ(same.First("registry")->Get("SupportedAdapterRows"), "dword:0");
}

TEST(HostMachine, EachHostHasAFreshFolderThatGoesWithIt) {
  std::string folder;
  {
    kvtest::Host host;
    folder = host.folder();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(host.Now(), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// Two runs of one test on one machine must not share a machine's files: every
// folder is new and empty, also for the same prefix, and lies in $TMPDIR.
TEST(HostMachine, TemporaryFoldersAreNeverShared) {
  std::string a = kvtest::MakeTempFolder("kv-probe");
  // Puts something into the first folder, so the emptiness check would fail if the second call
  // handed out the same one.
  std::filesystem::create_directories(a + "/C");
  std::string b = kvtest::MakeTempFolder("kv-probe");
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::filesystem::is_empty(b));
  // Compared by identity on disk and not by text, so a symbolic link or a trailing separator in
  // the temporary path does not matter.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(b).parent_path(),
                                          std::filesystem::temp_directory_path()));
  std::filesystem::remove_all(a);
  std::filesystem::remove_all(b);
}

// A program with a window, a tray icon and a message box on command.
int ScriptedProgram(const std::string&) {
  // The title doubles as the program's state, which scripts read with "expect windows" and also
  // use to address the window. The tray reports mouse events as WM_USER + 20 with the mouse
  // message in lParam, so that number must match uCallbackMessage below. WM_DESTROY posts the quit
  // that makes GetMessageA return 0 and ends the program.
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 20 && l == WM_LBUTTONDBLCLK) SetWindowTextA(h, "Opened");
    if (m == WM_COMMAND && LOWORD(w) == 40) {
      int a = MessageBoxA(h, "Really?", "Scripted", MB_YESNO);
      SetWindowTextA(h, a == IDYES ? "Yes" : "No");
    }
    if (m == WM_POWERBROADCAST && w == PBT_APMSUSPEND) SetWindowTextA(h, "Suspended");
    if (m == WM_POWERBROADCAST && w == PBT_APMQUERYSUSPEND) return BROADCAST_QUERY_DENY;
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "ScriptedWnd";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "ScriptedWnd", "Scripted", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  NOTIFYICONDATAA d{};
  d.cbSize = sizeof d;
  d.hWnd = h;
  // NIF_ICON is not set, so the tray view lists this entry with icon=0.
  d.uFlags = NIF_MESSAGE | NIF_TIP;
  d.uCallbackMessage = WM_USER + 20;
  std::strcpy(d.szTip, "Scripted tip");
  Shell_NotifyIconA(NIM_ADD, &d);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::RegisterProgram("Scripted", ScriptedProgram); }
  // Clears out first, so each check sees the text of one script alone. No error stream is passed,
  // and the tests find the failure messages in out.
  int Run(const std::string& script) {
    std::istringstream in(script);
    out.str("");
    return kvtest::RunScript(host, in, out);
  }
  kvtest::Host host;
  std::ostringstream out;
};

// Each step needs the one before: the double click renames the window to Opened, the command finds
// it by that title and opens the box, and "answer yes" closes the box and sets the title to Yes.
// The one wait moves the clock to 1500, and the other lines leave it there.
TEST_F(ScriptTest, DrivesAProgramLikeAUser) {
  EXPECT_EQ(Run("# start it\n"
                "start Scripted\n"
                "wait 1500\n"
                "show tray\n"
                "expect tray \"Scripted tip\"\n"
                "tray dblclick\n"
                "expect windows \"Opened\"\n"
                "command Opened 40\n"
                "expect boxes \"(open)\"\n"
                "answer yes\n"
                "expect windows \"Yes\"\n"
                "stop Scripted\n"
                "show launches\n"),
            0)
      << out.str();
  EXPECT_THAT(out.str(), HasSubstr("--- tray at 1500 ms\ntray icon 0: icon=0 tip=\"Scripted tip\""));
  EXPECT_EQ(host.Now(), 1500u);
}

TEST_F(ScriptTest, TheFirstFailingLineStopsTheScriptAndIsNamed) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"start Scripted\nfrobnicate\nwait 10\n", "script line 2: unknown command \"frobnicate\""},
      {"start Nobody\n", "script line 1: no program named \"Nobody\" is registered"},
      {"wait soon\n", "script line 1: wait needs a number of milliseconds"},
      {"start Scripted\nexpect tray \"Missing\"\n", "script line 2: expected \"Missing\" in tray"},
      {"answer yes\n", "script line 1: no message box is open"},
      {"click Nowhere 1\n", "script line 1: no window \"Nowhere\""},
      {"show nothing\n", "script line 1: no topic \"nothing\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.script), 1) << c.script;
    EXPECT_THAT(out.str(), HasSubstr(c.message)) << c.script;
  }
  EXPECT_EQ(host.Now(), 0u);  // "wait 10" after the failing line never ran
}

// Broadcast returns the windows' answers, so the denial is looked for among them. An event name
// the runner does not know, such as nap, fails the script.
TEST_F(ScriptTest, PowerEventsReachEveryTopLevelWindow) {
  ASSERT_EQ(Run("start Scripted\npower suspend\nexpect windows \"Suspended\"\n"), 0) << out.str();
  auto answers = host.Broadcast(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0);
  EXPECT_THAT(answers, ::testing::Contains(BROADCAST_QUERY_DENY));
  EXPECT_EQ(Run("power nap\n"), 1);
}

TEST_F(ScriptTest, TopicsAddedByComponentsCanBeShown) {
  host.AddTopic("driver", [] { return std::string("requests: 3\n"); });
  EXPECT_EQ(Run("show driver\nexpect driver \"requests: 3\"\n"), 0) << out.str();
  EXPECT_THAT(host.Topics(), ::testing::Contains("driver"));
}

}  // namespace
