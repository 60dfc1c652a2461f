// Every profile the writer makes for the security modes a user can choose is
// one Native WiFi stores: the documents are put to the service's own checks
// of the published schemas (platform/sim/WlanProfileSchema.h). A profile that
// cannot be written for Native WiFi gives no document at all.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "WlanFixture.h"
#include "platform/sim/WlanProfileSchema.h"
#include "platform/testing/Host.h"
#include "station/device/IhvWapiXml.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanProfileManager.h"
#include "station/device/WlanProfileXml.h"
#include "tests/station/device/XmlTestUtil.h"

using namespace corvina;

namespace {

// A named way to fill a record. The name appears in failure messages, since the loops below run
// many modes inside one test.
struct Mode {
  const char* name;
  std::function<void(_STATION_PROFILE&)> set;
};

// Owns one connect record for a scope, so it is released even when a failed ASSERT leaves the test
// early. Allocation may give null, which the first test checks.
struct Record {
  _STATION_PROFILE* p = AllocConnectRecord();
  ~Record() { ReleaseConnectRecord(p); }
};

// Sets the fields all modes share. Callers run it first and then change what differs, because it
// overwrites the SSID, both modes and the network type. Network type 1 is infrastructure and 0 is
// ad hoc, as the cases below use it.
void Base(_STATION_PROFILE& p, int authMode, int cipherMode, int networkType = 1) {
  SetRecordSsid(&p.SSID, reinterpret_cast<const BYTE*>("Orchard"), 7);
  p.AuthMode = authMode;
  p.CipherMode = cipherMode;
  p.NetworkType = networkType;
}

void Wep(_STATION_PROFILE& p, int authMode, const char* key, int networkType = 1) {
  Base(p, authMode, 0, networkType);
  // The key under test sits in the second slot, behind a different one. A writer that took the
  // first slot instead of the transmit key would put 1111111111 in the document and be found out.
  const char* texts[4] = {"1111111111", key, nullptr, nullptr};
  ASSERT_TRUE(SetWepKeysFromText(&p, texts, 2));  // the second key transmits
}

// Fills an 802.1X record. As the cases below use them, outer 0 is PEAP, 1 EAP-TLS, 3 EAP-FAST and
// 5 LEAP; inner 26 is MSCHAPv2, 13 TLS and 6 GTC. Password mode 0 is a token, 1 a stored password,
// 2 the logon password and 3 asks the user. Identity, password and certificate data are set for
// all methods, also those with no use for them, so the writer has to choose by method and not by
// which fields are filled.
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

// The table two tests walk, built once on first use. Its setters expect a fresh record: they set
// what their mode needs and do not reset what another mode may have left behind.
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
         // Index 0 selects no transmit key although the first slot holds one. Indexes count from 1
         // here, as the 2 in Wep selects the second slot.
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
         // Set after Eap, which leaves this field alone, so the case differs from plain PEAP-TLS
         // in this one setting.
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
         // Has to follow Eap, which turns the server check on.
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
         // Key type 1 takes the key as text. The next case uses 0, for a key given as hex digits.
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
         // Four bytes with a line feed and a closing zero. The length is passed explicitly, so the
         // zero belongs to the SSID and does not end it; XML text can hold no zero character,
         // which makes this a hard case for the writer.
         const BYTE ssid[4] = {'A', 0x0A, 'B', 0};
         SetRecordSsid(&p.SSID, ssid, 4);
         SetRecordPsk(&p, "orchard gate");
       }},
  };
  return modes;
}

