// The notification area.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Win32.h"
#include "platform/testing/Host.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Checks the emulated notification area from both sides: programs register icons with
// Shell_NotifyIconA, and the host reads and clicks them through TrayIcons, DescribeTray and
// ClickTray. In the fixture's tests the test itself attaches as a process and owns a window whose
// procedure records callbacks in g_callbacks; clicks are posted, so nothing shows there until the
// host pumps. The TrayProcess tests start registered programs instead, because they watch what
// becomes of an icon when its process ends.
constexpr UINT kTrayMessage = WM_USER + 20;
std::vector<std::pair<WPARAM, LPARAM>> g_callbacks;

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is global and outlives a test, so callbacks of an earlier one would otherwise be
    // compared here.
    g_callbacks.clear();
    host.AttachAs("TrayTest");
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == kTrayMessage) g_callbacks.emplace_back(w, l);
      return DefWindowProcA(h, m, w, l);
    };
    wc.lpszClassName = "TrayOwner";
    RegisterClassA(&wc);
    owner = CreateWindowExA(0, "TrayOwner", "Owner", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  // Fills a full-size record for icon 1 of the owner window. The record starts zeroed and one byte
  // less than the buffer is copied, so the tip stays terminated however long the text is.
  NOTIFYICONDATAA Data(const char* tip) {
    NOTIFYICONDATAA d{};
    d.cbSize = sizeof d;
    d.hWnd = owner;
    d.uID = 1;
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = kTrayMessage;
    // A mark to recognise later, not a real icon: the modify test checks that this value survives.
    d.hIcon = reinterpret_cast<HICON>(0x77);
    std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
    return d;
  }
  kvtest::Host host;
  HWND owner = nullptr;
};

TEST_F(TrayTest, AddModifyDeleteKeepOneIconPerWindowAndId) {
  NOTIFYICONDATAA d = Data("Corvina");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  // A second add for the same window and uID is refused rather than taken as a change.
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));
  EXPECT_THAT(host.DescribeTray(), HasSubstr("tip=\"Corvina\""));
  std::strcpy(d.szTip, "Connected to Lab");
  // Only the tip is flagged, so the null hIcon set next must be ignored.
  d.uFlags = NIF_TIP;
  d.hIcon = nullptr;
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
  auto icons = host.TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tip, "Connected to Lab");
  EXPECT_EQ(icons[0].icon, reinterpret_cast<HICON>(0x77));  // NIF_ICON not given: kept
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &d));
  EXPECT_TRUE(host.TrayIcons().empty());
}

TEST_F(TrayTest, TooltipsAreCutAtTheirBufferEvenWithoutATerminator) {
  NOTIFYICONDATAA d = Data("");
  std::memset(d.szTip, 'x', sizeof d.szTip);  // no terminating zero
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  // szTip holds 128 bytes and the last is kept for the terminator, which leaves 127 characters.
  EXPECT_EQ(host.TrayIcons()[0].tip.size(), 127u);
  // An old, shorter record carries a 64-byte tooltip and nothing after it.
  NOTIFYICONDATAA old = Data("");
  old.uID = 2;
  std::memset(old.szTip, 'y', sizeof old.szTip);
  // The stated size ends 64 bytes into szTip. All 64 count as text, with none given up for a
  // terminator, and the y's beyond them must not be read.
  old.cbSize = static_cast<DWORD>(offsetof(NOTIFYICONDATAA, szTip) + 64);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &old));
  EXPECT_EQ(host.TrayIcons()[1].tip, std::string(64, 'y'));
  // Eight bytes end before uID in both the 32-bit and the 64-bit layout.
  old.cbSize = 8;  // too short to name the icon at all
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &old));
}

TEST_F(TrayTest, ClicksPostTheCallbackMessageToTheOwner) {
  NOTIFYICONDATAA d = Data("Corvina");
  d.uID = 5;
  Shell_NotifyIconA(NIM_ADD, &d);
  ASSERT_TRUE(host.ClickTray("dblclick"));
  host.PumpFor(0);
  // One double click gives four callbacks: down, up, double click, up. Each carries the icon's
  // uID, 5, in wParam and the mouse message in lParam.
  EXPECT_THAT(g_callbacks, ElementsAre(std::make_pair(WPARAM{5}, LPARAM{WM_LBUTTONDOWN}),
                                       std::make_pair(WPARAM{5}, LPARAM{WM_LBUTTONUP}),
                                       std::make_pair(WPARAM{5}, LPARAM{WM_LBUTTONDBLCLK}),
                                       std::make_pair(WPARAM{5}, LPARAM{WM_LBUTTONUP})));
  EXPECT_FALSE(host.ClickTray("dblclick", 3));
  EXPECT_FALSE(host.ClickTray("wiggle"));
}

