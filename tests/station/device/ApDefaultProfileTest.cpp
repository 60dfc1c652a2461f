/*
 * Checks the default access point profile that WriteApDefaultProfile puts in an ApDefault key
 * below the adapter's class key. Each test builds a machine with one adapter, passes a registry
 * proxy for an administrator or a standard user, and reads the simulated registry directly. The
 * device path and class key must be set beforehand, which SetUp does in place of a discovery run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sim/Machine.h"
#include "platform/sim/Registry.h"
#include "platform/sim/RegistryService.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ApDefaultProfile.h"
#include "station/device/DriverRequests.h"
#include "station/device/OsHelpers.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

// The last byte of the MAC, 3C, is what the default SSID "SoftAP-3C" ends in.
const char kAdapter[] =
    "[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601\ninstance={AAAAAAAA-0000-0000-0000-000000000001}\n"
    "mac=00:0C:43:12:34:3C\n";
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";
// The simulated registry takes the root as part of the path, while g_AdapterClassKey holds the key
// without it.
const std::string kApDefault = std::string("HKLM\\") + kClassKey + "\\ApDefault";

class ApDefaultProfile : public ::testing::Test {
 protected:
  // The globals SetUp sets belong to the process the test's machine uses.
  devtest::TestProcess process_;
  void SetUp() override {
    std::strcpy(DeviceIoPath, "\\\\.\\{AAAAAAAA-0000-0000-0000-000000000001}");
    std::strcpy(g_AdapterClassKey, kClassKey);
    g_OsKind = OS_KIND_VISTA;
  }
  void TearDown() override {
    // Pending sets are flushed while the device path is still filled in.
    FlushPendingSets();
    DeviceIoPath[0] = 0;
    g_AdapterClassKey[0] = 0;
    g_bHtSettingSupported = 0;
    g_bAdministrator = 0;
  }
  sim::Registry& Reg() { return sim::TheMachine().Get<sim::Registry>(); }
  // Returns a marker for an absent value, so that WPAPSK, stored as an empty string, can be told
  // from one that was not written.
  std::string Value(const char* name) {
    auto v = Reg().GetValue(kApDefault, name);
    return v ? std::string(v->data.begin(), v->data.end()) : "<missing>";
  }
};

TEST_F(ApDefaultProfile, AMissingKeyIsCreatedWithTheDefaultsInOrder) {
  devtest::DeviceMachine m(kAdapter);
  g_bAdministrator = 1;
  g_bHtSettingSupported = 1;
  CRegistryProxy proxy(0, 0);
  EXPECT_EQ(WriteApDefaultProfile(proxy), 1);
  EXPECT_EQ(Value("SSID"), "SoftAP-3C");
  EXPECT_EQ(Value("WirelessMode"), "9");
  EXPECT_EQ(Value("RtsThresh"), "2347");
  EXPECT_EQ(Value("WPAPSK"), "");
  EXPECT_EQ(Value("BeaconPeriod"), "100");
  auto list = Reg().GetValue(kApDefault, "AccessControlList");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->type, REG_MULTI_SZ);
  // An empty list is stored as its terminating zero byte alone.
  EXPECT_EQ(list->data, std::vector<uint8_t>{0});
  auto names = Reg().ValueNames(kApDefault);
  ASSERT_EQ(names.size(), 38u);  // TXPower is written twice into one value
  EXPECT_EQ(names.front(), "SSID");
  EXPECT_EQ(names[1], "Radio");
  EXPECT_EQ(names.back(), "BeaconPeriod");
}

TEST_F(ApDefaultProfile, WithoutHtTheModeIsZeroAndAnExistingKeyIsLeftAlone) {
  devtest::DeviceMachine m(kAdapter);
  g_bAdministrator = 1;
  CRegistryProxy proxy(0, 0);
  WriteApDefaultProfile(proxy);
  EXPECT_EQ(Value("WirelessMode"), "0");

  // The first call created the key. It is replaced by one holding a single value, so that any
  // default written over or beside it would show.
  Reg().DeleteTree(kApDefault);
  Reg().CreateKey(kApDefault);
  Reg().SetString(kApDefault, "SSID", "Mine", false);
  WriteApDefaultProfile(proxy);
  EXPECT_EQ(Reg().ValueNames(kApDefault), std::vector<std::string>{"SSID"});
  EXPECT_EQ(Value("SSID"), "Mine");
}

TEST_F(ApDefaultProfile, AStandardUserCreatesItThroughTheService) {
  devtest::DeviceMachine m(kAdapter, false);
  CRegistryProxy proxy(1, 0);
  WriteApDefaultProfile(proxy);
  EXPECT_EQ(Value("SSID"), "SoftAP-3C");
  EXPECT_EQ(Value("WdsEnable"), "1");
  // Entries in the service's log show that the values above went through it, not straight to the
  // registry.
  auto log = sim::TheMachine().Get<sim::RegistryService>().Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].opcode, 2);
  for (const auto& r : log) EXPECT_TRUE(r.done) << r.verdict;
}

}  // namespace