// Takes each mode from record to stored profile: the setter fills the record, the builder turns it
// into a document and, for some modes, user credentials, and the service's checks judge both. The
// reason text and the document are printed on failure, since a reason code alone does not show
// which element was refused.
TEST(WlanProfileAcceptance, EveryModeGivesAProfileNativeWifiStores) {
  kvtest::Host host;  // the WAPI modes write their registry settings
  for (const Mode& mode : Modes()) {
    // A new record for each mode, so that no key, certificate or flag of the previous mode carries
    // over.
    Record r;
    ASSERT_NE(r.p, nullptr);
    mode.set(*r.p);
    std::u16string name, cdata, document, credentials;
    int bss = 0, lock = 0;
    CWlanProfileXmlBuilder().Build(name, cdata, *r.p, &bss, document, credentials, &lock, nullptr, nullptr);
    // An empty document is how the builder refuses a mode. The assertion ends the whole test, so
    // modes later in the table are then not tried.
    ASSERT_FALSE(document.empty()) << mode.name;
    std::string why;
    EXPECT_EQ(sim::CheckWlanProfileDocument(document, &why), static_cast<DWORD>(WLAN_REASON_CODE_SUCCESS))
        << mode.name << ": " << why << "\n" << xmltest::Utf8(document);
    // Not all modes have credentials to store; an empty string means there are none and is not an
    // error.
    if (!credentials.empty()) {
      EXPECT_EQ(sim::CheckEapUserCredentials(credentials, &why), static_cast<DWORD>(ERROR_SUCCESS))
          << mode.name << ": " << why << "\n" << xmltest::Utf8(credentials);
    }
  }
}

// Holds the writer to the rule that the two security parts do not overlap. With IHV security
// present, MSM security is either absent or holds the single OneX element; without it, MSM
// security must carry authEncryption.
TEST(WlanProfileAcceptance, BesideIhvSecurityMsmSecurityHoldsOnlyTheOneXElement) {
  kvtest::Host host;
  for (const Mode& mode : Modes()) {
    Record r;
    mode.set(*r.p);
    std::u16string name, cdata, document, credentials;
    // The outputs for the BSS type and the lock may be null when the caller has no need of them.
    CWlanProfileXmlBuilder().Build(name, cdata, *r.p, nullptr, document, credentials, nullptr, nullptr, nullptr);
    pugi::xml_document doc;
    ASSERT_TRUE(xmltest::Parse(doc, xmltest::Utf8(document))) << mode.name;
    // In pugixml a missing child gives an empty node, and looking further below an empty node is
    // allowed. The chains here therefore need no checks on the way, and a node tests true when it
    // exists.
    const pugi::xml_node root = doc.child("WLANProfile");
    const pugi::xml_node ihv = root.child("IHV");
    const pugi::xml_node msm = root.child("MSM").child("security");
    const bool ihvSecurity = ihv.child("security");
    // WritesIhvSecurity predicts from the record alone what the document must show, so the
    // predicate and the writer cannot drift apart unnoticed.
    EXPECT_EQ(ihvSecurity, WritesIhvSecurity(*r.p)) << mode.name;
    if (!ihvSecurity) {
      EXPECT_TRUE(msm.child("authEncryption")) << mode.name;
      // Profiles without IHV security end here; the rest of the loop concerns the split between
      // IHV and Windows.
      continue;
    }
    // 802.1X through Windows: the OneX element alone, with the EAP method.
    const bool oneX = r.p->Use8021X == 1;
    // Three outcomes: modes from 0x100 up, the WAPI ones, have no useMSOneX element, which
    // child_value reports as an empty string; others say true or false. CCKM with LEAP (mode 10,
    // 802.1X on) gives true, the CCX open network (mode 11, 802.1X off) gives false.
    EXPECT_STREQ(ihv.child_value("useMSOneX"), r.p->AuthMode >= 0x100 ? "" : oneX ? "true" : "false") << mode.name;
    EXPECT_EQ(static_cast<bool>(msm), oneX) << mode.name;
    if (!oneX) continue;
    EXPECT_TRUE(msm.child("OneX")) << mode.name;
    // Counts all children, so an authEncryption or sharedKey element left beside OneX fails here.
    EXPECT_EQ(std::distance(msm.children().begin(), msm.children().end()), 1) << mode.name;
    // A text search, so the test does not depend on how deep the EAP configuration is nested
    // inside OneX.
    EXPECT_NE(xmltest::Utf8(document).find("<EapMethod>"), std::string::npos) << mode.name;
  }
}

