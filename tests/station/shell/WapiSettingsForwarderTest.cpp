// The WAPI settings a connect writes take the hidden window's registry
// forwarders: a standard user whom [Advance] AllowStandardUserSetAdvance
// allows to change adapter settings gets them through the registry service.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/RegistryService.h"
#include "station/device/IhvWapiXml.h"
#include "station/shell/HideDlg.h"
#include "tests/station/shell/ShellMachine.h"

using shelltest::ShellMachine;

namespace {

std::string CertValue(sim::Registry& registry, const char* name) {
  auto v = registry.GetValue(std::string("HKCR\\") + corvina::kWapiAuthKey + "\\" + corvina::kWapiCertSubkey, name);
  return v ? std::string(v->data.begin(), v->data.end()) : "<none>";
}

TEST(WapiSettingsForwarder, AStandardUserAllowedToChangeSettingsWritesThemThroughTheService) {
  for (bool administrator : {true, false}) {
    SCOPED_TRACE(administrator ? "administrator" : "standard user");
    ShellMachine m;
    sim::StartOptions o = ShellMachine::WithExeFolder();
    o.administrator = administrator ? 1 : 0;
    auto p = m.Start("-s", o);
    auto& service = m.host().machine().Get<sim::RegistryService>();
    service.ClearLog();
    const BYTE value[3] = {0x01, 0x02, 0x03};
    const BYTE mac[2] = {0xAA, 0xBB};
    // What a WAPI pre-shared-key connect writes, with the registry the
    // utility's Native WiFi layer was given.
    m.host().RunOn(p, [&] {
      ASSERT_NE(corvina::g_pHideDlg, nullptr);
      corvina::WriteWapiPskSettings(corvina::g_pHideDlg->m_Wlan.Registry(), value, 3, mac, 2);
    });
    EXPECT_EQ(CertValue(m.registry(), "CertX509Num"), "0");
    EXPECT_EQ(CertValue(m.registry(), "pskvalue"), std::string("\x01\x02\x03"));
    EXPECT_EQ(CertValue(m.registry(), "pskmac"), std::string("\xAA\xBB"));
    if (administrator)
      EXPECT_TRUE(service.Log().empty());
    else
      EXPECT_GE(service.Log().size(), 7u);  // the key, then each value
  }
}

}  // namespace
