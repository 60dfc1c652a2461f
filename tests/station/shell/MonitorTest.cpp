// The hidden window's monitor in the running station utility, on the
// virtual clock: the 2 s poll keeping the tray icon and tooltip with the
// link, suspend and resume with the driver-ready retries, the console
// session check, the reconnect timer and the WPS push-button run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/ConsoleSession.h"
#include "platform/sim/Wlan.h"
#include "platform/testing/WpsButton.h"
#include "station/device/ProfileStore.h"
#include "station/device/StationProfile.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/shell/ShellMachine.h"

using ::testing::HasSubstr;
using shelltest::ShellMachine;
using namespace corvina;

namespace {

const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n"
    "wps=1\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n";

constexpr uint32_t kRssi0 = 0xFF0C000F;
constexpr uint32_t kRssi1 = 0xFF0C0010;
constexpr uint32_t kDriverReady = 0xFF710181;

class Monitor : public ::testing::Test {
 protected:
  explicit Monitor(const char* args = "-s", const std::string& overlay = "") : m_(kAir + overlay) {
    p_ = m_.Start(args);
    hide_ = m_.host().FindWindow("Corvina");
  }

  // The tray icon's picture (its resource id) and tooltip.
  std::pair<int, std::string> Tray() {
    auto icons = m_.host().TrayIcons();
    if (icons.size() != 1) return {-1, ""};
    return {GetImageResourceId(icons[0].icon), icons[0].tip};
  }
  void ConnectHomeNet() {
    m_.host().RunOn(p_, [] {
      shelltest::QueueHomeNetConnect();
    });
  }
  bool HasTimer(UINT_PTR id) {
    // KillTimer succeeds only on an armed timer; the check ends it.
    return m_.Read(p_, [&] { return KillTimer(hide_, id) != FALSE; });
  }
  size_t Scans() {
    size_t n = 0;
    for (const auto& line : m_.host().machine().Get<sim::WlanService>().Log())
      if (line == "scan") ++n;
    return n;
  }