// The stand-in service's checks beside IHV security, as Windows makes them.
TEST(WlanProfileAcceptance, TheServiceChecksMsmSecurityBesideIhvSecurity) {
  // These documents are put together by hand, because the service must also be shown combinations
  // that the test above forbids the builder to write.
  const std::string head =
      "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
      "<name>Orchard</name><SSIDConfig><SSID><name>Orchard</name></SSID></SSIDConfig>"
      "<connectionType>ESS</connectionType>";
  const std::string oneX =
      "<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><EAPConfig><EapHostConfig "
      "xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\"><EapMethod><Type>17</Type></EapMethod>"
      "</EapHostConfig></EAPConfig></OneX>";
  const std::string authEncryption =
      "<authEncryption><authentication>WPA</authentication><encryption>TKIP</encryption><useOneX>true</useOneX>"
      "</authEncryption>";
  // A null argument leaves the useMSOneX element out; the text false writes it with that value.
  // The two are different inputs: both occur in the table.
  auto ihv = [](const char* useMsOneX) {
    return std::string("<IHV><OUIHeader><OUI>004096</OUI><type>00</type></OUIHeader><security><CCX "
                       "xmlns=\"http://www.korvel.com/networking/CCX/v1\"><openNetwork /></CCX></security>") +
           (useMsOneX ? std::string("<useMSOneX>") + useMsOneX + "</useMSOneX>" : std::string()) + "</IHV>";
  };
  // Empty MSM text drops the whole MSM element and does not leave an empty security element
  // behind.
  auto profile = [&](const std::string& msmSecurity, const char* useMsOneX) {
    return sim::Utf16(head + (msmSecurity.empty() ? "" : "<MSM><security>" + msmSecurity + "</security></MSM>") +
                          ihv(useMsOneX) + "</WLANProfile>");
  };
  // The rule behind the table: beside IHV security, MSM security may hold OneX and nothing else,
  // and then useMSOneX must be true. OneX with useMSOneX absent is therefore a conflict, as is any
  // authEncryption. The reverse, true with no OneX to hand over, has a reason code of its own.
  const struct {
    const char* name;
    std::string msm;
    const char* useMsOneX;
    DWORD reason;
  } cases[] = {
      {"OneX alone with useMSOneX", oneX, "true", WLAN_REASON_CODE_SUCCESS},
      {"useMSOneX without OneX", "", "true", WLAN_REASON_CODE_IHV_SECURITY_ONEX_MISSING},
      {"no 802.1X at all", "", "false", WLAN_REASON_CODE_SUCCESS},
      {"more than OneX", authEncryption + oneX, "true", WLAN_REASON_CODE_CONFLICT_SECURITY},
      {"authEncryption alone", authEncryption, nullptr, WLAN_REASON_CODE_CONFLICT_SECURITY},
      {"OneX without useMSOneX", oneX, nullptr, WLAN_REASON_CODE_CONFLICT_SECURITY},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(sim::CheckWlanProfileDocument(profile(c.msm, c.useMsOneX), &why), c.reason) << c.name << ": " << why;
  }
}

TEST(WlanProfileAcceptance, APassPhraseIsEightToSixtyThreePrintableAsciiCharacters) {
  // The key goes into the XML as it is, without escaping. That lets a case pass a character
  // reference: the service sees the tab that &#9; stands for, not four characters.
  auto profile = [](const std::string& key) {
    return sim::Utf16(
        "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
        "<name>Orchard</name><SSIDConfig><SSID><name>Orchard</name></SSID></SSIDConfig>"
        "<connectionType>ESS</connectionType><MSM><security><authEncryption><authentication>WPA2PSK</authentication>"
        "<encryption>AES</encryption><useOneX>false</useOneX></authEncryption><sharedKey><keyType>passPhrase"
        "</keyType><protected>false</protected><keyMaterial>" +
        key + "</keyMaterial></sharedKey></security></MSM></WLANProfile>");
  };
  // Both edges are tried from both sides: 8 and 63 pass, 7 and 64 fail. The last two keys are
  // twelve characters long, well within the range, so it is their content that is refused; the
  // service reports this with the same reason code as a wrong length.
  const struct {
    const char* name;
    std::string key;
    DWORD reason;
  } cases[] = {
      {"eight characters", "orchard!", WLAN_REASON_CODE_SUCCESS},
      {"sixty-three characters", std::string(63, '~'), WLAN_REASON_CODE_SUCCESS},
      {"seven characters", "orchard", WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_LENGTH},
      {"sixty-four characters", std::string(64, 'g'), WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_LENGTH},
      {"a character beyond ASCII", "orchard gat\xC3\xA9", WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_LENGTH},
      {"a control character", "orchard&#9;gate", WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_LENGTH},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(sim::CheckWlanProfileDocument(profile(c.key), &why), c.reason) << c.name << ": " << why;
  }
}

