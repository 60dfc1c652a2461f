// What a program may do to another account's programs and windows, tried
// by a guest's, a standard user's, an unelevated administrator's and an
// administrator's program: each started as the machine's logged-on user,
// and each as a child of such a program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Os.h"
#include "platform/sim/Swapper.h"
#include "platform/testing/Host.h"

namespace {

using kvtest::ProcessRef;

// StartChild repeats this path by hand in its CreateProcess and WinExec command lines, so a change
// here must be made there too. The quotes there keep the space in "Program Files" from splitting
// the path.
const char kProbeExe[] = "C:\\Program Files\\Korvel\\Probe.exe";

// A program that runs what the test hands it (Host::RunOn) until asked to end.
int ProbeMain(const std::string&) {
  // GetMessageA gives 0 for WM_QUIT and -1 on an error, so testing for more than 0 ends the loop
  // on both. The loop also keeps the program alive and lets messages sent by other programs reach
  // its windows.
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}

// One row of the account table. The section text is what the simulated machine is given; the two
// flags are what the tests expect to come of it, so a row's flags and its section must be changed
// together.
struct Account {
  const char* what;
  const char* user;
  const char* section;  // its [user] section
  // Not the same as admin= in the section: Ann is an administrator there, but elevated=0 leaves
  // her programs without the rights, so this is false for her.
  bool administrator;   // what its token holds
  bool guest;
};

// The order counts: AnotherAccountsProgramStartsWithThatAccountsOwnToken takes the administrator
// as kAccounts[3].
const Account kAccounts[] = {
    {"a guest", "Guest", "[user]\nname=Guest\nguest=1\n", false, true},
    {"a standard user", "Alice", "[user]\nname=Alice\nadmin=0\n", false, false},
    {"an unelevated administrator", "Ann", "[user]\nname=Ann\nadmin=1\nelevated=0\n", false, false},
    {"an administrator", "Admin", "[user]\nname=Admin\nadmin=1\n", true, false},
};

// The machine of one logged-on account, with the other accounts beside it.
std::string MachineOf(const Account& logged) {
  // The logged-on account's section goes first; the tests expect a program started without a user
  // to run as that account.
  std::string d = logged.section;
  // The logged-on account is left out by address, not by name, so the argument must be an element
  // of kAccounts itself. A copy would get its section twice.
  for (const Account& a : kAccounts)
    if (&a != &logged) d += a.section;
  // Bob has no row in kAccounts, so he is a different standard user for every caller, Alice
  // included.
  d += "[user]\nname=Bob\nadmin=0\n";
  // The key is the one HomeProfile carries, which is what lets the Connect checks join this
  // network.
  return d + "[network]\nssid=Home\nchannel=6\nsecurity=wpa2-psk\nkey=garden-gate-42\n";
}

class AccountBoundary : public ::testing::Test {
 protected:
  void SetUp() override { sim::RegisterProgram("Probe", ProbeMain, kProbeExe); }
  void TearDown() override {
    sim::UnregisterProgram("Probe");
    sim::UnregisterProgram("Sta");
    sim::UnregisterProgram("Ap");
  }

  // The newest running process of `name`.
  static ProcessRef Newest(kvtest::Host& host, const std::string& name) {
    // The loop runs to the end and keeps the last match, which is the newest as long as the kernel
    // lists processes in the order they started. The result is null when no running process has
    // the name.
    ProcessRef found;
    for (const auto& p : host.kernel().Processes())
      if (p->name == name && !p->ended) found = p;
    return found;
  }

  // A Probe of `user`'s account, started by no process, ready.
  static ProcessRef StartAs(kvtest::Host& host, const std::string& user) {
    sim::StartOptions options;
    options.user = user;
    ProcessRef p = host.Start("Probe", "", options);
    // Lets the Probe reach its message loop before the test hands it work.
    host.RunUntilIdle();
    return p;
  }
  static void End(kvtest::Host& host, const ProcessRef& p) {
    host.Terminate(p, 0);
    host.WaitForExit(p, 1000);
  }

