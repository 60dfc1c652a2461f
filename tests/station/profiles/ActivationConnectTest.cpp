// Activating stored profiles of each security mode on the running utility:
// the connect record reaches the action queue and the adapter joins the
// network on the simulated air, or does not when the profile's key is wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/sim/Wlan.h"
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
    "[network]\nssid=OldNet\nbssid=00:11:22:33:44:03\nchannel=1\nsignal=-60\nsecurity=wpa-psk\nkey=tkip-passphrase\n"
    "[network]\nssid=WepNet\nbssid=00:11:22:33:44:06\nchannel=3\nsignal=-50\nsecurity=shared\nkey=abcde\n"
    "[network]\nssid=OpenWep\nbssid=00:11:22:33:44:07\nchannel=4\nsignal=-50\nsecurity=wep\nkey=0123456789abc\n"
    "[network]\nssid=Office\nbssid=00:11:22:33:44:04\nchannel=36\nsignal=-60\nsecurity=wpa2\neap=peap\n"
    "user=alice\npassword=wonderland\n"
    "[network]\nssid=WapiNet\nbssid=00:11:22:33:44:08\nchannel=5\nsignal=-50\nsecurity=wapi-psk\nkey=wapi secret\n"
    "[network]\nssid=WapiCa\nbssid=00:11:22:33:44:0A\nchannel=2\nsignal=-50\nsecurity=wapi-cert\n"
    "as_cert=C:\\Certs\\as.cer\n"
    "[network]\nssid=LabAdhoc\nbssid=02:11:22:33:44:09\nchannel=1\nsignal=-61\ntype=ibss\nsecurity=wpa2-psk\n"
    "key=lab secret\n";

struct Case {
  const char* name;
  const char* profile;  // the keys of the stored profile
  bool joins;
};