// Mode 2 has no name of its own in the document: it is written as open authentication with WEP.
// The test makes sure the key and its index survive that change.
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
  // The record was given lower-case digits; the writer puts the key out in upper case.
  EXPECT_STREQ(security.child("sharedKey").child_value("keyMaterial"), "A1B2C3D4E5");
  // The profile counts keys from 0, the record from 1, so transmit key 2 becomes index 1.
  EXPECT_STREQ(security.child_value("keyIndex"), "1");
}

// Outer methods 2, 4 and 9, and inner type 5 under PEAP, have no configuration writer. The builder
// must then give no document at all, since a profile lacking its EAP method would be stored and
// fail later.
TEST(WlanProfileAcceptance, AMethodWithoutAWriterGivesNoDocument) {
  kvtest::Host host;
  const struct {
    const char* name;
    int outer, inner;
  } cases[] = {{"TTLS", 2, 0}, {"MD5", 4, 0}, {"PEAP with inner type 5", 0, 5}, {"an unknown method", 9, 0}};
  for (const auto& c : cases) {
    Record r;
    Eap(*r.p, 6, 6, c.outer, c.inner);
    // Starts with old text to prove that the builder clears the output itself and does not merely
    // leave it untouched.
    std::u16string name, cdata, document, credentials = u"stale";
    int bss = 0;
    CWlanProfileXmlBuilder().Build(name, cdata, *r.p, &bss, document, credentials, nullptr, nullptr, nullptr);
    EXPECT_TRUE(document.empty()) << c.name;
    EXPECT_TRUE(credentials.empty()) << c.name;
    // The name and the BSS type do not depend on the EAP method, so they are filled in even when
    // the document is refused.
    EXPECT_EQ(xmltest::Utf8(name), "Orchard") << c.name;
    EXPECT_EQ(bss, kDot11BssInfrastructure) << c.name;
  }
  // Under CCX security as well: useMSOneX hands 802.1X to Windows, which
  // needs the method's configuration.
  Record cckm;
  // CCKM (mode 10) with outer method 2, the one called TTLS above.
  Eap(*cckm.p, 10, 6, 2);
  std::u16string name, cdata, document, credentials;
  CWlanProfileXmlBuilder().Build(name, cdata, *cckm.p, nullptr, document, credentials, nullptr, nullptr, nullptr);
  EXPECT_TRUE(document.empty());
}