TEST_F(TrayTest, BalloonsAreKept) {
  NOTIFYICONDATAA d = Data("Corvina");
  Shell_NotifyIconA(NIM_ADD, &d);
  // With NIF_INFO alone the record brings a balloon. The add before it had no such flag, so the
  // count below is 1.
  d.uFlags = NIF_INFO;
  std::strcpy(d.szInfoTitle, "Wireless");
  std::strcpy(d.szInfo, "Disconnected");
  d.dwInfoFlags = NIIF_WARNING;
  Shell_NotifyIconA(NIM_MODIFY, &d);
  auto icon = host.TrayIcons()[0];
  EXPECT_EQ(icon.infoTitle, "Wireless");
  EXPECT_EQ(icon.info, "Disconnected");
  EXPECT_EQ(icon.balloons, 1);
  EXPECT_THAT(host.DescribeTray(), HasSubstr("balloon=\"Wireless: Disconnected\""));
}

TEST(TrayProcess, IconsOfAProcessThatEndsAreRemoved) {
  sim::RegisterProgram("TrayApp", [](const std::string&) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TrayAppWnd";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "TrayAppWnd", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    NOTIFYICONDATAA d{};
    d.cbSize = sizeof d;
    d.hWnd = h;
    d.uFlags = NIF_TIP;
    std::strcpy(d.szTip, "TrayApp");
    Shell_NotifyIconA(NIM_ADD, &d);
    // Keeps the process alive past the 10 ms look at its icon. It then returns without NIM_DELETE
    // or DestroyWindow, so the removal has to come from the process ending.
    Sleep(1000);
    return 0;
  });
  kvtest::Host host;
  auto p = host.Start("TrayApp");
  host.RunFor(10);
  EXPECT_EQ(host.TrayIcons().size(), 1u);
  ASSERT_TRUE(host.WaitForExit(p, 2000));
  EXPECT_TRUE(host.TrayIcons().empty());
  EXPECT_THAT(host.DescribeTray(), HasSubstr("empty"));
}

// A utility may act on the button-down (a menu choice made at once) and end
// before the button-up is posted: the click still reached it.
TEST(TrayProcess, AClickWhoseOwnerEndsOnTheButtonDownStillCounts) {
  sim::RegisterProgram("TrayQuitter", [](const std::string&) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // uID stays zero here and in the add below, so both name the same icon. It is deleted while
      // its window still exists, and the quit message then ends the loop and the process.
      if (m == kTrayMessage && l == WM_RBUTTONDOWN) {
        NOTIFYICONDATAA d{};
        d.cbSize = sizeof d;
        d.hWnd = h;
        Shell_NotifyIconA(NIM_DELETE, &d);
        DestroyWindow(h);
        PostQuitMessage(0);
        return 0;
      }
      return DefWindowProcA(h, m, w, l);
    };
    wc.lpszClassName = "TrayQuitterWnd";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "TrayQuitterWnd", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    NOTIFYICONDATAA d{};
    d.cbSize = sizeof d;
    d.hWnd = h;
    d.uFlags = NIF_MESSAGE;
    d.uCallbackMessage = kTrayMessage;
    Shell_NotifyIconA(NIM_ADD, &d);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    return 0;
  });
  kvtest::Host host;
  // Each round races the owner's thread against the second post differently.
  for (int round = 0; round < 50; ++round) {
    auto p = host.Start("TrayQuitter");
    // Lets the program add its icon and settle in GetMessageA before the click.
    host.RunUntilIdle();
    ASSERT_EQ(host.TrayIcons().size(), 1u);
    EXPECT_TRUE(host.ClickTray("rclick")) << "round " << round;
    ASSERT_TRUE(host.WaitForExit(p, 2000));
    EXPECT_TRUE(host.TrayIcons().empty());
  }
  // With the icon gone there is nothing to click.
  EXPECT_FALSE(host.ClickTray("rclick"));
}

}  // namespace