  // Starts a Probe from `parent` the way `how` says and returns it.
  static ProcessRef StartChild(kvtest::Host& host, const ProcessRef& parent, const std::string& how) {
    // The count is the proof that a process was made. Parent and child are both named Probe, so
    // after a failed start Newest could hand back the parent as if it were the child.
    const size_t before = host.kernel().Processes().size();
    // The start has to be made on the parent, since the child's token comes from the program that
    // calls. An ASSERT that fails in here leaves the lambda only; StartChild goes on to the count
    // check below.
    host.RunOn(parent, [&] {
      if (how == "CreateProcess") {
        STARTUPINFOA si{};
        PROCESS_INFORMATION pi{};
        // An array and not a literal, because CreateProcessA takes its command line as a writable
        // string.
        char line[] = "\"C:\\Program Files\\Korvel\\Probe.exe\" child";
        ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        // Closing the two handles does not end the child; it only gives up the parent's hold on
        // it.
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
      } else if (how == "WinExec") {
        // WinExec reports success with a value above 31 and ShellExecute with one above 32, hence
        // the two limits.
        ASSERT_GT(WinExec("\"C:\\Program Files\\Korvel\\Probe.exe\" child", SW_SHOW), 31u);
      } else {
        ASSERT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", kProbeExe, "child", nullptr, SW_SHOW)), 32);
      }
    });
    host.RunUntilIdle();
    EXPECT_GT(host.kernel().Processes().size(), before);
    return Newest(host, "Probe");
  }

  // Runs `check` for a Probe of each account: one started as the machine's
  // logged-on user and one that Probe started (a child).
  void ForEachCaller(const std::function<void(kvtest::Host&, const Account&, const ProcessRef&)>& check) {
    // Four accounts, each as the logged-on program and as its child, make eight calls of the
    // check. Each call gets a new Host, so processes, windows and profiles left by one check do
    // not reach the next.
    for (const Account& a : kAccounts) {
      for (bool child : {false, true}) {
        SCOPED_TRACE(std::string(a.what) + (child ? ", as a child" : ", as the logged-on user"));
        kvtest::Host host(MachineOf(a));
        ProcessRef caller = host.Start("Probe");
        host.RunUntilIdle();
        // From here the caller is the child; its parent goes on running beside it. CreateProcess
        // is enough here, as the token test compares the three ways of starting a child.
        if (child) caller = StartChild(host, caller, "CreateProcess");
        // A failure here returns from ForEachCaller, so the accounts still to come are not tried.
        ASSERT_TRUE(caller);
        check(host, a, caller);
      }
    }
  }
};

// ---- tokens ---------------------------------------------------------------

TEST_F(AccountBoundary, AProgramCarriesItsAccountsTokenAndAChildItsParents) {
  // Mended: every program ran with administrator rights whatever the
  // account, and every child as an administrator whatever its parent.
  for (const Account& a : kAccounts) {
    SCOPED_TRACE(a.what);
    kvtest::Host host(MachineOf(a));
    ProcessRef probe = host.Start("Probe");
    host.RunUntilIdle();
    EXPECT_EQ(probe->user, a.user);
    EXPECT_EQ(probe->administrator, a.administrator);
    for (const char* how : {"CreateProcess", "WinExec", "ShellExecute"}) {
      SCOPED_TRACE(how);
      ProcessRef child = StartChild(host, probe, how);
      ASSERT_TRUE(child);
      ASSERT_NE(child, probe);
      EXPECT_EQ(child->user, a.user);
      EXPECT_EQ(child->administrator, a.administrator);
      // What the child's own token says of it.
      sim::Identity id;
      // Current() answers for the program that asks, so it has to be called on the child; called
      // from the test body it would not speak of the child's token.
      host.RunOn(child, [&] { id = sim::TheMachine().Get<sim::Os>().Current(); });
      EXPECT_EQ(id.enabled, a.administrator);
      EXPECT_EQ(id.guest, a.guest);
      HANDLE token = nullptr;
      TOKEN_ELEVATION elevation{};
      DWORD size = 0;
      // The same question by the Win32 route, so that what a program learns from its token agrees
      // with what the simulation holds. For Ann both must say no, although her account is an
      // administrator's.
      host.RunOn(child, [&] {
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        ASSERT_TRUE(GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size));
        CloseHandle(token);
      });
      EXPECT_EQ(elevation.TokenIsElevated != 0, a.administrator);
    }
  }
}

