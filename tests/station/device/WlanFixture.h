// A machine with the default adapter and networks on the air, the test's
// thread attached as the station utility, and a window of the test's own that
// records the messages the Native WiFi layer posts to the hidden window.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Wlan.h"
#include "platform/testing/Host.h"

namespace wlantest {

// The name by which tests attach to the simulated machine's default adapter.
constexpr char kAdapterName[] = "Korvel 802.11n Wireless LAN Card";

struct Posted {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Guards g_Posted. It is not recursive, so a test that holds it must not call Messages or
// ClearMessages, nor pump messages into RecordProc.
inline std::mutex g_PostedMutex;
// Global because the window procedure is a plain function with no fixture to reach. It outlives a
// single test, so the fixture's constructor empties it.
inline std::vector<Posted> g_Posted;

// Records WM_USER up to WM_USER + 63 and answers 0. Everything else, such as the messages sent
// during window creation, goes to the default procedure and is not recorded.
inline LRESULT CALLBACK RecordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER && msg < WM_USER + 64) {
    std::lock_guard<std::mutex> lock(g_PostedMutex);
    g_Posted.push_back({msg, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class WlanFixture : public ::testing::Test {
 protected:
  explicit WlanFixture(const std::string& air = DefaultAir()) : host_(air) {
    // The thread is attached before the window is created, and the old records are dropped before
    // the new window can add its own.
    host_.AttachAs("Corvina");
    {
      std::lock_guard<std::mutex> lock(g_PostedMutex);
      g_Posted.clear();
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordProc;
    wc.lpszClassName = "WlanTestSink";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "WlanTestSink", "sink", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~WlanFixture() override { host_.Detach(); }

  static std::string DefaultAir() {
    return "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\n"
           "key=correct horse\n"
           "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n"
           "[network]\nssid=Office5\nbssid=00:11:22:33:44:03\nchannel=36\nsignal=-60\nsecurity=wpa2\neap=peap\n"
           "ht=1\n";
  }

  // Returns a copy in order of arrival, so the caller can index it without holding the lock while
  // further messages come in.
  std::vector<Posted> Messages(UINT msg) {
    std::lock_guard<std::mutex> lock(g_PostedMutex);
    std::vector<Posted> out;
    for (const Posted& p : g_Posted)
      if (p.msg == msg) out.push_back(p);
    return out;
  }
  void ClearMessages() {
    std::lock_guard<std::mutex> lock(g_PostedMutex);
    g_Posted.clear();
  }
  sim::WlanService& service() { return host_.machine().Get<sim::WlanService>(); }
  sim::Air& air() { return host_.machine().Get<sim::Air>(); }

  kvtest::Host host_;
  HWND window_ = nullptr;
};

}  // namespace wlantest