// Each profile the writer makes joins its network on the air through the
// station's own connect: stored by the service, then admitted by the
// network (its security, cipher, key or EAP method).
class WlanProfileJoin : public wlantest::WlanFixture {
 protected:
  // The simulated air. The joins below find their network by SSID, so each section's security,
  // cipher and EAP method must match the record of the same name. Leap and CckmAes differ in the
  // cckm line and not in security or method, which the CCKM test relies on.
  WlanProfileJoin()
      : WlanFixture(
            "[network]\nssid=Open\nchannel=1\nsecurity=open\n"
            "[network]\nssid=Wep\nchannel=2\nsecurity=wep\nkey=a1b2c3d4e5\n"
            "[network]\nssid=Psk2\nchannel=3\nsecurity=wpa2-psk\nkey=orchard gate\n"
            "[network]\nssid=Psk1\nchannel=4\nsecurity=wpa-psk\ncipher=tkip\nkey=orchard gate\n"
            "[network]\nssid=Peap\nchannel=5\nsecurity=wpa2\neap=peap\n"
            "[network]\nssid=Tls\nchannel=6\nsecurity=wpa2\neap=tls\n"
            "[network]\nssid=Leap\nchannel=7\nsecurity=wpa2\neap=leap\n"
            "[network]\nssid=CckmTkip\nchannel=8\nsecurity=wpa\ncipher=tkip\neap=leap\ncckm=1\n"
            "[network]\nssid=CckmAes\nchannel=9\nsecurity=wpa2\neap=leap\ncckm=1\n"
            "[network]\nssid=Ccx\nchannel=10\nsecurity=wpa\ncipher=tkip\neap=peap\n"
            "[network]\nssid=MfpAes\nchannel=11\nsecurity=wpa2\neap=peap\n"
            "[network]\nssid=MfpTkip\nchannel=1\nsecurity=wpa2\ncipher=tkip\neap=peap\n"
            "[network]\nssid=Wapi\nchannel=2\nsecurity=wapi-psk\nkey=orchard gate\n") {}
  // Attaching binds wlan_ to the adapter and to the hidden window, where the tests then look for
  // its messages.
  void SetUp() override { ASSERT_EQ(wlan_.Attach(wlantest::kAdapterName, window_, 1), 0u); }
  void TearDown() override { wlan_.Detach(); }
  corvina::CWlanInterface wlan_;
};

// Runs the whole path for one record after another on the same interface: Connect writes and
// stores the profile, the network admits or refuses the station, and the outcome shows up both as
// a window message and in the service's log.
TEST_F(WlanProfileJoin, EveryProfileJoinsItsNetwork) {
  struct Join {
    const char* ssid;
    std::function<void(_STATION_PROFILE&)> set;
  };
  // The networks are joined in turn without a disconnect between them. The last one, NewAdhoc, is
  // not in the fixture's list: with network type 0 the connect succeeds without an existing
  // network of that name.
  const Join joins[] = {
      {"Open", [](_STATION_PROFILE& p) { Base(p, 0, 1); }},
      {"Wep", [](_STATION_PROFILE& p) { Wep(p, 0, "a1b2c3d4e5"); }},
      {"Psk2", [](_STATION_PROFILE& p) { Base(p, 7, 6); SetRecordPsk(&p, "orchard gate"); }},
      {"Psk1", [](_STATION_PROFILE& p) { Base(p, 4, 4); SetRecordPsk(&p, "orchard gate"); }},
      {"Peap", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 0, 26); }},
      {"Tls", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 1); }},
      {"Leap", [](_STATION_PROFILE& p) { Eap(p, 6, 6, 5, 0, 1); }},
      {"CckmTkip", [](_STATION_PROFILE& p) { Eap(p, 10, 4, 5, 0, 1); }},
      {"CckmAes", [](_STATION_PROFILE& p) { Eap(p, 10, 6, 5, 0, 2); }},
      {"Ccx", [](_STATION_PROFILE& p) { Eap(p, 11, 4, 0, 26); }},
      {"MfpAes", [](_STATION_PROFILE& p) { Eap(p, 6, 10, 0, 26); }},
      {"MfpTkip", [](_STATION_PROFILE& p) { Eap(p, 6, 8, 0, 6, 1); }},
      {"Wapi",
       [](_STATION_PROFILE& p) {
         Base(p, 0x100, 0x100);
         SetRecordPsk(&p, "orchard gate");
         p.WAPIPSK_KEYTYPE = 1;
       }},
      {"NewAdhoc", [](_STATION_PROFILE& p) { Base(p, 0, 1, 0); }},
  };
  for (const Join& j : joins) {
    Record r;
    j.set(*r.p);
    // Must come after the setter, because Base has put Orchard in the SSID.
    SetRecordSsid(&r.p->SSID, reinterpret_cast<const BYTE*>(j.ssid), std::strlen(j.ssid));
    // The request points at the record without owning it; r lives to the end of this turn of the
    // loop, past the pump.
    corvina::_CONNECT_REQUEST request{0, r.p, 0, nullptr, nullptr};
    // Drops the messages of the previous join, so the count of one below belongs to this one.
    ClearMessages();
    ASSERT_EQ(wlan_.Connect(request), 0u) << j.ssid;
    // A zero from Connect means the request was accepted, not that the station has joined. The
    // outcome arrives while messages are pumped.
    host_.PumpFor(100);
    EXPECT_EQ(Messages(WM_USER + 1).size(), 1u) << j.ssid;
    // Looks at the newest log line alone, so what leaving the previous network may have logged
    // does not matter.
    EXPECT_EQ(service().Log().back(), std::string("connect ") + j.ssid + " reason 0") << j.ssid;
  }
}

