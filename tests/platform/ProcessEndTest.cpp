// The host when a process ends and between processes: what an ended process
// leaves behind is gone, a call into it is reported as not run, and threads
// due at one machine instant run in a fixed order.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/Win32.h"
#include "platform/testing/Host.h"

namespace {

std::atomic<int> g_callbacks{0};
std::atomic<DWORD> g_handledAt{0};

void CountCallback(PWLAN_NOTIFICATION_DATA, PVOID context) {
  ++g_callbacks;
  // The context is the ended process's memory on Windows; here it must at
  // least never be used once the process is gone.
  if (context) ++*static_cast<int*>(context);
}

// Opens a Native WiFi client, registers for notifications and ends without
// closing the handle, as a program that crashes or forgets would.
int ForgetfulProgram(const std::string&) {
  static int context = 0;
  DWORD version = 0;
  HANDLE client = nullptr;
  if (WlanOpenHandle(2, nullptr, &version, &client) != 0) return 2;
  if (WlanRegisterNotification(client, WLAN_NOTIFICATION_SOURCE_ACM, TRUE, CountCallback, &context, nullptr,
                               nullptr) != 0)
    return 3;
  return 0;
}

// Sleeps without running a message loop, then ends.
int NapThenEndProgram(const std::string&) {
  Sleep(100);
  return 0;
}

LRESULT CALLBACK NoteProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 1) {
    g_handledAt = GetTickCount();
    return 1;
  }
  if (msg == WM_USER + 2) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// The Native WiFi callback sends to the program's window from the service's
// thread.
void SendToWindow(PWLAN_NOTIFICATION_DATA, PVOID context) {
  SendMessageA(static_cast<HWND>(context), WM_USER + 1, 0, 0);
}

// Starts a scan, then sleeps 500 ms on its UI thread before it runs its
// message loop: the service's callback waits for it meanwhile.
int SleepingReceiverProgram(const std::string&) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = NoteProc;
  wc.lpszClassName = "SleepingReceiver";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "SleepingReceiver", "Receiver", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
  DWORD version = 0;
  HANDLE client = nullptr;
  WlanOpenHandle(2, nullptr, &version, &client);
  WlanRegisterNotification(client, WLAN_NOTIFICATION_SOURCE_ACM, TRUE, SendToWindow, h, nullptr, nullptr);
  WLAN_INTERFACE_INFO_LIST* list = nullptr;
  WlanEnumInterfaces(client, nullptr, &list);
  GUID guid = list->InterfaceInfo[0].InterfaceGuid;
  WlanFreeMemory(list);
  WlanScan(client, &guid, nullptr, nullptr, nullptr);
  Sleep(500);
  PostMessageA(h, WM_USER + 2, 0, 0);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  WlanCloseHandle(client, nullptr);
  return 0;
}

// Runs a message loop until it is told to quit.
int LoopProgram(const std::string&) {
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

std::mutex g_orderMutex;
std::vector<int> g_order;

DWORD WINAPI SleepThenNote(LPVOID index) {
  Sleep(100);
  std::lock_guard<std::mutex> lock(g_orderMutex);
  g_order.push_back(static_cast<int>(reinterpret_cast<uintptr_t>(index)));
  return 0;
}

// Four workers that all wake at the same machine instant.
int RacersProgram(const std::string&) {
  HANDLE threads[4];
  for (uintptr_t i = 0; i < 4; ++i)
    threads[i] = CreateThread(nullptr, 0, SleepThenNote, reinterpret_cast<LPVOID>(i), 0, nullptr);
  WaitForMultipleObjects(4, threads, TRUE, INFINITE);
  for (HANDLE t : threads) CloseHandle(t);
  return 0;
}

class ProcessEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    g_callbacks = 0;
    g_handledAt = 0;
    sim::RegisterProgram("Forgetful", ForgetfulProgram);
    sim::RegisterProgram("NapThenEnd", NapThenEndProgram);
    sim::RegisterProgram("SleepingReceiver", SleepingReceiverProgram);
    sim::RegisterProgram("Racers", RacersProgram);
    sim::RegisterProgram("Loop", LoopProgram);
  }
};

TEST_F(ProcessEnd, NativeWifiCallbacksGoWithTheirProcess) {
  kvtest::Host host("[network]\nssid=Net\nchannel=6\nsecurity=open\n");
  auto p = host.Start("Forgetful");
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  ASSERT_EQ(p->exitCode, 0);

  // A scan by another client raises a notification for every registered
  // callback: the ended program's must not be among them.
  DWORD version = 0;
  HANDLE client = nullptr;
  ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &client), 0u);
  WLAN_INTERFACE_INFO_LIST* list = nullptr;
  ASSERT_EQ(WlanEnumInterfaces(client, nullptr, &list), 0u);
  GUID guid = list->InterfaceInfo[0].InterfaceGuid;
  WlanFreeMemory(list);
  ASSERT_EQ(WlanScan(client, &guid, nullptr, nullptr, nullptr), 0u);
  host.RunFor(100);
  EXPECT_EQ(g_callbacks, 0);
  WlanCloseHandle(client, nullptr);
}

TEST_F(ProcessEnd, RunOnReportsACallThatNeverRan) {
  kvtest::Host host;
  auto p = host.Start("NapThenEnd");
  host.RunUntilIdle();
  bool ran = false;
  EXPECT_THROW(host.RunOn(p, [&] { ran = true; }), std::runtime_error);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(host.HasExited(p));
  // And once it has ended, at once.
  EXPECT_THROW(host.RunOn(p, [&] { ran = true; }), std::runtime_error);
  EXPECT_FALSE(ran);
}

// A call that ends its process half way did not finish: the caller hears so.
TEST_F(ProcessEnd, RunOnReportsACallCutShortByTheProcessEnd) {
  kvtest::Host host;
  auto p = host.Start("Loop");
  host.RunUntilIdle();
  bool after = false;
  EXPECT_THROW(host.RunOn(p,
                          [&] {
                            ExitProcess(3);
                            after = true;
                          }),
               std::runtime_error);
  EXPECT_FALSE(after);
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  EXPECT_EQ(p->exitCode, 3);
}

// The service's thread holds the busy mark while its callback sends to a UI
// thread in Sleep: the sleep must still end on time, and the message is
// handled right after it.
TEST_F(ProcessEnd, ClockMovesWhileAServiceWaitsForASleepingUiThread) {
  kvtest::Host host("[network]\nssid=Net\nchannel=6\nsecurity=open\n");
  auto p = host.Start("SleepingReceiver");
  ASSERT_TRUE(host.WaitForExit(p, 2000));
  EXPECT_EQ(g_handledAt.load(), 500u);
  EXPECT_EQ(host.Now(), 500u);
}

TEST_F(ProcessEnd, ThreadsDueAtOneInstantWakeInTheOrderTheyBeganWaiting) {
  kvtest::Host host;
  for (int run = 0; run < 20; ++run) {
    {
      std::lock_guard<std::mutex> lock(g_orderMutex);
      g_order.clear();
    }
    auto p = host.Start("Racers");
    ASSERT_TRUE(host.WaitForExit(p, 1000));
    std::lock_guard<std::mutex> lock(g_orderMutex);
    ASSERT_EQ(g_order, (std::vector<int>{0, 1, 2, 3})) << "run " << run;
  }
}

}  // namespace
