// Every profile the writer makes for the security modes a user can choose is
// one Native WiFi stores: the documents are put to the service's own checks
// of the published schemas (platform/sim/WlanProfileSchema.h). A profile that
// cannot be written for Native WiFi gives no document at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/WlanProfileSchema.h"
#include "platform/testing/Host.h"
#include "station/device/IhvWapiXml.h"
#include "station/device/WlanProfileXml.h"
#include "tests/station/device/XmlTestUtil.h"

using namespace corvina;

namespace {

struct Mode {
  const char* name;
  std::function<void(_STATION_PROFILE&)> set;
};

struct Record {
  _STATION_PROFILE* p = AllocConnectRecord();
  ~Record() { ReleaseConnectRecord(p); }
};

void Base(_STATION_PROFILE& p, int authMode, int cipherMode, int networkType = 1) {
  SetRecordSsid(&p.SSID, reinterpret_cast<const BYTE*>("Orchard"), 7);
  p.AuthMode = authMode;
  p.CipherMode = cipherMode;
  p.NetworkType = networkType;
}

void Wep(_STATION_PROFILE& p, int authMode, const char* key, int networkType = 1) {
  Base(p, authMode, 0, networkType);
  const char* texts[4] = {"1111111111", key, nullptr, nullptr};
  ASSERT_TRUE(SetWepKeysFromText(&p, texts, 2));  // the second key transmits
}

void Eap(_STATION_PROFILE& p, int authMode, int cipherMode, int outer, int inner = 0, int passwordMode = 1) {
  Base(p, authMode, cipherMode);
  p.Use8021X = 1;
  p.AuthenProtocol = outer;
  p.TunnelProtocol = inner;
  p.PasswordMode = passwordMode;
  SetRecordText(p.ID, "robin");
  SetRecordText(p.TunnelID, "robin");
  SetRecordText(p.TunnelPassword, "thrush-song");
  SetRecordText(p.ServerName, "radius.orchard.example");
  p.UseServerCert = 1;
  const BYTE hash[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  SetRecordCertData(&p.ServerCertLen, p.ServerCertData, hash, sizeof hash);
  SetRecordCertData(&p.ClientCertLen, p.ClientCertData, hash, sizeof hash);
}

const std::vector<Mode>& Modes() {
  static const std::vector<Mode> modes = {
      {"open", [](_STATION_PROFILE& p) { Base(p, 0, 1); }},
      {"open WEP-40", [](_STATION_PROFILE& p) { Wep(p, 0, "a1b2c3d4e5"); }},
      {"open WEP-104", [](_STATION_PROFILE& p) { Wep(p, 0, "0102030405060708090a0b0c0d"); }},
      {"shared WEP", [](_STATION_PROFILE& p) { Wep(p, 1, "a1b2c3d4e5"); }},
      {"auto switch WEP", [](_STATION_PROFILE& p) { Wep(p, 2, "a1b2c3d4e5"); }},
      {"WEP without a transmit key",
       [](_STATION_PROFILE& p) {
         Base(p, 0, 0);
         const char* texts[4] = {"1111111111", nullptr, nullptr, nullptr};
         ASSERT_TRUE(SetWepKeysFromText(&p, texts, 0));
       }},
      {"WPA-PSK TKIP", [](_STATION_PROFILE& p) { Base(p, 4, 4); SetRecordPsk(&p, "orchard gate"); }},
      {"WPA-PSK AES network key",
       [](_STATION_PROFILE& p) { Base(p, 4, 6); SetRecordPsk(&p, std::string(64, 'c').c_str()); }},
      {"WPA2-PSK AES", [](_STATION_PROFILE& p) { Base(p, 7, 6); SetRecordPsk(&p, "orchard gate"); }},
      {"WPA2-PSK TKIP", [](_STATION_PROFILE& p) { Base(p, 7, 4); SetRecordPsk(&p, "orchard gate"); }},
      {"WPA2-PSK without its pass phrase", [](_STATION_PROFILE& p) { Base(p, 7, 6); }},
      {"WPA-None ad hoc", [](_STATION_PROFILE& p) { Base(p, 5, 4, 0); SetRecordPsk(&p, "orchard gate"); }},
      {"ad hoc open", [](_STATION_PROFILE& p) { Base(p, 0, 1, 0); }},
      {"ad hoc WEP", [](_STATION_PROFILE& p) { Wep(p, 0, "a1b2c3d4e5", 0); }},
      {"ad hoc with WAPI settings", [](_STATION_PROFILE& p) { Base(p, 0x100, 0x100, 0); }},
      {"WPA PEAP-MSCHAPv2", [](_STATION_PROFILE& p) { Eap(p, 3, 4, 0, 26); }},
      {"WPA2 PEAP-MSCHAPv2", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 0, 26); }},
      {"WPA2 PEAP-TLS", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 0, 13); }},
      {"WPA2 PEAP-TLS smart card",
       [](_STATION_PROFILE& p) {
         Eap(p, 6, 6, 0, 13);
         p.UseSmartCard = 1;
       }},
      {"WPA2 PEAP-GTC token", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 0, 6, 0); }},
      {"WPA2 PEAP-GTC stored password", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 0, 6, 1); }},
      {"WPA2 PEAP-GTC logon password", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 0, 6, 2); }},
      {"WPA2 PEAP-GTC asks", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 0, 6, 3); }},
      {"WPA2 EAP-TLS", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 1); }},
      {"WPA2 EAP-TLS without server check",
       [](_STATION_PROFILE& p) {
         Eap(p, 6, 4, 1);
         p.UseServerCert = 0;
       }},
      {"WPA2 LEAP stored password", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 5, 0, 1); }},
      {"WPA2 LEAP logon password", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 5, 0, 2); }},
      {"WPA2 EAP-FAST without its module", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 3); }},
      {"dynamic WEP with PEAP", [](_STATION_PROFILE& p) { Eap(p, 0, 0, 0, 26); }},
      {"single sign-on before logon",
       [](_STATION_PROFILE& p) {
         Eap(p, 6, 6, 0, 26);
         p.SSOInfoInProf = 1;
       }},
      {"single sign-on after logon, machine or user",
       [](_STATION_PROFILE& p) {
         Eap(p, 6, 6, 0, 26);
         p.SSOInfoInProf = 7;
       }},
      {"CCX diagnostics with WPA2-PSK",
       [](_STATION_PROFILE& p) {
         Base(p, 7, 6);
         SetRecordPsk(&p, "orchard gate");
         p.UseDiagnostic = 1;
       }},
      {"CCKM TKIP with LEAP", [](_STATION_PROFILE& p) { Eap(p, 10, 4, 5); }},
      {"CCKM AES with LEAP", [](_STATION_PROFILE& p) { Eap(p, 10, 6, 5); }},
      {"CCX open network", [](_STATION_PROFILE& p) { Base(p, 11, 4); }},
      {"WPA2 TKIP with management-frame protection", [](_STATION_PROFILE& p) { Eap(p, 6, 8, 0, 26); }},
      {"WPA2 AES with management-frame protection", [](_STATION_PROFILE& p) { Eap(p, 6, 10, 0, 26); }},
      {"WAPI pre-shared key (text)",
       [](_STATION_PROFILE& p) {
         Base(p, 0x100, 0x100);
         SetRecordPsk(&p, "orchard gate");
         p.WAPIPSK_KEYTYPE = 1;
       }},
      {"WAPI pre-shared key (hex)",
       [](_STATION_PROFILE& p) {
         Base(p, 0x100, 0x100);
         SetRecordPsk(&p, "0a0b0c0d0e0f");
         p.WAPIPSK_KEYTYPE = 0;
       }},
      {"WAPI certificates",
       [](_STATION_PROFILE& p) {
         Base(p, 0x200, 0x100);
         SetRecordText(p.UserCertPath, "C:\\Certs\\user.cer");
         SetRecordText(p.ASCertPath, "C:\\Certs\\as.cer");
       }},
      {"hidden SSID with a control byte",
       [](_STATION_PROFILE& p) {
         Base(p, 7, 6);
         const BYTE ssid[4] = {'A', 0x0A, 'B', 0};
         SetRecordSsid(&p.SSID, ssid, 4);
         SetRecordPsk(&p, "orchard gate");
       }},
  };
  return modes;
}