  ShellMachine m_;
  kvtest::ProcessRef p_;
  HWND hide_ = nullptr;
};

TEST_F(Monitor, PollKeepsTheTrayWithTheLink) {
  EXPECT_EQ(Tray(), std::make_pair(132, std::string("Korvel Wireless Utility - Not connected")));
  ConnectHomeNet();
  m_.host().RunFor(2000);
  EXPECT_EQ(Tray(), std::make_pair(131, std::string("Korvel Wireless Utility - HomeNet: Link is good")));

  struct Step {
    const char* name;
    int rssi0, rssi1;
    int icon;
    const char* tip;
  };
  const Step steps[] = {
      {"normal", -70, -75, 159, "Korvel Wireless Utility - HomeNet: Link is normal"},
      {"the stronger chain counts", -85, -62, 159, "Korvel Wireless Utility - HomeNet: Link is normal"},
      {"weak", -75, -80, 160, "Korvel Wireless Utility - HomeNet: Link is weak"},
      {"good", -45, -90, 131, "Korvel Wireless Utility - HomeNet: Link is good"},
  };
  for (const Step& s : steps) {
    m_.adapter()->SetU32(kRssi0, static_cast<uint32_t>(s.rssi0));
    m_.adapter()->SetU32(kRssi1, static_cast<uint32_t>(s.rssi1));
    m_.host().RunFor(2000);
    EXPECT_EQ(Tray(), std::make_pair(s.icon, std::string(s.tip))) << s.name;
  }

  // The hardware radio switch: the link ends.
  m_.host().machine().Get<sim::WlanService>().SetHardwareRadio(false);
  m_.host().RunFor(2000);
  EXPECT_EQ(Tray(), std::make_pair(132, std::string("Korvel Wireless Utility - Not connected")));
  m_.host().machine().Get<sim::WlanService>().SetHardwareRadio(true);

  // The card is pulled: no adapter.
  m_.adapter()->Unplug();
  m_.host().RunFor(2000);
  EXPECT_EQ(Tray(), std::make_pair(161, std::string("Korvel Wireless Utility - No wireless adapter")));
  EXPECT_EQ(m_.Read(p_, [] { return g_bAdapterWasPresent; }), 0);
  // It comes back: the device starts again.
  m_.adapter()->Plug();
  m_.host().RunFor(2000);
  EXPECT_EQ(Tray().first, 132);
  EXPECT_EQ(m_.Read(p_, [] { return g_bAdapterWasPresent; }), 1);
}

TEST_F(Monitor, WepKeyErrorShowsItsOwnIconWhileConnected) {
  ConnectHomeNet();
  m_.host().RunFor(2000);
  m_.host().RunOn(p_, [] { g_bWepKeyError = 1; });
  m_.host().RunFor(2000);
  EXPECT_EQ(Tray(), std::make_pair(162, std::string("Korvel Wireless Utility - WEP key error")));
}

TEST_F(Monitor, SuspendStopsTheMonitorAndResumeWaitsForTheDriver) {
  // The driver answers "ready" only on its third query after the resume.
  auto queries = std::make_shared<std::atomic<int>>(0);
  m_.adapter()->SetHandler(kDriverReady, [queries](bool, std::vector<uint8_t>& data) -> uint32_t {
    data.assign(4, 0);
    data[0] = ++*queries >= 3 ? 1 : 0;
    return 0;
  });
  m_.host().Broadcast(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  m_.host().RunUntilIdle();
  EXPECT_FALSE(HasTimer(1));
  EXPECT_FALSE(HasTimer(5));
  EXPECT_FALSE(HasTimer(8));
  EXPECT_TRUE(HasTimer(17));  // the session check keeps running
  m_.host().Broadcast(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);  // killed timers stay dead
  m_.host().RunFor(10000);
  m_.adapter()->ClearLog();

  const size_t scansBefore = Scans();
  m_.host().Broadcast(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  m_.host().RunUntilIdle();
  EXPECT_EQ(queries->load(), 1);
  m_.host().RunFor(2000);  // first retry: still not ready
  EXPECT_EQ(queries->load(), 2);
  EXPECT_EQ(Scans(), scansBefore);
  m_.host().RunFor(2000);  // second retry: ready, the scan goes out
  EXPECT_EQ(queries->load(), 3);
  m_.host().RunFor(100);
  EXPECT_EQ(Scans(), scansBefore + 1);
  m_.host().RunFor(4000);
  EXPECT_EQ(queries->load(), 3);  // no more retries
  // The resume re-armed the 2 s poll only.
  EXPECT_TRUE(HasTimer(1));
  EXPECT_FALSE(HasTimer(5));
}

TEST_F(Monitor, DriverNeverReadyGetsItsScanAfterTheThirdRetry) {
  m_.adapter()->SetU32(kDriverReady, 0);
  const size_t scansBefore = Scans();
  m_.host().Broadcast(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  m_.host().RunFor(6000);
  EXPECT_EQ(Scans(), scansBefore);
  m_.host().RunFor(2100);
  EXPECT_EQ(Scans(), scansBefore + 1);
}

TEST_F(Monitor, ReturnToTheConsoleConnectsAgain) {
  ConnectHomeNet();
  m_.host().RunFor(2000);
  m_.host().RunOn(p_, [] { g_bConnectFromProfile = 0; });
  auto& console = m_.host().machine().Get<sim::ConsoleSession>();
  console.SwitchTo(2);  // another user at the console
  m_.host().RunFor(2000);
  m_.adapter()->ClearLog();
  console.SwitchTo(1);
  m_.host().RunFor(2000);
  bool configurationSent = false;
  for (const auto& r : m_.adapter()->Log())
    if (r.set && r.oid == 0xFFF10111) configurationSent = true;
  EXPECT_TRUE(configurationSent);
  // The reconnect's record carries no adapter settings of its own.
  EXPECT_EQ(m_.Read(p_, [] { return g_pCurrentProfile ? g_pCurrentProfile->AdapterSettingsValid : -1; }), 0);
}

TEST_F(Monitor, ConnectStartCancelsThePendingReconnect) {
  ConnectHomeNet();
  m_.host().RunFor(2000);
  m_.host().RunOn(p_, [] { g_bConnectFromProfile = 0; });
  m_.adapter()->ClearLog();
  // The Native WiFi notification thread's messages, no user's.
  PostMessageA(hide_, WM_USER + 10, 0, 0);  // ad hoc connect failed: reconnect in 10 s
  PostMessageA(hide_, WM_USER + 12, 0, 0);  // a connect started
  m_.host().RunFor(12000);
  for (const auto& r : m_.adapter()->Log()) EXPECT_FALSE(r.set && r.oid == 0xFFF10111);

  PostMessageA(hide_, WM_USER + 10, 0, 0);  // the notification thread's again
  m_.host().RunFor(10100);
  bool reconnected = false;
  for (const auto& r : m_.adapter()->Log())
    if (r.set && r.oid == 0xFFF10111) reconnected = true;
  EXPECT_TRUE(reconnected);
}

TEST_F(Monitor, WpsPushButtonConnectsWithTheCredentialItGot) {
  ASSERT_TRUE(kvtest::PressWpsButton(m_.host(), "HomeNet"));
  m_.host().RunFor(1000);  // the button poll sees the press and starts the status poll
  m_.host().RunFor(600);   // in progress, then success
  EXPECT_EQ(m_.Read(p_, [] { return g_bWscDone; }), 1);
  EXPECT_EQ(m_.Read(p_, [] { return g_bWscMode; }), 1);
  m_.host().RunFor(1000);
  EXPECT_TRUE(m_.adapter()->associated());
  m_.host().RunFor(2000);
  EXPECT_EQ(Tray().second, "Korvel Wireless Utility - HomeNet: Link is good");
  // Timer 4 sees the credential's network connected and stops.
  m_.host().RunFor(10000);
  EXPECT_FALSE(HasTimer(4));
}

TEST(MonitorWpsStore, APushButtonCredentialTheStoreCannotTakeStillConnectsAndIsReported) {
  // Mended: the hidden window's run took both WPS store writes for done.
  ShellMachine m(kAir);
  m.disk().WriteFile(kvtest::kCorvinaEnglish,
                     kvtest::DefaultCorvinaEnglish() + "IDS_WSC_NOT_SAVED=The WPS settings could not be saved.\r\n");
  auto p = m.Start("-s");
  const std::string file = m.Read(p, [] { return std::string(GetProfileFileName(g_AdapterInstanceId, ROLE_WSC)); });
  ASSERT_TRUE(m.disk().WriteFile(file, ""));
  ASSERT_TRUE(m.disk().SetReadOnly(file, true));
  ASSERT_TRUE(kvtest::PressWpsButton(m.host(), "HomeNet"));
  m.host().RunFor(1600);  // the button poll, the status poll, then success
  HWND box = m.host().FindWindow("Brisa 802.11N Wireless Utility");
  ASSERT_NE(box, nullptr);
  EXPECT_THAT(m.host().TextView(box), HasSubstr("The WPS settings could not be saved."));
  ASSERT_TRUE(m.host().Click(box, IDOK));
  m.host().RunFor(1000);
  EXPECT_TRUE(m.adapter()->associated()) << "the credential still joins the network for this session";
  EXPECT_EQ(m.host().FindWindow("Brisa 802.11N Wireless Utility"), nullptr) << "said once";
  m.disk().SetReadOnly(file, false);
}

class MonitorWithMainWindow : public Monitor {
 protected:
  MonitorWithMainWindow() : Monitor("") {}
};

constexpr char kMainTitle[] = "Korvel Wireless Utility";

// The user closes the main window: it goes at once, the next poll lets its
// object go, and the tray's open command brings a new one.
TEST_F(MonitorWithMainWindow, WindowClosedByTheUserIsForgottenAtTheNextPoll) {
  struct Case {
    const char* how;
    std::function<bool(kvtest::Host&, HWND)> close;
  };
  const Case cases[] = {
      {"close box", [](kvtest::Host& h, HWND w) { return h.CloseBox(w); }},
      {"Escape", [](kvtest::Host& h, HWND w) { return h.Key(w, VK_ESCAPE); }},
      // Enter ended the window as a modal dialog ends: hidden, kept for good.
      {"Enter", [](kvtest::Host& h, HWND w) { return h.Key(w, VK_RETURN); }},
  };
  for (const Case& c : cases) {
    HWND main = m_.host().FindWindow(kMainTitle);
    ASSERT_NE(main, nullptr) << c.how;
    ASSERT_TRUE(IsWindowVisible(main)) << c.how;
    ASSERT_TRUE(c.close(m_.host(), main)) << c.how;
    m_.host().RunUntilIdle();
    EXPECT_EQ(m_.host().FindWindow(kMainTitle), nullptr) << c.how;
    m_.host().RunFor(2000);
    EXPECT_TRUE(m_.Read(p_, [] { return g_pHideDlg->m_pMainDlg == nullptr; })) << c.how;
    EXPECT_FALSE(HasTimer(15)) << c.how;
    ASSERT_TRUE(m_.host().ClickTray("dblclick")) << c.how;
    m_.host().RunUntilIdle();
    EXPECT_THAT(m_.host().TextView(kMainTitle), HasSubstr("\"Korvel Wireless Utility\"\n")) << c.how;
  }
}

// A main window its program only hid (ended the way a modal dialog ends) is
// let go at the next poll: its link panel stops asking the driver, and the
// tray's open command builds the window again.
TEST_F(MonitorWithMainWindow, AHiddenMainWindowIsLetGoAtTheNextPollAndPollsNoMore) {
  constexpr uint32_t kLastTxPhy = 0xFF0C0021;  // asked only by the link panel
  HWND main = m_.host().FindWindow(kMainTitle);
  ASSERT_NE(main, nullptr);
  const std::string before = m_.host().TextView(main);
  auto panelQueries = [&] {
    size_t n = 0;
    for (const sim::OidRequest& r : m_.adapter()->Log()) n += r.oid == kLastTxPhy;
    return n;
  };
  m_.host().RunFor(4000);
  ASSERT_GT(panelQueries(), 0u) << "the shown link panel polls";
  m_.host().RunOn(p_, [] { g_pHideDlg->m_pMainDlg->CDialog::OnCancel(); });
  ASSERT_EQ(m_.host().TextView(main), "\"Korvel Wireless Utility\" hidden\n");
  m_.host().RunFor(2000);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_TRUE(m_.Read(p_, [] { return g_pHideDlg->m_pMainDlg == nullptr; }));
  EXPECT_FALSE(HasTimer(15));
  m_.adapter()->ClearLog();
  m_.host().RunFor(10000);
  EXPECT_EQ(panelQueries(), 0u) << m_.adapter()->DescribeLog();
  ASSERT_TRUE(m_.host().ClickTray("dblclick"));
  m_.host().RunUntilIdle();
  EXPECT_EQ(m_.host().TextView(kMainTitle), before);
}

// On a small screen the main window has no caption: its minimise button
// closes it.
class MonitorOnASmallScreen : public Monitor {
 protected:
  MonitorOnASmallScreen() : Monitor("", "[display]\nheight=600\n") {}
};

TEST_F(MonitorOnASmallScreen, MinimiseButtonClosesTheMainWindow) {
  HWND main = m_.host().FindWindow(kMainTitle);
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(m_.host().CloseBox(main));
  ASSERT_TRUE(m_.host().Click(main, IDC_BTN_MINIMIZE));
  m_.host().RunUntilIdle();
  EXPECT_EQ(m_.host().FindWindow(kMainTitle), nullptr);
  m_.host().RunFor(2000);
  ASSERT_TRUE(m_.host().ClickTray("dblclick"));
  m_.host().RunUntilIdle();
  HWND again = m_.host().FindWindow(kMainTitle);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(IsWindowVisible(again));
}

}  // namespace