TEST_F(AccountBoundary, AnotherAccountsProgramStartsWithThatAccountsOwnToken) {
  // The administrator is logged on here, so a guest's or a standard user's program that comes out
  // without rights cannot have got that from the logged-on user's token.
  kvtest::Host host(MachineOf(kAccounts[3]));
  for (const Account& a : kAccounts) {
    sim::StartOptions as;
    as.user = a.user;
    ProcessRef p = host.Start("Probe", "", as);
    EXPECT_EQ(p->administrator, a.administrator) << a.what;
  }
  // A name the machine does not know still starts a program, but without administrator rights,
  // even while Admin is logged on.
  sim::StartOptions stranger;
  stranger.user = "NoSuchAccount";
  EXPECT_FALSE(host.Start("Probe", "", stranger)->administrator);
}

// ---- processes --------------------------------------------------------------

TEST_F(AccountBoundary, OpenProcessGivesOnlyTheRightsTheCallersTokenHasOnTheTarget) {
  // Mended: OpenProcess and TerminateProcess checked nothing, so a
  // standard user ended an administrator's program.
  struct Target {
    const char* what;
    const char* user;  // "" : the caller's own account
    int administrator;  // -1: the account's own token
  };
  const Target targets[] = {
      {"an administrator's program", "Admin", -1},
      {"another standard user's program", "Bob", -1},
      {"another program of its own account", "", -1},
      {"its own account's program with administrator rights", "", 1},
  };
  // The expected rights are worked out from the account table and then compared with what the
  // caller gets from OpenProcess, once with the right to end and once with the weaker rights to
  // wait and query.
  ForEachCaller([&](kvtest::Host& host, const Account& a, const ProcessRef& caller) {
    for (const Target& t : targets) {
      SCOPED_TRACE(t.what);
      sim::StartOptions options;
      options.user = *t.user ? t.user : a.user;
      options.administrator = t.administrator;
      ProcessRef target = host.Start("Probe", "", options);
      host.RunUntilIdle();
      // Compares the resolved name, so a target given as "" counts as the caller's own, and
      // Admin's program is also its own when the caller is Admin.
      const bool own = std::strcmp(options.user.c_str(), a.user) == 0;
      // True when the rights are forced or when the target is named Admin. For an Admin caller the
      // "" target gives false here, which changes nothing, since an administrator may end any of
      // these targets.
      const bool targetAdmin = t.administrator == 1 || (t.administrator < 0 && std::string(t.user) == "Admin");
      // Ann against her own program with administrator rights: own is true and targetAdmin is
      // true, so mayEnd is false while mayWait stays true. Against Bob's program both are false.
      const bool mayEnd = a.administrator || (own && !targetAdmin);
      const bool mayWait = mayEnd || own;
      HANDLE ended = nullptr, waited = nullptr;
      DWORD endError = 0, code = 0;
      BOOL terminated = FALSE, gotCode = FALSE;
      host.RunOn(caller, [&] {
        ended = OpenProcess(PROCESS_TERMINATE, FALSE, target->id);
        // Read before the next call, which may overwrite the last error. It is checked only when
        // the open was refused.
        endError = GetLastError();
        waited = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, target->id);
        if (waited) {
          gotCode = GetExitCodeProcess(waited, &code);
          // A handle without PROCESS_TERMINATE ends nothing.
          terminated = TerminateProcess(waited, 3);
          CloseHandle(waited);
        }
      });
      EXPECT_EQ(ended != nullptr, mayEnd);
      if (!mayEnd) {
        EXPECT_EQ(endError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
      }
      EXPECT_EQ(waited != nullptr, mayWait);
      if (mayWait) {
        EXPECT_TRUE(gotCode);
        // The target is still running at this point, so later checks on its end can be put down to
        // the calls made after this.
        EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
        EXPECT_FALSE(terminated);
      }
      // Exit code 7 differs from the 3 tried through the weaker handle, so the code shows which
      // call ended the program.
      if (ended) {
        host.RunOn(caller, [&] {
          EXPECT_TRUE(TerminateProcess(ended, 7));
          CloseHandle(ended);
        });
        ASSERT_TRUE(host.WaitForExit(target, 1000));
        EXPECT_EQ(target->exitCode, 7);
      } else {
        // Running until idle first gives a termination that was wrongly let through time to show.
        // The host then ends the target itself, so it does not stay for the next round.
        host.RunUntilIdle();
        EXPECT_FALSE(host.HasExited(target));
        host.Terminate(target, 0);
        host.WaitForExit(target, 1000);
      }
    }
  });
}

// ---- the swapper -------------------------------------------------------------

int StaMain(const std::string& args) { return ProbeMain(args); }

