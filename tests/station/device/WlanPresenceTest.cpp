// Pulling and inserting the card: its Native WiFi interface leaves and comes
// back, announced to every registered client one notification at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "WlanFixture.h"
#include "platform/sim/Adapter.h"
#include "station/device/WlanInterface.h"

namespace {

// One notification, copied field by field, because Record must not keep the service's data pointer
// once the callback has returned.
struct Heard {
  DWORD source;
  DWORD code;
  GUID guid;
};
// Guards g_Heard, which Record fills on whichever thread runs the callback while the test body
// reads and clears it.
std::mutex g_HeardMutex;
std::vector<Heard> g_Heard;

void Record(PWLAN_NOTIFICATION_DATA data, PVOID) {
  std::lock_guard<std::mutex> lock(g_HeardMutex);
  g_Heard.push_back({data->NotificationSource, data->NotificationCode, data->InterfaceGuid});
}

class WlanPresenceTest : public wlantest::WlanFixture {
 protected:
  WlanPresenceTest() : WlanFixture("[network]\nssid=Cafe\nchannel=11\nsecurity=open\n") {}
  // The log is emptied before the client registers, so nothing heard in an earlier test can be
  // counted here. The test's own client registers before wlan_ attaches, and stepping is turned on
  // last.
  void SetUp() override {
    {
      std::lock_guard<std::mutex> lock(g_HeardMutex);
      g_Heard.clear();
    }
    adapter_ = host_.machine().Get<sim::Adapters>().First();
    ASSERT_TRUE(sim::ParseGuid(adapter_->config().instanceId, &guid_));
    DWORD version = 0;
    ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &client_), 0u);
    ASSERT_EQ(WlanRegisterNotification(client_, WLAN_NOTIFICATION_SOURCE_ALL, TRUE, Record, nullptr, nullptr, nullptr),
              0u);
    ASSERT_EQ(wlan_.Attach(wlantest::kAdapterName, window_, 1), 0u);
    // From here a notification waits in the queue until DeliverNext, which lets a test count what
    // is pending before anyone hears it.
    service().SetStepDelivery(true);
  }
  void TearDown() override {
    service().SetStepDelivery(false);
    wlan_.Detach();
    WlanCloseHandle(client_, nullptr);
  }
  std::vector<Heard> HeardSoFar() {
    std::lock_guard<std::mutex> lock(g_HeardMutex);
    return g_Heard;
  }
  DWORD InterfaceCount() {
    WLAN_INTERFACE_INFO_LIST* list = nullptr;
    EXPECT_EQ(WlanEnumInterfaces(client_, nullptr, &list), 0u);
    // The count is copied out before the list, which the call allocated, is freed.
    const DWORD n = list ? list->dwNumberOfItems : 0;
    WlanFreeMemory(list);
    return n;
  }

  std::shared_ptr<sim::Adapter> adapter_;
  GUID guid_{};
  HANDLE client_ = nullptr;
  corvina::CWlanInterface wlan_;
};

TEST_F(WlanPresenceTest, UnplugRemovesTheInterfaceAndPlugBringsItBack) {
  ASSERT_EQ(InterfaceCount(), 1u);
  adapter_->Unplug();
  EXPECT_EQ(InterfaceCount(), 0u);
  ASSERT_EQ(service().PendingNotifications(), 1u);
  ASSERT_TRUE(service().DeliverNext());
  auto heard = HeardSoFar();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].source, static_cast<DWORD>(WLAN_NOTIFICATION_SOURCE_ACM));
  EXPECT_EQ(heard[0].code, static_cast<DWORD>(wlan_notification_acm_interface_removal));
  EXPECT_TRUE(heard[0].guid == guid_);
  // Gives a posted message time to reach the window; without the pump, finding none would prove
  // nothing.
  host_.PumpFor(10);
  EXPECT_TRUE(Messages(WM_USER + 3).empty());  // removal posts nothing to the hidden window
  // Requests on the removed interface fail as for an unknown one.
  EXPECT_EQ(WlanScan(client_, &guid_, nullptr, nullptr, nullptr), static_cast<DWORD>(ERROR_NDIS_INTERFACE_NOT_FOUND));

  adapter_->Plug();
  EXPECT_EQ(InterfaceCount(), 1u);
  ASSERT_EQ(service().PendingNotifications(), 1u);
  ASSERT_TRUE(service().DeliverNext());
  heard = HeardSoFar();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].code, static_cast<DWORD>(wlan_notification_acm_interface_arrival));
  EXPECT_TRUE(heard[1].guid == guid_);
  host_.PumpFor(10);
  EXPECT_EQ(Messages(WM_USER + 3).size(), 1u);  // UM_INTERFACE_ARRIVAL
  // False means the queue is empty, so plugging in announced the arrival and nothing more.
  EXPECT_FALSE(service().DeliverNext());
}

TEST_F(WlanPresenceTest, PullingAConnectedCardEndsTheConnectionFirst) {
  DOT11_SSID ssid{};
  // DOT11_SSID is counted, not terminated: four bytes are copied and the length says so.
  ssid.uSSIDLength = 4;
  std::memcpy(ssid.ucSSID, "Cafe", 4);
  WLAN_CONNECTION_PARAMETERS p{};
  // This mode connects to an open network by its SSID, with no stored profile, so strProfile stays
  // null.
  p.wlanConnectionMode = wlan_connection_mode_discovery_unsecure;
  p.pDot11Ssid = &ssid;
  p.dot11BssType = dot11_BSS_type_infrastructure;
  ASSERT_EQ(WlanConnect(client_, &guid_, &p, nullptr), 0u);
  // Drains what the connect queued. Left in place, those entries would be counted among the two
  // that Unplug must add.
  while (service().DeliverNext()) {
  }
  ASSERT_TRUE(adapter_->associated());
  {
    // Forgets the connect's notifications too, so that index 0 below is the first one caused by
    // pulling the card.
    std::lock_guard<std::mutex> lock(g_HeardMutex);
    g_Heard.clear();
  }

  adapter_->Unplug();
  EXPECT_FALSE(adapter_->associated());
  // Two events from one Unplug: the disconnect, then the removal. A client thus hears its
  // connection end while it still knows the interface.
  ASSERT_EQ(service().PendingNotifications(), 2u);
  ASSERT_TRUE(service().DeliverNext());
  ASSERT_TRUE(service().DeliverNext());
  const auto heard = HeardSoFar();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].code, static_cast<DWORD>(wlan_notification_acm_disconnected));
  EXPECT_EQ(heard[1].code, static_cast<DWORD>(wlan_notification_acm_interface_removal));
  host_.PumpFor(10);
  EXPECT_EQ(Messages(WM_USER + 5).size(), 1u);  // UM_DISCONNECTED

  // Back in, the interface is there again, not connected.
  adapter_->Plug();
  while (service().DeliverNext()) {
  }
  // Allocated by the query and freed below, after its value has been compared.
  WLAN_INTERFACE_STATE* state = nullptr;
  DWORD size = 0;
  ASSERT_EQ(WlanQueryInterface(client_, &guid_, wlan_intf_opcode_interface_state, nullptr, &size,
                               reinterpret_cast<PVOID*>(&state), nullptr),
            0u);
  EXPECT_EQ(*state, wlan_interface_state_disconnected);
  WlanFreeMemory(state);
}

}  // namespace
