// The WMI watch's start: COM, the locator, the two subscriptions, the events
// turned into window messages, and a stop or failed start that leaves nothing
// behind.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Wmi.h"
#include "platform/testing/Host.h"
#include "station/device/WmiEventWatch.h"

namespace {

using corvina::CWmiEventWatch;

// Guards g_AppMessages. AppRecordProc appends to the list under this lock, SetUp clears it and
// Posted copies it.
std::mutex g_AppMutex;
std::vector<UINT> g_AppMessages;

// Records only the sixteen ids from WM_APP to WM_APP + 15 and answers them itself. Everything else
// has to reach DefWindowProcA, since a window whose creation messages are not answered is never
// created.
LRESULT CALLBACK AppRecordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_APP && msg < WM_APP + 16) {
    std::lock_guard<std::mutex> lock(g_AppMutex);
    g_AppMessages.push_back(msg);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The hook is a plain function pointer that can carry no state, so a test sets its answer through
// this global.
bool g_HoldBack = false;
bool HoldBack() { return g_HoldBack; }

class WmiEventWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.AttachAs("Corvina");
    {
      std::lock_guard<std::mutex> lock(g_AppMutex);
      g_AppMessages.clear();
    }
    g_HoldBack = false;
    corvina::g_pfnSuppressMediaConnect = &HoldBack;
    WNDCLASSA wc{};
    wc.lpfnWndProc = AppRecordProc;
    wc.lpszClassName = "WmiTestSink";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "WmiTestSink", "sink", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    corvina::g_pfnSuppressMediaConnect = nullptr;
    host_.Detach();
  }
  sim::Wmi& wmi() { return host_.machine().Get<sim::Wmi>(); }
  // Pumps before taking the lock: AppRecordProc locks the same non-recursive mutex during
  // dispatch, so pumping under the lock would deadlock. The list is copied, not emptied, so each
  // call returns everything since SetUp.
  std::vector<UINT> Posted() {
    host_.PumpFor(10);
    std::lock_guard<std::mutex> lock(g_AppMutex);
    return g_AppMessages;
  }
  // COM on this thread is balanced when a new initialisation is the first.
  static bool ComBalanced() {
    // S_OK means first initialisation on this thread, S_FALSE an earlier one of the same model,
    // and a failure one of the other model. Both successes add to the count, so both are undone
    // and the probe changes nothing.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr)) CoUninitialize();
    return hr == S_OK;
  }

  kvtest::Host host_;
  HWND window_ = nullptr;
};

TEST_F(WmiEventWatchTest, StartSubscribesBothEventsAndPostsTheirMessages) {
  CWmiEventWatch watch;
  watch.SetWindow(window_);
  ASSERT_EQ(watch.Start(), 1);
  EXPECT_TRUE(watch.IsRunning());
  EXPECT_EQ(wmi().SubscriptionCount(), 2u);

  // Raise gives 1 here and 0 for the same class after Stop, so its result shows whether a
  // subscription was reached.
  EXPECT_EQ(wmi().Raise("KvWLANMessageEvent"), 1);
  EXPECT_EQ(wmi().Raise("MSNdis_StatusMediaConnect"), 1);
  EXPECT_EQ(Posted(), (std::vector<UINT>{WM_APP + 1, WM_APP + 3}));

  // A connect record whose handshake reports the link holds the media event back.
  g_HoldBack = true;
  // The size stays 2 because Posted accumulates: the two earlier messages are still there and no
  // third has joined them.
  wmi().Raise("MSNdis_StatusMediaConnect");
  EXPECT_EQ(Posted().size(), 2u);

  // The checks below run while the watch still exists, so the release must come from Stop and not
  // from the destructor.
  watch.Stop();
  EXPECT_FALSE(watch.IsRunning());
  EXPECT_EQ(wmi().SubscriptionCount(), 0u);
  EXPECT_EQ(wmi().LiveObjects(), 0);
  EXPECT_TRUE(ComBalanced());
  EXPECT_EQ(wmi().Raise("KvWLANMessageEvent"), 0);
}

