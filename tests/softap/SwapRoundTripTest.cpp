// The whole mode swap on one machine: the station utility hands the adapter
// to the soft-AP utility through the swapper KvSwap.exe, and the soft-AP
// hands it back the same way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sim/KvEncrypt.h"
#include "platform/sim/Swapper.h"
#include "platform/testing/CorvinaSetup.h"
#include "station/shell/CorvinaApp.h"
#include "tests/softap/ApMachine.h"

using aptest::ApMachine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr uint32_t kOperatingMode = 0xFF0C001A;  // one mode for both utilities

// The tips of the notification area's icons, as the user reads them.
std::string TrayTips(kvtest::Host& host) {
  std::string tips;
  for (const sim::TrayIcon& icon : host.TrayIcons()) tips += icon.tip + "\n";
  return tips;
}

}  // namespace

TEST(BelvaneModeSwap, TheAdapterGoesToTheSoftApAndBackThroughTheSwapper) {
  ApMachine m("[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\n");
  kvtest::RegisterCorvina(&corvina::CorvinaMain);
  kvtest::InstallCorvinaFiles(m.host(), kvtest::DefaultCorvinaIni(), "");
  m.host().machine().Get<sim::KvEncrypt>();
  sim::RegisterSwapper();
  m.disk().WriteFile("C:\\Program Files\\Korvel\\KvSwap.exe", "MZ");
  sim::StartOptions o;
  o.currentDirectory = "C:\\Program Files\\Korvel";
  m.host().Start("Corvina", "-s", o);
  m.host().RunFor(3000);
  HWND station = m.host().FindWindow("Corvina");
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(m.adapter()->U32(kOperatingMode), 0u);
  EXPECT_EQ(m.host().TrayIcons().size(), 1u);

  // The station utility's tray command: switch to access-point mode.
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32773));
  m.host().RunFor(4500);
  EXPECT_EQ(m.host().FindWindow("Corvina"), nullptr) << "the station utility ended";
  ASSERT_NE(m.Hidden(), nullptr) << "the swapper started the soft-AP utility";
  EXPECT_EQ(m.adapter()->U32(kOperatingMode), 1u);
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "1");
  EXPECT_THAT(m.adapter()->ApStations(), ElementsAre("00:1B:2C:3D:4E:5F"));
  ASSERT_EQ(m.host().TrayIcons().size(), 1u) << "one tray program at a time";
  EXPECT_THAT(TrayTips(m.host()), HasSubstr("Korvel Soft AP"));
  // The soft-AP's defaults are whole although the station utility made
  // ApDefault: the security reached the driver.
  EXPECT_EQ(m.Value(m.apDefault(), "AuthenType"), "0");
  EXPECT_EQ(m.Value(m.apDefault(), "Encryption"), "1");
  EXPECT_FALSE(m.LastSet(0x0D810118).empty()) << "authentication mode sent";
  EXPECT_FALSE(m.LastSet(0x0D81011B).empty()) << "encryption sent";
  // The station's FragThresh "0" is no threshold the access point can use.
  EXPECT_EQ(m.Value(m.apDefault(), "FragThresh"), "2346");
  EXPECT_EQ(m.adapter()->U32(0x0D010209), 2346u) << "the driver's fragmentation threshold";
  EXPECT_EQ(m.Value(m.apDefault(), "WdsEnable"), "1") << "the station's WDS off is kept";
  // Its property sheet opens from the tray and shows its pages.
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32774));
  m.host().RunFor(100);
  const std::string sheet = m.host().TextView("Korvel Soft AP Configuration");
  EXPECT_THAT(sheet, HasSubstr("\"Config\" current"));
  EXPECT_THAT(sheet, HasSubstr("[1062] edit \"SoftAP-56\""));

  // The soft-AP's tray command: back to station mode.
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32778));
  m.host().RunFor(4500);
  EXPECT_EQ(m.Hidden(), nullptr) << "the soft-AP utility ended";
  EXPECT_EQ(m.host().FindWindow("Korvel Soft AP Configuration"), nullptr);
  EXPECT_NE(m.host().FindWindow("Corvina"), nullptr) << "the swapper started the station utility again";
  EXPECT_EQ(m.adapter()->U32(kOperatingMode), 0u);
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "0");
  EXPECT_TRUE(m.adapter()->ApStations().empty());
  ASSERT_EQ(m.host().TrayIcons().size(), 1u);
  EXPECT_THAT(TrayTips(m.host()), Not(HasSubstr("Soft AP")));
  auto swaps = m.host().machine().Get<sim::Swapper>().Records();
  ASSERT_EQ(swaps.size(), 2u);
  EXPECT_EQ(swaps[0].args.at(0), "ON");
  EXPECT_EQ(swaps[1].args.at(0), "OFF");
}
