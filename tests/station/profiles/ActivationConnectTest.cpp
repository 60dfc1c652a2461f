// Activating stored profiles of each security mode on the running utility:
// the connect record reaches the action queue and the adapter joins the
// network on the simulated air, or does not when the profile's key is wrong.
#include <gtest/gtest.h>

#include <string>

#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/profiles/ProfileActivation.h"
#include "station/shell/HideDlg.h"
#include "tests/station/shell/ShellMachine.h"

using namespace corvina;
using shelltest::ShellMachine;

namespace {

const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-60\nsecurity=open\n"
    "[network]\nssid=OldNet\nbssid=00:11:22:33:44:03\nchannel=1\nsignal=-60\nsecurity=wpa-psk\nkey=tkip-passphrase\n";

struct Case {
  const char* name;
  const char* profile;  // the keys of the stored profile
  bool joins;
};

}  // namespace

TEST(ActivationConnect, ProfilesOfEachModeJoinTheirNetwork) {
  const Case cases[] = {
      {"open", "SSID=Cafe\nNetworkType=1\nAuthMode=0\nCipherMode=1\n", true},
      {"wpa2-psk", "SSID=HomeNet\nNetworkType=1\nAuthMode=7\nCipherMode=6\nWPAPSK=correct horse\n", true},
      {"wpa-psk", "SSID=OldNet\nNetworkType=1\nAuthMode=4\nCipherMode=4\nWPAPSK=tkip-passphrase\n", true},
      {"wrong key", "SSID=HomeNet\nNetworkType=1\nAuthMode=7\nCipherMode=6\nWPAPSK=wrong horse\n", false},
  };
  for (const Case& c : cases) {
    ShellMachine m(kAir);
    auto p = m.Start("-s");
    m.host().RunFor(3000);
    const std::string text = c.profile;
    m.Read(p, [&] {
      // The profile as the editor stores it, then activated as the page's
      // Activate does.
      size_t at = 0;
      while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        const size_t eq = line.find('=');
        ProfileSetString(g_AdapterInstanceId, ROLE_PROF, "P", line.substr(0, eq).c_str(), line.substr(eq + 1).c_str());
        at = end + 1;
      }
      ProfileSetString(g_AdapterInstanceId, ROLE_STA, "Config", "CurProfile", "P");
      ProfileSetString(g_AdapterInstanceId, ROLE_STA, "Config", "WSC", "0");
      CopyProfile(g_AdapterInstanceId, "P");
      ApplyActiveProfile(0, 1, 0);
      return 0;
    });
    m.host().RunFor(3000);
    EXPECT_EQ(m.adapter()->associated(), c.joins) << c.name;
    const int connected = m.Read(p, [] {
      int x = 0;
      g_pHideDlg->m_Wlan.IsConnected(&x);
      return x;
    });
    EXPECT_EQ(connected == 1, c.joins) << c.name;
  }
}