TEST_F(WmiEventWatchTest, AnEventWithoutClassEndsItsBatch) {
  CWmiEventWatch watch;
  watch.SetWindow(window_);
  ASSERT_EQ(watch.Start(), 1);
  // The middle event has no class name. The first gives WM_APP + 1, the second ends the batch, and
  // the third, though valid, posts nothing.
  wmi().Raise({std::string("KvWLANMessageEvent"), std::nullopt, std::string("KvWLANMessageEvent")});
  EXPECT_EQ(Posted(), (std::vector<UINT>{WM_APP + 1}));
  EXPECT_EQ(wmi().LiveObjects(), 2);  // the locator and the services while running
}

TEST_F(WmiEventWatchTest, OneRefusedQueryStillStarts) {
  // The refusal has to be in place before Start, which is when the queries are made. One accepted
  // subscription is enough for a result of 1.
  wmi().Refuse("KvWLANMessageEvent", WBEM_E_INVALID_QUERY);
  CWmiEventWatch watch;
  watch.SetWindow(window_);
  EXPECT_EQ(watch.Start(), 1);
  EXPECT_EQ(wmi().SubscriptionCount(), 1u);
  wmi().Raise("KvWLANMessageEvent");
  wmi().Raise("MSNdis_StatusMediaConnect");
  EXPECT_EQ(Posted(), (std::vector<UINT>{WM_APP + 3}));
}

// One cause of a failed start. The arrange member is a plain function pointer, so its lambdas
// cannot capture; what they need comes in through the sim::Wmi argument.
struct FailedStart {
  const char* name;
  void (*arrange)(sim::Wmi&);
  bool window;
};

void PrintTo(const FailedStart& f, std::ostream* os) { *os << f.name; }

class WmiFailedStart : public WmiEventWatchTest, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(WmiFailedStart, GivesZeroAndLeavesNothingBehind) {
  GetParam().arrange(wmi());
  {
    // The inner block destroys the watch before the last check, so a destructor that uninitialised
    // COM a second time would run within the test.
    CWmiEventWatch watch;
    watch.SetWindow(GetParam().window ? window_ : nullptr);
    EXPECT_EQ(watch.Start(), 0);
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(wmi().SubscriptionCount(), 0u);
    EXPECT_EQ(wmi().LiveObjects(), 0);
    EXPECT_TRUE(ComBalanced());
  }
  EXPECT_TRUE(ComBalanced());  // and the stop at destruction undoes nothing twice
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WmiFailedStart,
    ::testing::Values(FailedStart{"NoWmi", [](sim::Wmi& w) { w.SetAvailable(false); }, true},
                      FailedStart{"ConnectRefused", [](sim::Wmi& w) { w.Refuse("", WBEM_E_INVALID_NAMESPACE); }, true},
                      FailedStart{"BothQueriesRefused",
                                  [](sim::Wmi& w) {
                                    w.Refuse("KvWLANMessageEvent", WBEM_E_INVALID_QUERY);
                                    w.Refuse("MSNdis_StatusMediaConnect", WBEM_E_INVALID_QUERY);
                                  },
                                  true},
                      FailedStart{"NoWindow", [](sim::Wmi&) {}, false}),
    [](const ::testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

TEST_F(WmiEventWatchTest, AnApartmentOfTheOtherModelRefusesTheStart) {
  // S_OK also proves that the thread had no COM before. Start must then leave this apartment's
  // count alone: an initialisation left behind would survive the single CoUninitialize below and
  // make ComBalanced false.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  CWmiEventWatch watch;
  watch.SetWindow(window_);
  EXPECT_EQ(watch.Start(), 0);
  EXPECT_EQ(wmi().LiveObjects(), 0);
  CoUninitialize();
  EXPECT_TRUE(ComBalanced());
}

// Stop is legal without a Start before it, but it is final: the same object cannot be started
// afterwards, even with a valid window.
TEST_F(WmiEventWatchTest, TheHiddenWindowsConstructAndStopNeverSubscribe) {
  CWmiEventWatch watch;
  watch.SetWindow(window_);
  watch.Stop();
  EXPECT_EQ(watch.Start(), 0);  // the sinks went with the stop
  EXPECT_EQ(wmi().SubscriptionCount(), 0u);
  EXPECT_TRUE(ComBalanced());
}

}  // namespace
