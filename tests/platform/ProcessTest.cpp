// Simulated processes: single-instance mutex, finding windows across
// processes, the launcher and the end of a process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Win32.h"
#include "platform/sim/Swapper.h"
#include "platform/testing/Host.h"

using ::testing::HasSubstr;

namespace {

// Counts the command messages that reach a Single window. The copies are simulated inside one OS
// process and so share it; it is atomic because the window procedure runs on the simulated
// process's thread while the test reads it.
std::atomic<int> g_opens{0};

// WM_CLOSE has no case here: DefWindowProcA answers it by destroying the window, WM_DESTROY then
// posts the quit message with 0, and the message loop ends with that as its exit code.
LRESULT CALLBACK SingleProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 32771) ++g_opens;
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(h, msg, wp, lp);
}

// The single-instance start-up: the second copy hands over to the first.
int SingleProgram(const std::string&) {
  // CreateMutexA also returns a handle when the name already exists, so the handle alone cannot
  // tell the copies apart. The last error can, and must be read before another call replaces it.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "Bricor");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // The null class name makes this a search by title. Posting does not wait, so this copy may
    // have ended with 2 before the first one has handled the command.
    PostMessageA(FindWindowA(nullptr, "Single"), WM_COMMAND, 32771, 0);
    return 2;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = SingleProc;
  wc.lpszClassName = "SingleWnd";
  RegisterClassA(&wc);
  CreateWindowExA(0, "SingleWnd", "Single", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  ReleaseMutex(mutex);
  // The message that ended the loop is WM_QUIT, whose wParam carries the code given to
  // PostQuitMessage.
  return static_cast<int>(m.wParam);
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_opens = 0;
    sim::RegisterProgram("Single", SingleProgram);
  }
};

// The first copy must be idle in its message loop before the second starts. Otherwise the second
// could find the mutex taken but no window yet to post to.
TEST_F(ProcessTest, SecondCopyMeetsTheFirstThroughTheMutexAndItsWindow) {
  kvtest::Host host;
  auto first = host.Start("Single");
  host.RunUntilIdle();
  auto second = host.Start("Single");
  ASSERT_TRUE(host.WaitForExit(second, 1000));
  EXPECT_EQ(second->exitCode, 2);
  // The exit of the second copy does not prove delivery, so the first gets time to dispatch the
  // posted command before the counter is read.
  host.RunUntilIdle();
  EXPECT_EQ(g_opens, 1);
  EXPECT_FALSE(host.HasExited(first));

  // Closing the first copy frees the name: a third copy starts normally.
  PostMessageA(host.FindWindow("Single"), WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.WaitForExit(first, 1000));
  EXPECT_EQ(first->exitCode, 0);
  // A third copy that is still running took the path that makes a window. The counter staying at 1
  // shows that it posted no command.
  auto third = host.Start("Single");
  host.RunUntilIdle();
  EXPECT_FALSE(host.HasExited(third));
  EXPECT_NE(host.FindWindow("Single"), nullptr);
  EXPECT_EQ(g_opens, 1);
}

TEST_F(ProcessTest, AnEndedProcessLosesItsWindowsAndAbandonsItsMutex) {
  sim::RegisterProgram("Owner", [](const std::string&) {
    CreateMutexA(nullptr, TRUE, "Owned");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OwnerWnd";
    RegisterClassA(&wc);
    CreateWindowExA(0, "OwnerWnd", "Owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                    nullptr);
    Sleep(100);
    return 0;  // ends owning the mutex, window still there
  });
  kvtest::Host host;
  auto p = host.Start("Owner");
  // Idle comes while the program is still in its Sleep, so the window can be seen before the
  // simulated clock moves on to 100.
  host.RunUntilIdle();
  EXPECT_NE(host.FindWindow("Owner"), nullptr);
  // Opened while the owner lives: this handle keeps the mutex in existence after the owner's
  // handle is gone, so its abandoned state can still be observed.
  HANDLE m = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Owned");
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  EXPECT_EQ(host.Now(), 100u);
  EXPECT_EQ(host.FindWindow("Owner"), nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_ABANDONED));
  CloseHandle(m);
}

