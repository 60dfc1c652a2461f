// The radio write of the class-key settings: the adapter's software radio
// follows through Native WiFi on every PHY, and the class key records it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sim/Registry.h"
#include "platform/sim/Wlan.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/OsHelpers.h"
#include "station/device/WlanInterface.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

const char* const kAdapter = devtest::kOneAdapter;
const char* const kClassKey = devtest::kOneAdapterClassKey;
const std::string kHklm = std::string("HKLM\\") + kClassKey;

class WriteRadioTest : public ::testing::Test {
 protected:
  // The globals SetUp sets belong to the process the test's machine uses.
  devtest::TestProcess process_;
  void SetUp() override {
    std::strcpy(g_AdapterClassKey, kClassKey);
    g_bAdministrator = 1;
  }
  void TearDown() override {
    g_AdapterClassKey[0] = 0;
    g_bAdministrator = 0;
  }
  std::string Radio() { return devtest::RegistryText(kHklm, "Radio"); }
  bool ServiceRadioOn(devtest::DeviceMachine& m) {
    GUID guid{};
    EXPECT_TRUE(sim::ParseGuid(m.adapter()->config().instanceId, &guid));
    return sim::TheMachine().Get<sim::WlanService>().With(
        sim::GuidText(guid), [](sim::WlanService::IfaceState& s) { return s.softwareRadioOn; });
  }
};

}  // namespace

TEST_F(WriteRadioTest, NativeWifiRadioAndClassKeyFollowTheArgument) {
  devtest::DeviceMachine m(kAdapter);
  CWlanInterface wlan;
  ASSERT_EQ(wlan.Attach(m.adapter()->config().description.c_str(), nullptr), 0u);
  CRegistryProxy proxy(0, 0);

  WriteRadio(proxy, wlan, 0);
  EXPECT_FALSE(ServiceRadioOn(m));
  EXPECT_EQ(Radio(), " 1");
  int softwareOn = -1;
  int hardwareOn = -1;
  ASSERT_EQ(wlan.GetRadioState(&softwareOn, &hardwareOn), 0u);
  EXPECT_EQ(softwareOn, 0);

  WriteRadio(proxy, wlan, 0);  // already off: stays off
  EXPECT_FALSE(ServiceRadioOn(m));
  EXPECT_EQ(Radio(), " 1");

  WriteRadio(proxy, wlan, 1);
  EXPECT_TRUE(ServiceRadioOn(m));
  EXPECT_EQ(Radio(), " 0");
  wlan.Detach();
}

TEST_F(WriteRadioTest, WithoutNativeWifiTheClassKeyIsStillWritten) {
  devtest::DeviceMachine m(kAdapter);
  CWlanInterface wlan;  // never attached: the radio state cannot be read
  CRegistryProxy proxy(0, 0);
  WriteRadio(proxy, wlan, 0);
  EXPECT_EQ(Radio(), " 1");
  EXPECT_TRUE(ServiceRadioOn(m)) << "a radio whose state could not be read was switched";
}