TEST(WlanProfileAcceptance, EveryModeGivesAProfileNativeWifiStores) {
  kvtest::Host host;  // the WAPI modes write their registry settings
  for (const Mode& mode : Modes()) {
    Record r;
    ASSERT_NE(r.p, nullptr);
    mode.set(*r.p);
    std::u16string name, cdata, document, credentials;
    int bss = 0, lock = 0;
    CWlanProfileXmlBuilder().Build(name, cdata, *r.p, &bss, document, credentials, &lock, nullptr, nullptr);
    ASSERT_FALSE(document.empty()) << mode.name;
    std::string why;
    EXPECT_EQ(sim::CheckWlanProfileDocument(document, &why), static_cast<DWORD>(WLAN_REASON_CODE_SUCCESS))
        << mode.name << ": " << why << "\n" << xmltest::Utf8(document);
    if (!credentials.empty()) {
      EXPECT_EQ(sim::CheckEapUserCredentials(credentials, &why), static_cast<DWORD>(ERROR_SUCCESS))
          << mode.name << ": " << why << "\n" << xmltest::Utf8(credentials);
    }
  }
}

TEST(WlanProfileAcceptance, IhvSecurityStandsAloneAndMsmSecurityOtherwise) {
  kvtest::Host host;
  for (const Mode& mode : Modes()) {
    Record r;
    mode.set(*r.p);
    std::u16string name, cdata, document, credentials;
    CWlanProfileXmlBuilder().Build(name, cdata, *r.p, nullptr, document, credentials, nullptr, nullptr, nullptr);
    pugi::xml_document doc;
    ASSERT_TRUE(xmltest::Parse(doc, xmltest::Utf8(document))) << mode.name;
    const pugi::xml_node root = doc.child("WLANProfile");
    const bool ihvSecurity = root.child("IHV").child("security");
    EXPECT_EQ(ihvSecurity, WritesIhvSecurity(*r.p)) << mode.name;
    EXPECT_NE(ihvSecurity, static_cast<bool>(root.child("MSM").child("security"))) << mode.name;
  }
}