TEST_F(ProcessTest, CreateProcessStartsASuiteProgramWithItsCommandLine) {
  // Static, so that the lambda can write them without capturing anything.
  static std::string seenArgs, seenCommandLine;
  sim::RegisterProgram("Echo", [](const std::string& args) {
    seenArgs = args;
    seenCommandLine = GetCommandLineA();
    Sleep(50);
    return 5;
  });
  kvtest::Host host;
  host.AttachAs("Launcher");
  // CreateProcessA takes a non-const command line, hence an array and not a literal. The program
  // registered as "Echo" is found although the text names it with a folder and an extension.
  char cmd[] = "\"C:\\Program Files\\Korvel\\Echo.exe\" -s now";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  // The child has not finished its Sleep(50), so the exit code is still the placeholder for a
  // running process. The wait below lets the simulated clock run to 50, after which the real code,
  // 5, is there.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(host.Now(), 50u);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 5u);
  // The program's parameter holds the text after the path, while GetCommandLineA gives the whole
  // line with its quotes.
  EXPECT_EQ(seenArgs, "-s now");
  EXPECT_EQ(seenCommandLine, "\"C:\\Program Files\\Korvel\\Echo.exe\" -s now");
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  auto launches = host.Launches();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].how, "CreateProcess");
  EXPECT_EQ(launches[0].path, "C:\\Program Files\\Korvel\\Echo.exe");
  EXPECT_NE(launches[0].processId, 0u);
}

// A command line for CreateProcessA and the two parts into which the launch record is expected to
// split it.
struct LaunchCase {
  const char* commandLine;
  const char* path;
  const char* args;
};

class OutsideProgramTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(OutsideProgramTest, IsRecordedAndEndsAtOnce) {
  // Registrations outlive a test: one left by an earlier test would start here.
  ASSERT_EQ(sim::FindProgram(GetParam().path), nullptr) << "registered by an earlier test";
  kvtest::Host host;
  std::string cmd = GetParam().commandLine;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 1000), WAIT_OBJECT_0);
  // Starts at a value no case expects, so a failed query cannot pass for exit code 0.
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  auto launches = host.Launches();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].path, GetParam().path);
  EXPECT_EQ(launches[0].commandLine, GetParam().args);
}

// The unquoted path with a blank in "Program Files" must not be cut at that blank: the path runs
// up to and including ".exe", leaving "OFF x". "tool a b" has no extension, so there the first
// blank ends the path.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, OutsideProgramTest,
    ::testing::Values(
        LaunchCase{"\"C:\\Program Files\\Korvel\\KvSwap.exe\" ON Corvina Belvane", "C:\\Program Files\\Korvel\\KvSwap.exe",
                   "ON Corvina Belvane"},
        LaunchCase{"C:\\Program Files\\Korvel\\KvSwap.exe OFF x", "C:\\Program Files\\Korvel\\KvSwap.exe", "OFF x"},
        LaunchCase{"netsh.exe", "netsh.exe", ""}, LaunchCase{"tool a b", "tool", "a b"},
        // Nothing in the text is interpreted: a separator is just an argument.
        LaunchCase{"tool.exe a & del x", "tool.exe", "a & del x"}));

// The name listed as missing applies with or without a folder in front. WinExec and ShellExecuteA
// report failure as a number up to 32, which is why the success of Other.exe is tested as a result
// above 31.
TEST_F(ProcessTest, AProgramTheMachineListsAsMissingFailsToStart) {
  kvtest::Host host("[launcher]\nmissing=KvSwap.exe\n");
  char cmd[] = "\"C:\\Program Files\\Korvel\\KvSwap.exe\" ON";
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(WinExec("KvSwap.exe OFF", SW_SHOW), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  EXPECT_GT(WinExec("Other.exe", SW_SHOW), 31u);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "KvSwap.exe", nullptr, nullptr, SW_SHOW)),
            SE_ERR_FNF);
  EXPECT_THAT(host.Describe("launches"), HasSubstr("(not found)"));
  // One CreateProcessA, two WinExec and one ShellExecuteA: failed starts are recorded as well.
  EXPECT_EQ(host.Launches().size(), 4u);
}

TEST_F(ProcessTest, ShellExecuteOpensFilesAndStartsSuitePrograms) {
  static std::atomic<bool> started;
  // A static keeps its value when the test is repeated in the same run, so it is cleared here.
  started = false;
  sim::RegisterProgram("Wanpick", [](const std::string&) {
    started = true;
    return 0;
  });
  kvtest::Host host;
  HINSTANCE r = ShellExecuteA(nullptr, nullptr, "C:\\Program Files\\Korvel\\Corvina.chm", nullptr, nullptr, SW_SHOW);
  EXPECT_GT(reinterpret_cast<INT_PTR>(r), 32);
  ShellExecuteA(nullptr, "open", "Wanpick.exe", "-off", nullptr, SW_SHOW);
  // ShellExecuteA does not wait for the program, so it gets its turn before the flag is read.
  host.RunUntilIdle();
  EXPECT_TRUE(started);
  auto launches = host.Launches();
  ASSERT_EQ(launches.size(), 2u);
  // The first call passed a null verb, which is recorded as "open".
  EXPECT_EQ(launches[0].verb, "open");
  EXPECT_EQ(launches[1].commandLine, "-off");
}

