/*
 * Feeds hand-made WLAN notifications straight into CWlanNotifier and checks which window messages
 * come out, without the service making any connection. A test fills in the notification data, the
 * fixture's Dispatch wraps it and passes it on, and a short pump brings the posted messages to the
 * recording window, where Messages or g_Posted shows them. The interface GUID decides whether a
 * notification counts as the notifier's own. Two further tests stand apart from this path: one
 * follows a diagnostic code to a delayed program launch, the other parses the access rights in two
 * security descriptor strings.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "WlanFixture.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanNotify.h"

namespace {

using corvina::CWlanNotifier;

class WlanNotifyTest : public wlantest::WlanFixture {
 protected:
  void SetUp() override {
    DWORD version = 0;
    ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &client_), 0u);
    // The value is arbitrary; it only has to differ from the GUID that a test uses for a foreign
    // interface.
    guid_.Data1 = 0x1234;
    // The notifier is given the addresses of client_ and guid_. Both are declared before it, so
    // they are destroyed after it.
    notifier_ = std::make_unique<CWlanNotifier>(&client_, &guid_, window_);
  }
  void TearDown() override { WlanCloseHandle(client_, nullptr); }

  void Dispatch(DWORD source, DWORD code, const GUID& guid, const void* data, DWORD size) {
    // The notification lives on the stack and is valid only during the call. The const_cast is
    // needed because the Windows structure holds a non-const data pointer.
    WLAN_NOTIFICATION_DATA n{source, code, guid, size, const_cast<void*>(data)};
    notifier_->Dispatch(&n);
    host_.PumpFor(10);
  }
  void Connection(DWORD code, WLAN_CONNECTION_MODE mode, DWORD reason, DOT11_BSS_TYPE type) {
    WLAN_CONNECTION_NOTIFICATION_DATA d{};
    d.wlanConnectionMode = mode;
    d.wlanReasonCode = reason;
    d.dot11BssType = type;
    Dispatch(WLAN_NOTIFICATION_SOURCE_ACM, code, guid_, &d, sizeof d);
  }

  HANDLE client_ = nullptr;
  GUID guid_{};
  std::unique_ptr<CWlanNotifier> notifier_;
};

TEST_F(WlanNotifyTest, ConnectionCompleteByModeReasonAndBssType) {
  // The first two completions carry reason 0 and differ in mode; the last two carry reason 5 and
  // differ in BSS type. Together they must give two WM_USER + 1 and one WM_USER + 10, so one of
  // the four gives neither.
  Connection(wlan_notification_acm_connection_complete, wlan_connection_mode_profile, 0, dot11_BSS_type_infrastructure);
  Connection(wlan_notification_acm_connection_complete, wlan_connection_mode_temporary_profile, 0,
             dot11_BSS_type_infrastructure);
  Connection(wlan_notification_acm_connection_complete, wlan_connection_mode_profile, 5, dot11_BSS_type_infrastructure);
  Connection(wlan_notification_acm_connection_complete, wlan_connection_mode_profile, 5, dot11_BSS_type_independent);
  const auto connected = Messages(WM_USER + 1);
  ASSERT_EQ(connected.size(), 2u);
  // Messages keeps the order of arrival, so the stored profile's 1 comes before the temporary
  // profile's 0.
  EXPECT_EQ(connected[0].wParam, 1u);
  EXPECT_EQ(connected[1].wParam, 0u);
  ASSERT_EQ(Messages(WM_USER + 10).size(), 1u);
  EXPECT_EQ(Messages(WM_USER + 10)[0].wParam, 1u);
}

TEST_F(WlanNotifyTest, OtherInterfacesAreIgnoredExceptArrivalAndIhv) {
  GUID other{};
  other.Data1 = 0x9999;
  Dispatch(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_disconnected, other, nullptr, 0);
  Dispatch(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_scan_fail, other, nullptr, 0);
  EXPECT_TRUE(Messages(WM_USER + 5).empty());
  EXPECT_TRUE(Messages(WM_USER + 6).empty());
  // An arrival is reported even with a foreign GUID, unlike the two notifications above that left
  // no message.
  Dispatch(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_interface_arrival, other, nullptr, 0);
  EXPECT_EQ(Messages(WM_USER + 3).size(), 1u);
  const DWORD code = 14;
  Dispatch(WLAN_NOTIFICATION_SOURCE_IHV, 1, other, &code, sizeof code);
  ASSERT_EQ(Messages(WM_USER + 15).size(), 1u);
  EXPECT_EQ(Messages(WM_USER + 15)[0].wParam, 14u);
}

TEST_F(WlanNotifyTest, IhvStatusCodes) {
  // The table probes the edges of the ranges: 33 is passed on as wParam but 34 is not, and
  // 0x80000010 is passed on but 0x80000011 is not. 0x80000000 and 0x80000001 share a message and
  // differ only in lParam.
  struct Case {
    DWORD code;
    UINT msg;  // 0: nothing
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {{0x80000000, WM_USER + 13, 0, 1}, {0x80000001, WM_USER + 13, 0, 0}, {0x80000002, 0, 0, 0},
               {0x80000003, WM_USER + 16, 0, 0}, {0x80000004, WM_USER + 14, 0, 0}, {1, WM_USER + 15, 1, 0},
               {33, WM_USER + 15, 33, 0},        {34, 0, 0, 0},                    {0x80000010, WM_USER + 15, 0x80000010, 0},
               {0x80000011, 0, 0, 0}};
  for (const Case& c : cases) {
    ClearMessages();
    Dispatch(WLAN_NOTIFICATION_SOURCE_IHV, 1, guid_, &c.code, sizeof c.code);
    // Taken only after Dispatch has pumped, because RecordProc needs the same mutex. It is
    // released at the end of each round, before ClearMessages locks it again.
    std::lock_guard<std::mutex> lock(wlantest::g_PostedMutex);
    if (c.msg == 0) {
      EXPECT_TRUE(wlantest::g_Posted.empty()) << std::hex << c.code;
    } else {
      ASSERT_EQ(wlantest::g_Posted.size(), 1u) << std::hex << c.code;
      EXPECT_EQ(wlantest::g_Posted[0].msg, c.msg) << std::hex << c.code;
      EXPECT_EQ(wlantest::g_Posted[0].wParam, c.wParam) << std::hex << c.code;
      EXPECT_EQ(wlantest::g_Posted[0].lParam, c.lParam) << std::hex << c.code;
    }
  }
  // A report too short to hold a code, and a radio state that is unknown, post nothing.
  ClearMessages();
  // Two bytes cannot hold the 4-byte code, so the size has to be checked before the data is read.
  const BYTE shortData[2] = {1, 0};
  Dispatch(WLAN_NOTIFICATION_SOURCE_IHV, 1, guid_, shortData, 2);
  // Only the software state is unknown; the hardware state is on, and still nothing may be posted.
  WLAN_PHY_RADIO_STATE radio{0, dot11_radio_state_unknown, dot11_radio_state_on};
  Dispatch(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_radio_state_change, guid_, &radio, sizeof radio);
  std::lock_guard<std::mutex> lock(wlantest::g_PostedMutex);
  EXPECT_TRUE(wlantest::g_Posted.empty());
}

TEST_F(WlanNotifyTest, DiagServCodeFifteenRenewsOnceByFullPath) {
  // Filled beforehand so that a code without a text can be seen to leave the buffer alone.
  char text[240] = "unchanged";
  corvina::GetDiagServMessage(0x80000000, text);
  EXPECT_STREQ(text, "unchanged");
  corvina::GetDiagServMessage(15, text);
  EXPECT_STREQ(text, "[DiagServ]Beginning DHCP test.");
  // The code only schedules the launch: nothing may have started after 999 ms, and exactly one
  // launch must be there after 5000 ms more.
  host_.PumpFor(999);
  EXPECT_TRUE(host_.Launches().empty());
  host_.PumpFor(5000);
  const auto launches = host_.Launches();
  ASSERT_EQ(launches.size(), 1u);
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, sizeof system);
  // The full system path is required, so the program started does not depend on the search path.
  EXPECT_EQ(launches[0].path, std::string(system) + "\\ipconfig.exe");
  EXPECT_NE(launches[0].commandLine.find("/renew"), std::string::npos) << launches[0].commandLine;
}

TEST_F(WlanNotifyTest, IhvSecurityNeverGivesBuiltInUsersWriteDacOrDelete) {
  for (const char* sddl : {corvina::kIhvSddlOpen, corvina::kIhvSddlRestricted}) {
    const std::string s = sddl;
    // Visits each allow entry with empty flags. For "(A;;GRGW;;;BU)" the entry is cut before the
    // bracket, so it ends in ";BU", and the rights from position 4 to the next semicolon are
    // "GRGW".
    for (size_t at = 0; (at = s.find("(A;;", at)) != std::string::npos; ++at) {
      const size_t end = s.find(')', at);
      const std::string ace = s.substr(at, end - at);
      if (ace.size() >= 3 && ace.compare(ace.size() - 3, 3, ";BU") == 0) {
        const std::string rights = ace.substr(4, ace.find(';', 4) - 4);
        // Rights are two-letter codes, so they are compared in pairs. A plain search would find
        // "WD" in "GWDC", which really holds GW and DC.
        for (size_t r = 0; r + 1 < rights.size(); r += 2) {
          EXPECT_NE(rights.substr(r, 2), "WD") << ace;
          EXPECT_NE(rights.substr(r, 2), "SD") << ace;
        }
      }
    }
  }
}

}  // namespace
