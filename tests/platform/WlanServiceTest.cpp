/*
 * Drives the simulated WLAN service through the Win32 WLAN calls and checks when, where and to
 * whom notifications arrive and which errors bad arguments bring. The fixture opens a client,
 * takes the GUID of the one interface and registers a callback that writes into the fixture's own
 * record. A test then starts a scan, lets the host's machine run and reads that record, under its
 * mutex because the callback comes on another thread. The last test needs no fixture and checks
 * the simulated air's key derivation, elements and channel frequencies.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Air.h"
#include "platform/sim/Wlan.h"
#include "platform/testing/Host.h"

namespace {

// Both vectors grow together under the mutex, so one index describes one callback in each.
struct Seen {
  std::mutex mutex;
  std::vector<DWORD> codes;
  std::vector<std::thread::id> threads;
};

void Record(PWLAN_NOTIFICATION_DATA data, PVOID context) {
  auto* seen = static_cast<Seen*>(context);
  std::lock_guard<std::mutex> lock(seen->mutex);
  seen->codes.push_back(data->NotificationCode);
  seen->threads.push_back(std::this_thread::get_id());
}

class WlanServiceTest : public ::testing::Test {
 protected:
  WlanServiceTest() : host_("[network]\nssid=Net\nchannel=6\nsecurity=open\n") {
    DWORD version = 0;
    EXPECT_EQ(WlanOpenHandle(2, nullptr, &version, &client_), 0u);
    WLAN_INTERFACE_INFO_LIST* list = nullptr;
    EXPECT_EQ(WlanEnumInterfaces(client_, nullptr, &list), 0u);
    EXPECT_EQ(list->dwNumberOfItems, 1u);
    // The GUID is copied out before the list is freed, since the list belongs to the service's
    // allocation.
    guid_ = list->InterfaceInfo[0].InterfaceGuid;
    WlanFreeMemory(list);
    EXPECT_EQ(WlanRegisterNotification(client_, WLAN_NOTIFICATION_SOURCE_ACM, TRUE, Record, &seen_, nullptr, nullptr),
              0u);
  }
  ~WlanServiceTest() override { WlanCloseHandle(client_, nullptr); }

  kvtest::Host host_;
  HANDLE client_ = nullptr;
  GUID guid_{};
  Seen seen_;
};

TEST_F(WlanServiceTest, NotificationsRunOnTheServiceThreadAndCanBeStepped) {
  auto& service = host_.machine().Get<sim::WlanService>();
  service.SetStepDelivery(true);
  ASSERT_EQ(WlanScan(client_, &guid_, nullptr, nullptr, nullptr), 0u);
  host_.RunFor(1000);
  {
    // This lock ends with its block: Record needs the same mutex when DeliverNext hands the
    // notification over.
    std::lock_guard<std::mutex> lock(seen_.mutex);
    EXPECT_TRUE(seen_.codes.empty());
  }
  EXPECT_EQ(service.PendingNotifications(), 1u);
  ASSERT_TRUE(service.DeliverNext());
  EXPECT_FALSE(service.DeliverNext());
  std::lock_guard<std::mutex> lock(seen_.mutex);
  ASSERT_EQ(seen_.codes.size(), 1u);
  EXPECT_EQ(seen_.codes[0], static_cast<DWORD>(wlan_notification_acm_scan_complete));
  EXPECT_NE(seen_.threads[0], std::this_thread::get_id());
}

TEST_F(WlanServiceTest, ClosedClientGetsNoMoreCallbacks) {
  ASSERT_EQ(WlanCloseHandle(client_, nullptr), 0u);
  EXPECT_EQ(WlanScan(client_, &guid_, nullptr, nullptr, nullptr), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DWORD version = 0;
  // The new client registers no callback, so its scan would reach Record only through the closed
  // registration.
  ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &client_), 0u);
  ASSERT_EQ(WlanScan(client_, &guid_, nullptr, nullptr, nullptr), 0u);
  host_.RunUntilIdle();
  std::lock_guard<std::mutex> lock(seen_.mutex);
  EXPECT_TRUE(seen_.codes.empty());
}

TEST_F(WlanServiceTest, BadArgumentsGetErrorsNotCrashes) {
  GUID other{};
  WLAN_BSS_LIST* bss = nullptr;
  EXPECT_EQ(WlanGetNetworkBssList(client_, &other, nullptr, dot11_BSS_type_any, FALSE, nullptr, &bss),
            static_cast<DWORD>(ERROR_NDIS_INTERFACE_NOT_FOUND));
  DOT11_SSID longSsid{};
  // An SSID has at most 32 bytes, so 200 must be refused before anything is read by that length.
  longSsid.uSSIDLength = 200;
  EXPECT_EQ(WlanGetNetworkBssList(client_, &guid_, &longSsid, dot11_BSS_type_any, FALSE, nullptr, &bss),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD reason = 0;
  EXPECT_EQ(WlanSetProfile(client_, &guid_, 0, u"<not xml", nullptr, TRUE, nullptr, &reason),
            static_cast<DWORD>(ERROR_BAD_PROFILE));
  EXPECT_NE(reason, 0u);
  EXPECT_EQ(WlanSetProfileEapXmlUserData(client_, &guid_, u"None", 0, u"<x/>", nullptr),
            static_cast<DWORD>(ERROR_NOT_FOUND));
}

TEST(AirTest, PmkAndElementsFollowTheDescription) {
  // The published PBKDF2 test vector of the WPA passphrase mapping.
  const auto pmk = sim::PmkFromPassphrase("password", "IEEE");
  ASSERT_EQ(pmk.size(), 32u);
  EXPECT_EQ(pmk[0], 0xf4);
  EXPECT_EQ(pmk[1], 0x2c);
  EXPECT_EQ(pmk[31], 0x2e);
  // Five characters are below the passphrase minimum of eight; the refusal is an empty key.
  EXPECT_TRUE(sim::PmkFromPassphrase("short", "x").empty());

  sim::AirNetwork n;
  n.ssid = "Net";
  n.security = "wpa2-psk";
  n.channel = 40;
  const auto ies = n.Elements();
  bool rsn = false;
  // An element is an id, a length and that many bytes; 48 is the RSN element. With a length of 3
  // the next id is 5 bytes on.
  for (size_t at = 0; at + 2 <= ies.size(); at += 2 + ies[at + 1]) rsn |= ies[at] == 48;
  EXPECT_TRUE(rsn);
  EXPECT_EQ(n.PhyType(), 4);
  // 5000 MHz plus 5 for each channel number gives 5200 MHz for 40; 15 is no channel and gives 0.
  EXPECT_EQ(sim::ChannelToKhz(40), 5200000u);
  EXPECT_EQ(sim::ChannelToKhz(15), 0u);
}

}  // namespace