// Each mode on a machine of its own, so a case is one test of its own.
const Case kCases[] = {
    {"Open", "SSID=Cafe\nNetworkType=1\nAuthMode=0\nCipherMode=1\n", true},
    {"Wpa2Psk", "SSID=HomeNet\nNetworkType=1\nAuthMode=7\nCipherMode=6\nWPAPSK=correct horse\n", true},
    {"WpaPsk", "SSID=OldNet\nNetworkType=1\nAuthMode=4\nCipherMode=4\nWPAPSK=tkip-passphrase\n", true},
    {"Wpa2PskWrongKey", "SSID=HomeNet\nNetworkType=1\nAuthMode=7\nCipherMode=6\nWPAPSK=wrong horse\n", false},
    {"SharedWep", "SSID=WepNet\nNetworkType=1\nAuthMode=1\nCipherMode=0\nWEPKeyUse=1\nWEPKey1Type=0\n"
     "WEPKey1=6162636465\n", true},
    {"SharedWepWrongKey", "SSID=WepNet\nNetworkType=1\nAuthMode=1\nCipherMode=0\nWEPKeyUse=1\n"
     "WEPKey1Type=1\nWEPKey1=0102030405\n", false},
    {"OpenWepKey2Of13", "SSID=OpenWep\nNetworkType=1\nAuthMode=0\nCipherMode=0\nWEPKeyUse=2\n"
     "WEPKey2Type=0\nWEPKey2=30313233343536373839616263\n", true},
    {"Peap", "SSID=Office\nNetworkType=1\nAuthMode=6\nCipherMode=6\nUse8021X=1\nAuthenProtocol=0\n"
     "TunnelProtocol=26\nPasswordMode=1\nID=guest\nTunnelID=alice\nTunnelPassword=wonderland\n", true},
    {"PeapWrongPassword", "SSID=Office\nNetworkType=1\nAuthMode=6\nCipherMode=6\nUse8021X=1\n"
     "AuthenProtocol=0\nTunnelProtocol=26\nPasswordMode=1\nID=guest\nTunnelID=alice\nTunnelPassword=rabbit\n",
     false},
    {"WapiPsk", "SSID=WapiNet\nNetworkType=1\nAuthMode=256\nCipherMode=256\nWAPIPSK_KEYTYPE=0\n"
     "WPAPSK=wapi secret\n", true},
    {"WapiPskWrongKey", "SSID=WapiNet\nNetworkType=1\nAuthMode=256\nCipherMode=256\nWAPIPSK_KEYTYPE=0\n"
     "WPAPSK=wapi guess\n", false},
    {"WapiCertificates", "SSID=WapiCa\nNetworkType=1\nAuthMode=512\nCipherMode=256\n"
     "UserCertPath=C:\\Certs\\user.cer\nASCertPath=C:\\Certs\\as.cer\n", true},
    {"WapiAnotherAuthority", "SSID=WapiCa\nNetworkType=1\nAuthMode=512\nCipherMode=256\n"
     "UserCertPath=C:\\Certs\\user.cer\nASCertPath=C:\\Certs\\other.cer\n", false},
    {"AdhocWpa2Psk", "SSID=LabAdhoc\nNetworkType=0\nAuthMode=7\nCipherMode=6\nChannel=1\n"
     "WPAPSK=lab secret\n", true},
    {"AdhocWrongKey", "SSID=LabAdhoc\nNetworkType=0\nAuthMode=7\nCipherMode=6\nChannel=1\n"
     "WPAPSK=lab guess\n", false},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ActivationConnect : public ::testing::TestWithParam<Case> {};

// The profile as the editor stores it, then activated as the page's Activate
// does.
void Activate(ShellMachine& m, const kvtest::ProcessRef& p, const std::string& text) {
  m.Read(p, [&] {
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
}

}  // namespace

TEST_P(ActivationConnect, ProfilesOfEachModeJoinTheirNetwork) {
  const Case& c = GetParam();
  ShellMachine m(kAir);
  auto p = m.Start("-s");
  m.host().RunFor(3000);
  const std::string text = c.profile;
  Activate(m, p, text);
  // Past the quiet window a WAPI connect keeps before it reports a link.
  m.host().RunFor(20000);
  EXPECT_EQ(m.adapter()->associated(), c.joins);
  const int connected = m.Read(p, [] {
    int x = 0;
    g_pHideDlg->m_Wlan.IsConnected(&x);
    return x;
  });
  EXPECT_EQ(connected == 1, c.joins);
}

INSTANTIATE_TEST_SUITE_P(Modes, ActivationConnect, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// An 802.1X method Native WiFi has no configuration for (TTLS here) is never
// handed to it: no Native WiFi profile is stored, nothing connects, and the
// user is told why.
TEST(ActivationRefused, AMethodNativeWifiCannotRunIsNotStoredAndTheUserIsTold) {
  ShellMachine m(kAir);
  // The shipped English texts, where the message is.
  std::ifstream shipped(kvtest::SourceRoot() + "station/resources/Languages/Lang0409.ini", std::ios::binary);
  std::stringstream english;
  english << shipped.rdbuf();
  m.disk().WriteFile(kvtest::kCorvinaEnglish, english.str());
  auto p = m.Start("-s");
  m.host().RunFor(3000);
  Activate(m, p,
           "SSID=Office\nNetworkType=1\nAuthMode=6\nCipherMode=6\nUse8021X=1\nAuthenProtocol=2\n"
           "PasswordMode=1\nID=guest\nTunnelID=alice\nTunnelPassword=wonderland\n");
  m.host().RunFor(3000);
  EXPECT_FALSE(m.adapter()->associated());
  EXPECT_THAT(m.host().TextView("Brisa 802.11N Wireless Utility"),
              ::testing::HasSubstr("cannot be used with the Windows wireless service"));
  for (const std::string& line : m.host().machine().Get<sim::WlanService>().Log()) {
    EXPECT_EQ(line.find("set-profile Office"), std::string::npos) << line;
    EXPECT_EQ(line.find("connect Office"), std::string::npos) << line;
  }
}
