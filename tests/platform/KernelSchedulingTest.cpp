// When the virtual clock may move: only while no simulated thread can run,
// so that a wait's limit (WaitForExit's above all) measures machine time the
// program really spent waiting.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/Win32.h"
#include "platform/testing/Host.h"

namespace {

std::atomic<DWORD> g_wokeAt{0};

// Waits for the event "Gate", notes the time and ends with 7.
int GatedProgram(const std::string&) {
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, "Gate");
  WaitForSingleObject(gate, INFINITE);
  g_wokeAt = GetTickCount();
  CloseHandle(gate);
  return 7;
}

DWORD WINAPI SleepThenEnd(LPVOID ms) {
  Sleep(static_cast<DWORD>(reinterpret_cast<uintptr_t>(ms)));
  return 0;
}

LRESULT CALLBACK HiddenProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 32772) {
    DestroyWindow(h);
    return 0;
  }
  if (msg == WM_DESTROY) PostQuitMessage(3);
  return DefWindowProcA(h, msg, wp, lp);
}

// A tray-style program: a hidden window with a ticking timer; its Exit
// command ends the loop, and the program then waits for a worker that needs
// 300 ms to finish.
int TrayStyleProgram(const std::string&) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = HiddenProc;
  wc.lpszClassName = "TrayStyleWnd";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "TrayStyleWnd", "TrayStyle", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
  SetTimer(h, 1, 200, nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  HANDLE worker = CreateThread(nullptr, 0, SleepThenEnd, reinterpret_cast<LPVOID>(uintptr_t{300}), 0, nullptr);
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  return static_cast<int>(m.wParam);
}

class KernelScheduling : public ::testing::Test {
 protected:
  void SetUp() override {
    g_wokeAt = 0;
    sim::RegisterProgram("Gated", GatedProgram);
    sim::RegisterProgram("TrayStyle", TrayStyleProgram);
  }
};

// The event is set behind the scheduler's back, as a change that reaches a
// waiting thread without being announced would be. The thread can run at
// once: waiting for its exit must let it, not jump the clock to the limit
// and report a time-out.
TEST_F(KernelScheduling, ClockDoesNotJumpPastAThreadThatCanAlreadyRun) {
  kvtest::Host host;
  auto p = host.Start("Gated");
  host.RunUntilIdle();
  ASSERT_FALSE(host.HasExited(p));
  {
    std::lock_guard<std::mutex> lk(host.kernel().mu);
    auto gate = std::dynamic_pointer_cast<sim::EventObject>(host.kernel().FindNamed("Gate"));
    ASSERT_NE(gate, nullptr);
    gate->signaled = true;
  }
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  EXPECT_EQ(p->exitCode, 7);
  EXPECT_EQ(host.Now(), 0u);
  EXPECT_EQ(g_wokeAt.load(), 0u);
}

// The same unannounced wake during RunFor: the thread runs at the time it
// became runnable, not at the end of the run.
TEST_F(KernelScheduling, RunForLetsARunnableThreadGoFirst) {
  kvtest::Host host;
  auto p = host.Start("Gated");
  host.RunFor(50);
  {
    std::lock_guard<std::mutex> lk(host.kernel().mu);
    std::dynamic_pointer_cast<sim::EventObject>(host.kernel().FindNamed("Gate"))->signaled = true;
  }
  host.RunFor(5000);
  EXPECT_TRUE(host.HasExited(p));
  EXPECT_EQ(g_wokeAt.load(), 50u);
}

// The tray Exit path: the command ends the loop at once; the only machine
// time the exit takes is the worker's 300 ms, to the millisecond, and the
// timer that kept ticking before does not stretch it.
TEST_F(KernelScheduling, ExitCommandEndsTheProgramInItsOwnMachineTime) {
  kvtest::Host host;
  auto p = host.Start("TrayStyle");
  host.RunFor(1000);
  ASSERT_FALSE(host.HasExited(p));
  ASSERT_TRUE(host.Command(host.FindWindow("TrayStyle"), 32772));
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  EXPECT_EQ(p->exitCode, 3);
  EXPECT_EQ(host.Now(), 1300u);
}

// A wait limit shorter than the exit needs still runs out, exactly.
TEST_F(KernelScheduling, WaitForExitLimitIsMachineTime) {
  kvtest::Host host;
  auto p = host.Start("TrayStyle");
  host.RunUntilIdle();
  ASSERT_TRUE(host.Command(host.FindWindow("TrayStyle"), 32772));
  EXPECT_FALSE(host.WaitForExit(p, 299));
  EXPECT_EQ(host.Now(), 299u);
  EXPECT_TRUE(host.WaitForExit(p, 1));
  EXPECT_EQ(host.Now(), 300u);
}

}  // namespace