TEST_F(AccountBoundary, TheSwapperActsWithItsCallersRights) {
  // Mended: the swapper started by a standard user's program ended the
  // administrator's station utility and started the other as administrator.
  // The programs are registered for the OS process: they go again once the
  // test ends, so that a later test that starts KvSwap.exe as an outside
  // program does not get the swapper.
  struct Unregister {
    // A destructor, so the names also go when an ASSERT returns from the test early. KvSwap is not
    // among the names TearDown takes out.
    ~Unregister() {
      for (const char* name : {"Sta", "Ap", "KvSwap"}) sim::UnregisterProgram(name);
    }
  } unregister;
  sim::RegisterProgram("Sta", StaMain, "C:\\Program Files\\Korvel\\Sta.exe");
  sim::RegisterProgram("Ap", StaMain, "C:\\Program Files\\Korvel\\Ap.exe");
  // Two kinds of station times the eight callers give sixteen runs, each on its own machine.
  for (bool stationOfAnAdministrator : {true, false}) {
    ForEachCaller([&](kvtest::Host& host, const Account& a, const ProcessRef& caller) {
      SCOPED_TRACE(stationOfAnAdministrator ? "the station of an administrator" : "the station of its own account");
      sim::RegisterSwapper();
      sim::StartOptions options;
      options.user = stationOfAnAdministrator ? "Admin" : a.user;
      ProcessRef station = host.Start("Sta", "", options);
      host.RunUntilIdle();
      // Started from the caller, so the swapper gets the caller's token; started by the host it
      // would show nothing about the caller's rights.
      host.RunOn(caller, [] {
        ASSERT_GT(WinExec("\"C:\\Program Files\\Korvel\\KvSwap.exe\" ON Sta Ap \"Card\" \"Utility\" \"PCI\\VEN\"",
                          SW_HIDE),
                  31u);
      });
      ProcessRef swapper = Newest(host, "KvSwap");
      // Newest skips programs that have ended, so a null swapper can mean it has already finished,
      // and there is nothing to wait for.
      if (swapper) host.WaitForExit(swapper, 20000);
      host.RunUntilIdle();
      // An administrator may end either station and others only the one of their own account.
      // Alice with Admin's station gives false, and with her own true.
      const bool mayEnd = a.administrator || !stationOfAnAdministrator;
      EXPECT_EQ(host.HasExited(station), mayEnd);
      ProcessRef ap = Newest(host, "Ap");
      // When the station could not be ended, the swap must stop there: the other utility is not
      // started beside it. When it is started, it has the caller's account and rights, not those
      // of the station it replaces.
      ASSERT_EQ(ap != nullptr, mayEnd);
      if (ap) {
        EXPECT_EQ(ap->user, a.user);
        EXPECT_EQ(ap->administrator, a.administrator);
      }
      // A refused swap is recorded too, with its error text, so there is one record in both cases
      // and only the text tells them apart.
      const auto runs = host.machine().Get<sim::Swapper>().Records();
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0].error.empty(), mayEnd) << runs[0].error;
      for (const auto& p : host.kernel().Processes())
        if (!p->ended) host.Terminate(p, 0);
    });
  }
}

// ---- windows -----------------------------------------------------------------

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
// Behaves as PlainProc does; the tests look only at which of the two addresses the window holds.
LRESULT CALLBACK IntruderProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

struct Windows {
  HWND frame = nullptr;
  HWND password = nullptr;
};