TEST(WlanProfileAcceptance, AutoSwitchKeepsItsWepKey) {
  Record r;
  Wep(*r.p, 2, "a1b2c3d4e5");
  std::u16string name, cdata, document, credentials;
  CWlanProfileXmlBuilder().Build(name, cdata, *r.p, nullptr, document, credentials, nullptr, nullptr, nullptr);
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, xmltest::Utf8(document)));
  const pugi::xml_node security = doc.child("WLANProfile").child("MSM").child("security");
  EXPECT_STREQ(security.child("authEncryption").child_value("authentication"), "open");
  EXPECT_STREQ(security.child("authEncryption").child_value("encryption"), "WEP");
  EXPECT_STREQ(security.child("sharedKey").child_value("keyMaterial"), "A1B2C3D4E5");
  EXPECT_STREQ(security.child_value("keyIndex"), "1");
}

TEST(WlanProfileAcceptance, AMethodWithoutAWriterGivesNoDocument) {
  kvtest::Host host;
  const struct {
    const char* name;
    int outer, inner;
  } cases[] = {{"TTLS", 2, 0}, {"MD5", 4, 0}, {"PEAP with inner type 5", 0, 5}, {"an unknown method", 9, 0}};
  for (const auto& c : cases) {
    Record r;
    Eap(*r.p, 6, 6, c.outer, c.inner);
    std::u16string name, cdata, document, credentials = u"stale";
    int bss = 0;
    CWlanProfileXmlBuilder().Build(name, cdata, *r.p, &bss, document, credentials, nullptr, nullptr, nullptr);
    EXPECT_TRUE(document.empty()) << c.name;
    EXPECT_TRUE(credentials.empty()) << c.name;
    EXPECT_EQ(xmltest::Utf8(name), "Orchard") << c.name;
    EXPECT_EQ(bss, kDot11BssInfrastructure) << c.name;
  }
  // The same method under CCX security is the IHV extension's to run.
  Record cckm;
  Eap(*cckm.p, 10, 6, 2);
  std::u16string name, cdata, document, credentials;
  CWlanProfileXmlBuilder().Build(name, cdata, *cckm.p, nullptr, document, credentials, nullptr, nullptr, nullptr);
  EXPECT_EQ(sim::CheckWlanProfileDocument(document), static_cast<DWORD>(WLAN_REASON_CODE_SUCCESS));
}

}  // namespace