TEST_F(ProcessTest, ExitProcessEndsTheProcessFromDeepInsideAHandler) {
  sim::RegisterProgram("Quitter", [](const std::string&) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // ExitProcess does not return, so neither the handler nor the loop below finishes. Exit code
      // 9 instead of 0 proves it.
      if (m == WM_USER) ExitProcess(9);
      return DefWindowProcA(h, m, w, l);
    };
    wc.lpszClassName = "QuitterWnd";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "QuitterWnd", "Quitter", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetTimer(h, 1, 300, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
      // Posting WM_USER, instead of exiting here, moves the exit into the window procedure,
      // beneath DispatchMessageA. The first timer tick comes at 300, which is the end time the
      // test expects.
      if (m.message == WM_TIMER) PostMessageA(h, WM_USER, 0, 0);
      DispatchMessageA(&m);
    }
    return 0;
  });
  kvtest::Host host;
  auto p = host.Start("Quitter");
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  EXPECT_EQ(p->exitCode, 9);
  EXPECT_EQ(host.Now(), 300u);
  EXPECT_EQ(host.FindWindow("Quitter"), nullptr);
}

TEST_F(ProcessTest, TerminateEndsAProcessWaitingForMessages) {
  kvtest::Host host;
  auto p = host.Start("Single");
  // Gives the program time to settle in GetMessageA. No quit message is ever posted, so code 4 can
  // come from Terminate alone.
  host.RunFor(10);
  host.Terminate(p, 4);
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  EXPECT_EQ(p->exitCode, 4);
}

TEST_F(ProcessTest, RunOnCallsIntoAProcessOnItsUiThread) {
  kvtest::Host host;
  auto p = host.Start("Single");
  host.RunUntilIdle();
  DWORD thread = 0, pid = 0;
  // The lambda writes to locals of this test by reference and they are read right after, so RunOn
  // must not return before it has run.
  host.RunOn(p, [&] {
    thread = GetCurrentThreadId();
    pid = GetCurrentProcessId();
  });
  EXPECT_EQ(thread, p->uiThread->id);
  EXPECT_EQ(pid, p->id);
  // An exception thrown inside the process surfaces in the caller and leaves the process running.
  EXPECT_THROW(host.RunOn(p, [] { throw std::runtime_error("from the process"); }), std::runtime_error);
  EXPECT_FALSE(host.HasExited(p));
}

// The swapper starts the other utility only once the one that asked has
// ended and let go of its handles: the two share a named mutex, and the one
// started while the other still held it would quit at once.
TEST(SwapperTest, TheOtherProgramStartsOnlyOnceTheAskingOneHasLetGoOfItsHandles) {
  // -1 until the other program has run, then 0 if it found the mutex and 1 if it was alone.
  static std::atomic<int> startedAlone;
  startedAlone = -1;
  // The programs are registered for the OS process; the ones this test brings
  // go again once its machine has ended, so that a later test that starts
  // KvSwap.exe as an outside program does not get the swapper.
  struct Unregister {
    ~Unregister() {
      for (const char* name : {"SwapAsker", "SwapOther", "KvSwap"}) sim::UnregisterProgram(name);
    }
  } unregister;
  sim::RegisterProgram("SwapAsker", [](const std::string&) {
    CreateMutexA(nullptr, FALSE, "SwapTestMutex");
    char cmd[] = "\"C:\\Program Files\\Korvel\\KvSwap.exe\" ON SwapAsker SwapOther Adapter Utility HWID";
    PROCESS_INFORMATION pi{};
    // The asker neither waits for the swapper nor closes its handles, so its own end is what
    // releases the mutex.
    CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi);
    return 0;  // its handles, the mutex among them, close as it ends
  });
  sim::RegisterSwapper();
  sim::RegisterProgram("SwapOther", [](const std::string&) {
    CreateMutexA(nullptr, FALSE, "SwapTestMutex");
    startedAlone = GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;
    return 0;
  });
  kvtest::Host host;
  // Widens the moment between "ending" and "ended" in which the asker still
  // holds its handles.
  sim::TheKernel().AddProcessEndListener([](DWORD id) {
    // The listener hears of other processes too and gets just an id, so the name is looked up to
    // delay the asker alone.
    for (const auto& p : sim::TheKernel().Processes())
      if (p->id == id && p->name == "SwapAsker") std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  host.Start("SwapAsker");
  ASSERT_TRUE(host.RunUntil([] { return startedAlone.load() >= 0; }, 10000)) << host.Describe("swapper") << host.Describe("launches");
  EXPECT_EQ(startedAlone.load(), 1) << "the other program found the asker's mutex";
  host.RunUntilIdle();
}

}  // namespace