// The windows are made on the owner's thread, because a window belongs to the program that creates
// it. The handles come back through the captured struct once RunOn returns.
Windows MakeWindows(kvtest::Host& host, const ProcessRef& owner) {
  Windows w;
  host.RunOn(owner, [&] {
    InitCommonControls();
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "BoundaryWnd";
    RegisterClassA(&wc);
    w.frame = CreateWindowExA(0, "BoundaryWnd", "Owner", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
    // The text is 11 characters long, and the password test expects that length back from
    // EM_GETLINE.
    w.password = CreateWindowExA(0, "Edit", "s3cret pass", WS_CHILD | ES_PASSWORD, 0, 0, 100, 12, w.frame, nullptr,
                                 nullptr, nullptr);
  });
  EXPECT_NE(w.frame, nullptr);
  EXPECT_NE(w.password, nullptr);
  return w;
}

TEST_F(AccountBoundary, NoProgramPutsItsCodeIntoAnotherProgramsWindow) {
  // Mended: a standard user's program replaced an administrator's window
  // procedure, and its code then ran on the administrator's thread.
  ForEachCaller([&](kvtest::Host& host, const Account& a, const ProcessRef& caller) {
    // Refusal here does not depend on rights: an administrator is turned away as well, and so is
    // another program of the same account. That is why this test has no value for what the caller
    // may do.
    for (const char* ownerUser : {"Admin", a.user}) {
      SCOPED_TRACE(std::string("a window of ") + ownerUser);
      ProcessRef owner = StartAs(host, ownerUser);
      const Windows w = MakeWindows(host, owner);
      // Starts at 1 so that the 0 of a refused call differs from a value that was never written.
      LONG_PTR previous = 1;
      DWORD error = 0;
      host.RunOn(caller, [&] {
        previous = SetWindowLongPtrA(w.frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(IntruderProc));
        error = GetLastError();
      });
      EXPECT_EQ(previous, 0);
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
      EXPECT_EQ(GetWindowLongPtrA(w.frame, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(PlainProc));
      // Its own program may.
      host.RunOn(owner, [&] {
        EXPECT_EQ(SetWindowLongPtrA(w.frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(IntruderProc)),
                  reinterpret_cast<LONG_PTR>(PlainProc));
      });
      End(host, owner);
    }
  });
}

TEST_F(AccountBoundary, ALowerRightsProgramChangesNothingOfAHigherRightsWindow) {
  // Mended: SetWindowLong and SetWindowText crossed the rights boundary.
  ForEachCaller([&](kvtest::Host& host, const Account& a, const ProcessRef& caller) {
    for (const char* ownerUser : {"Admin", "Bob"}) {
      SCOPED_TRACE(std::string("a window of ") + ownerUser);
      ProcessRef owner = StartAs(host, ownerUser);
      const Windows w = MakeWindows(host, owner);
      // A guest may change Bob's window, since neither program has administrator rights; only an
      // administrator may change Admin's. Being another account's window does not matter here,
      // unlike for ending a process.
      const bool may = a.administrator || !owner->administrator;
      BOOL textSet = FALSE;
      LONG_PTR data = 0;
      LONG style = 0;
      host.RunOn(caller, [&] {
        textSet = SetWindowTextA(w.frame, "Changed");
        // The user data was 0 before, so the returned old value is 0 on success as well and cannot
        // show a refusal. The test reads back what the window holds instead.
        data = SetWindowLongPtrA(w.frame, GWLP_USERDATA, 99);
        style = SetWindowLongA(w.frame, GWL_STYLE, WS_OVERLAPPED | WS_DISABLED);
      });
      EXPECT_EQ(textSet != FALSE, may);
      char title[32] = {};
      GetWindowTextA(w.frame, title, sizeof title);
      EXPECT_STREQ(title, may ? "Changed" : "Owner");
      EXPECT_EQ(GetWindowLongPtrA(w.frame, GWLP_USERDATA), may ? 99 : 0);
      // The new style carries WS_DISABLED, so a disabled window shows that the style change took
      // effect.
      EXPECT_EQ(IsWindowEnabled(w.frame) == FALSE, may);
      (void)data;
      (void)style;
      End(host, owner);
    }
  });
}

TEST_F(AccountBoundary, APasswordEditGivesItsTextToItsOwnProgramOnly) {
  // Mended: EM_GETLINE read it from another program, and so did anything
  // once another program cleared ES_PASSWORD or sent EM_SETPASSWORDCHAR 0.
  ForEachCaller([&](kvtest::Host& host, const Account& a, const ProcessRef& caller) {
    for (const char* ownerUser : {"Admin", a.user}) {
      SCOPED_TRACE(std::string("an edit of ") + ownerUser);
      ProcessRef owner = StartAs(host, ownerUser);
      const Windows w = MakeWindows(host, owner);
      struct Step {
        const char* what;
        std::function<void()> act;
      };
      // The steps run in this order on the same edit, so the last one is tried after the mask
      // character was already attacked by the message. The first does nothing and shows the plain
      // case.
      const Step steps[] = {
          {"as made", [] {}},
          {"after EM_SETPASSWORDCHAR 0 from outside", [&] { SendMessageA(w.password, EM_SETPASSWORDCHAR, 0, 0); }},
          {"after ES_PASSWORD cleared from outside",
           [&] { SetWindowLongA(w.password, GWL_STYLE, GetWindowLongA(w.password, GWL_STYLE) & ~ES_PASSWORD); }},
      };
      for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        char line[64] = {};
        char text[64] = {};
        // Starts at -1 so that a returned 0 is known to come from the call.
        LRESULT got = -1;
        host.RunOn(caller, [&] {
          s.act();
          *reinterpret_cast<WORD*>(line) = sizeof line - 1;
          got = SendMessageA(w.password, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line));
          GetWindowTextA(w.password, text, sizeof text);
        });
        EXPECT_EQ(got, 0);
        EXPECT_EQ(std::string(line).find("s3cret"), std::string::npos);
        EXPECT_STREQ(text, "");
        // Still masked on the screen.
        EXPECT_EQ(SendMessageA(w.password, EM_GETPASSWORDCHAR, 0, 0), '*');
      }
      // Its own program reads it.
      host.RunOn(owner, [&] {
        // EM_GETLINE takes the buffer's size from its first WORD, here 63, and adds no ending
        // zero. The zero-filled array supplies it: the 11 characters overwrite the size and the
        // byte after them is still 0.
        char line[64] = {};
        *reinterpret_cast<WORD*>(line) = sizeof line - 1;
        EXPECT_EQ(SendMessageA(w.password, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 11);
        EXPECT_STREQ(line, "s3cret pass");
      });
      End(host, owner);
    }
  });
}

// ---- Native WiFi -------------------------------------------------------------

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The key is given in the clear, marked as not protected. The name goes in without escaping, so it
// must hold no XML markup; the network stays Home whatever the profile is called.
std::u16string HomeProfile(const std::string& name) {
  return Wide("<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
              "<name>" + name + "</name><SSIDConfig><SSID><name>Home</name></SSID></SSIDConfig>"
              "<connectionType>ESS</connectionType><connectionMode>manual</connectionMode><MSM><security>"
              "<authEncryption><authentication>WPA2PSK</authentication><encryption>AES</encryption>"
              "<useOneX>false</useOneX></authEncryption><sharedKey><keyType>passPhrase</keyType>"
              "<protected>false</protected><keyMaterial>garden-gate-42</keyMaterial></sharedKey></security></MSM>"
              "</WLANProfile>");
}

// One Native WiFi session of the calling program.
struct WlanSession {
  HANDLE client = nullptr;
  GUID guid{};
  // Must be made inside RunOn, so that the service sees the account of the program under test. The
  // first interface is used; with none, the GUID stays all zero.
  WlanSession() {
    DWORD version = 0;
    EXPECT_EQ(WlanOpenHandle(2, nullptr, &version, &client), 0u);
    WLAN_INTERFACE_INFO_LIST* list = nullptr;
    EXPECT_EQ(WlanEnumInterfaces(client, nullptr, &list), 0u);
    if (list && list->dwNumberOfItems > 0) guid = list->InterfaceInfo[0].InterfaceGuid;
    if (list) WlanFreeMemory(list);
  }
  ~WlanSession() { WlanCloseHandle(client, nullptr); }
  // The TRUE lets a profile replace one of the same name, which the stored-key test needs when it
  // writes the sealed document back over Home.
  DWORD Set(const std::u16string& xml, DWORD flags) {
    DWORD reason = 0;
    return WlanSetProfile(client, &guid, flags, xml.c_str(), nullptr, TRUE, nullptr, &reason);
  }
  // The document as given, or "" when refused.
  std::u16string Get(const char16_t* name, DWORD askFlags, DWORD* access = nullptr) {
    LPWSTR xml = nullptr;
    // A copy, because WlanGetProfile also writes the flags back through this pointer.
    DWORD flags = askFlags;
    if (WlanGetProfile(client, &guid, name, nullptr, &xml, &flags, access) != ERROR_SUCCESS || !xml) return u"";
    std::u16string out = xml;
    WlanFreeMemory(xml);
    return out;
  }
  std::vector<std::u16string> List() {
    std::vector<std::u16string> names;
    WLAN_PROFILE_INFO_LIST* list = nullptr;
    // A refused call gives an empty list, the same as an account that sees no profiles.
    if (WlanGetProfileList(client, &guid, nullptr, &list) != ERROR_SUCCESS || !list) return names;
    for (DWORD i = 0; i < list->dwNumberOfItems; ++i) names.emplace_back(list->ProfileInfo[i].strProfileName);
    WlanFreeMemory(list);
    return names;
  }
  bool Connect(const char16_t* name) {
    WLAN_CONNECTION_PARAMETERS p{};
    p.wlanConnectionMode = wlan_connection_mode_profile;
    p.strProfile = name;
    p.dot11BssType = dot11_BSS_type_infrastructure;
    // Success here means only that the request was taken, so the interface state is what decides
    // the result.
    if (WlanConnect(client, &guid, &p, nullptr) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    PVOID data = nullptr;
    if (WlanQueryInterface(client, &guid, wlan_intf_opcode_interface_state, nullptr, &size, &data, nullptr) != 0)
      return false;
    const bool connected = *static_cast<WLAN_INTERFACE_STATE*>(data) == wlan_interface_state_connected;
    WlanFreeMemory(data);
    return connected;
  }
};

bool Has(const std::u16string& text, const char* part) { return text.find(Wide(part)) != std::u16string::npos; }

TEST_F(AccountBoundary, AStoredKeyIsReadInTheClearOnlyByAnAdministratorWhoAsks) {
  // Mended: after an administrator's connect, a standard user and a guest
  // read the pass phrase in the clear.
  ForEachCaller([&](kvtest::Host& host, const Account& a, const ProcessRef& caller) {
    // Stored with flags 0 by an administrator, so it is a profile for all users and each caller
    // can find it.
    ProcessRef admin = StartAs(host, "Admin");
    host.RunOn(admin, [] { EXPECT_EQ(WlanSession().Set(HomeProfile("Home"), 0), 0u); });
    std::u16string plain, asked;
    DWORD access = 0;
    host.RunOn(caller, [&] {
      WlanSession wlan;
      plain = wlan.Get(u"Home", 0, &access);
      asked = wlan.Get(u"Home", WLAN_PROFILE_GET_PLAINTEXT_KEY);
    });
    // Without asking no one gets it in the clear.
    ASSERT_FALSE(plain.empty());
    EXPECT_FALSE(Has(plain, "garden-gate-42"));
    EXPECT_TRUE(Has(plain, "<protected>true</protected>"));
    // Asking gives it to an administrator only.
    EXPECT_EQ(Has(asked, "garden-gate-42"), a.administrator);
    EXPECT_EQ(Has(asked, "<protected>false</protected>"), a.administrator);
    // Writing an all-user profile is an administrator's right.
    EXPECT_EQ((access & 0x00020002) == 0x00020002, a.administrator);
    // The sealed form is one the service takes back and connects with.
    if (a.administrator) {
      host.RunOn(caller, [&] {
        WlanSession wlan;
        ASSERT_EQ(wlan.Set(plain, 0), 0u);
        EXPECT_TRUE(wlan.Connect(u"Home"));
      });
    }
  });
}

TEST_F(AccountBoundary, APerUserProfileIsSeenByItsOwnAccountOnly) {
  // Mended: per-user profiles were not kept apart.
  ForEachCaller([&](kvtest::Host& host, const Account& a, const ProcessRef& caller) {
    for (const char* ownerUser : {"Bob", a.user}) {
      SCOPED_TRACE(std::string("a profile of ") + ownerUser);
      ProcessRef owner = StartAs(host, ownerUser);
      // The owner's name is part of the profile's name, so the two rounds on one machine, such as
      // Mine-Bob and Mine-Alice, do not meet.
      const std::string name = std::string("Mine-") + ownerUser;
      const std::u16string wide = Wide(name);
      host.RunOn(owner, [&] { EXPECT_EQ(WlanSession().Set(HomeProfile(name), WLAN_PROFILE_USER), 0u); });
      const bool mine = std::string(ownerUser) == a.user;
      std::vector<std::u16string> listed;
      std::u16string got;
      bool connected = false;
      // The caller is another process than the owner even when the account is the same, so a match
      // shows that the profile goes with the account. Bob's stays hidden from an administrator
      // too.
      host.RunOn(caller, [&] {
        WlanSession wlan;
        listed = wlan.List();
        got = wlan.Get(wide.c_str(), 0);
        connected = wlan.Connect(wide.c_str());
      });
      EXPECT_EQ(std::find(listed.begin(), listed.end(), wide) != listed.end(), mine);
      EXPECT_EQ(!got.empty(), mine);
      EXPECT_EQ(connected, mine);
      End(host, owner);
    }
  });
}

}  // namespace