// The counterpart of the CckmAes join: the same record settings, sent to a network that differs in
// not offering CCKM.
TEST_F(WlanProfileJoin, CckmJoinsOnlyANetworkThatOffersIt) {
  // Leap runs WPA2 with 802.1X but lists no CCKM key management.
  Record r;
  Eap(*r.p, 10, 6, 5, 0, 2);
  SetRecordSsid(&r.p->SSID, reinterpret_cast<const BYTE*>("Leap"), 4);
  corvina::_CONNECT_REQUEST request{0, r.p, 0, nullptr, nullptr};
  // Still zero: the mismatch is found when the network is tried, and is reported in the log as the
  // reason.
  ASSERT_EQ(wlan_.Connect(request), 0u);
  host_.PumpFor(100);
  EXPECT_EQ(service().Log().back(), "connect Leap reason " + std::to_string(WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE));
}

TEST_F(WlanProfileJoin, AnSsidFromTheCodePagesUpperHalfIsFoundAgainByItsName) {
  // Bytes 0x80-0x9F (common in UTF-8 SSIDs) are characters of the system
  // code page: the name written and the name looked up are the same.
  const char ssid[] = "Caf\x80 \x9F";
  Record r;
  Base(*r.p, 7, 6);
  SetRecordPsk(r.p, "orchard gate");
  SetRecordSsid(&r.p->SSID, reinterpret_cast<const BYTE*>(ssid), std::strlen(ssid));
  std::u16string name, cdata, document, credentials;
  CWlanProfileXmlBuilder().Build(name, cdata, *r.p, nullptr, document, credentials, nullptr, nullptr, nullptr);
  // In the Windows-1252 code page byte 0x80 is the euro sign, U+20AC, and 0x9F is U+0178. A plain
  // widening of the bytes would give the control characters U+0080 and U+009F instead.
  EXPECT_EQ(name, u"Caf\u20AC \u0178");
  corvina::CWlanProfileManager* profiles = wlan_.ProfileManager();
  // The cast changes the type alone: WCHAR and char16_t are both 16-bit UTF-16 units.
  ASSERT_EQ(profiles->SetProfile(reinterpret_cast<const WCHAR*>(document.c_str()), 1), 0u);
  // Native WiFi keeps the name in UTF-16, as written.
  WLAN_PROFILE_INFO_LIST* list = nullptr;
  ASSERT_EQ(WlanGetProfileList(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), nullptr, &list), 0u);
  ASSERT_EQ(list->dwNumberOfItems, 1u);
  EXPECT_EQ(std::u16string(list->ProfileInfo[0].strProfileName), u"Caf\u20AC \u0178");
  // Freed before the pointer is used again for the second query, which would otherwise lose this
  // list.
  WlanFreeMemory(list);
  // Looks up by the code-page bytes, so the manager has to convert them just as the builder did or
  // it would miss the profile.
  EXPECT_EQ(profiles->ProfileExists(CString(ssid)), 1);
  WCHAR wide[40];
  // Deletion takes the wide name. The SSID is six bytes and becomes six characters, so forty leave
  // ample room for the terminator.
  corvina::AnsiToWide(ssid, wide, 40);
  EXPECT_EQ(profiles->DeleteProfile(wide), 0u);
  // Asks the service again, to show that the delete found the stored profile and did not merely
  // report success.
  ASSERT_EQ(WlanGetProfileList(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), nullptr, &list), 0u);
  EXPECT_EQ(list->dwNumberOfItems, 0u);
  WlanFreeMemory(list);
}

}  // namespace
