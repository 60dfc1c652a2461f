/*
 * Checks the vendor (IHV) part of a WLAN profile as exact text, together with the registry values
 * written alongside it for WAPI. Each test fills a bare station record and passes it with a
 * recording registry forwarder to WriteIhvContent, or to the whole builder in the last test. It
 * then compares the returned XML and the recorded writes. The forwarder stores nothing in a
 * registry: it refuses to create keys and accepts values, so the tests see what was asked for and
 * in which order.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/Host.h"
#include "station/device/IhvWapiXml.h"
#include "station/device/WlanProfileXml.h"
#include "tests/station/device/XmlTestUtil.h"

using namespace corvina;

namespace {

// What the hidden window's registry forwarders were asked to do.
struct RegistryLog {
  struct Value {
    DWORD type;
    std::vector<BYTE> data;
  };
  std::vector<std::string> created;                              // key paths
  // Kept beside the map, which sorts by name and merges repeated writes; the sequence can be
  // checked only here.
  std::vector<std::pair<std::string, std::string>> order;        // (key path, value name)
  std::map<std::string, std::map<std::string, Value>> values;    // key path -> name -> value

  // The lambdas hold a pointer to this log, so it must outlive the forwarder and any builder given
  // it.
  RegistryForwarder Forwarder() {
    RegistryForwarder f;
    f.CreateKey = [this](HKEY hive, const char* path, REGSAM access, HKEY* key) {
      EXPECT_EQ(hive, HKEY_CLASSES_ROOT);
      EXPECT_EQ(access, 0xF013Fu);
      created.push_back(path);
      *key = nullptr;
      // Creating a key fails and yields no handle, yet the tests still find values recorded. The
      // writer therefore goes on after a refused key, and values are identified by path, not by
      // handle.
      return LSTATUS(ERROR_ACCESS_DENIED);
    };
    f.SetValue = [this](HKEY hive, const char* path, HKEY, const char* name, DWORD type, const BYTE* data,
                        DWORD size) {
      EXPECT_EQ(hive, HKEY_CLASSES_ROOT);
      order.emplace_back(path, name);
      // Copies the bytes, as the data pointer is the caller's. A size of zero is kept as an empty
      // value, which still differs from one never set.
      values[path][name] = Value{type, std::vector<BYTE>(data, data + size)};
      return LSTATUS(ERROR_SUCCESS);
    };
    return f;
  }
  // Fails with an exception if the value was never set. All stored bytes are returned, so
  // comparing with "1" also shows that no terminating zero was written.
  std::string Text(const std::string& key, const std::string& name) {
    const auto& v = values.at(key).at(name);
    EXPECT_EQ(v.type, REG_SZ);
    return std::string(v.data.begin(), v.data.end());
  }
};

const std::string kCert = std::string(kWapiAuthKey) + "\\Cert";
const std::string kX509 = std::string(kWapiAuthKey) + "\\X509Cert0";
const std::string kOui = "<OUIHeader><OUI>004096</OUI><type>00</type></OUIHeader>";
const std::string kCcxNs = "http://www.cisco.com/ccx/v1";

std::unique_ptr<_STATION_PROFILE> Profile(int authMode, int cipherMode, int networkType = 1) {
  auto p = std::make_unique<_STATION_PROFILE>();
  p->AuthMode = authMode;
  p->CipherMode = cipherMode;
  p->NetworkType = networkType;
  return p;
}

// The WAPI subkeys are first looked for in the machine's registry, where they
// are missing, so the forwarders are asked to create them.
class IhvContent : public testing::Test {
 protected:
  // Attaches in the constructor, so the simulated machine is in place before a test body reaches
  // the registry lookup.
  IhvContent() { host_.AttachAs("Corvina"); }
  kvtest::Host host_;
};

std::string Ihv(const _STATION_PROFILE& p, RegistryLog& log, const char* psk = nullptr) {
  return WriteIhvContent(p, psk, nullptr, log.Forwarder());
}

// Network type 0 wins over everything else: CCX modes 10 and 11, both WAPI modes, the diagnostic
// flag and a supplied key still give an empty string, and no registry value is written.
TEST_F(IhvContent, AdHocGetsNone) {
  RegistryLog log;
  for (int mode : {10, 11, 0x100, 0x200}) {
    auto p = Profile(mode, 0x100, 0);
    p->UseDiagnostic = 1;
    EXPECT_EQ(Ihv(*p, log, "key"), "");
  }
  EXPECT_TRUE(log.order.empty());
}

// Mode 7 with cipher 6 needs no vendor security, so the diagnostic flag alone brings in the IHV
// content. It consists of the connectivity block, with neither a security element nor useMSOneX.
TEST_F(IhvContent, DiagnosticChannelWithoutSecurityPart) {
  RegistryLog log;
  auto p = Profile(7, 6);
  p->UseDiagnostic = 1;
  EXPECT_EQ(Ihv(*p, log), kOui + "<connectivity><CCX xmlns=\"" + kCcxNs +
                              "\"><Diagnostics><AuthorizedProfile>true</AuthorizedProfile><Channel><SSID>Diagnostic "
                              "Channel</SSID></Channel><EnableClientReporting>true</EnableClientReporting>"
                              "</Diagnostics></CCX></connectivity>");
}

struct CcxCase {
  int authMode, cipherMode;
  const char* inner;  // inside CCX; nullptr: no security part
};

// A parameterized test needs a base of its own, hence the same host set-up a second time.
class CcxSecurity : public testing::TestWithParam<CcxCase> {
 protected:
  CcxSecurity() { host_.AttachAs("Corvina"); }
  kvtest::Host host_;
};

TEST_P(CcxSecurity, WritesTheBlockForItsMode) {
  const auto& c = GetParam();
  RegistryLog log;
  const std::string ihv = Ihv(*Profile(c.authMode, c.cipherMode), log);
  if (c.inner == nullptr) {
    EXPECT_EQ(ihv, "");
    return;
  }
  // 802.1X goes to Windows' supplicant (useMSOneX) exactly when the profile
  // uses it.
  EXPECT_EQ(ihv, kOui + "<security><CCX xmlns=\"" + kCcxNs + "\">" + c.inner +
                     "</CCX></security><useMSOneX>false</useMSOneX>");
  // Same modes with 802.1X turned on: the CCX block must stay as it was and useMSOneX alone
  // changes.
  auto oneX = Profile(c.authMode, c.cipherMode);
  oneX->Use8021X = 1;
  EXPECT_EQ(Ihv(*oneX, log), kOui + "<security><CCX xmlns=\"" + kCcxNs + "\">" + c.inner +
                                 "</CCX></security><useMSOneX>true</useMSOneX>");
}

// Authentication 10 writes cckm, where cipher 4 is TKIP, 6 is AES and both 0 and 8 come out as
// WEP. Authentication 6 gets a block for the management-frame protection ciphers, 8 as TKIP and 10
// as AES, and an empty encryption for 0x100. With plain cipher 6 it gets none, as Windows can
// describe that profile itself.
INSTANTIATE_TEST_SUITE_P(
    Modes, CcxSecurity,
    testing::Values(
        CcxCase{10, 4, "<authenticatingNetwork><cckm><encryption>TKIP</encryption></cckm></authenticatingNetwork>"},
        CcxCase{10, 6, "<authenticatingNetwork><cckm><encryption>AES</encryption></cckm></authenticatingNetwork>"},
        CcxCase{10, 0, "<authenticatingNetwork><cckm><encryption>WEP</encryption></cckm></authenticatingNetwork>"},
        CcxCase{10, 8, "<authenticatingNetwork><cckm><encryption>WEP</encryption></cckm></authenticatingNetwork>"},
        CcxCase{11, 4, "<openNetwork />"},
        CcxCase{6, 8, "<authenticatingNetwork><wpa2><encryption>TKIP</encryption></wpa2></authenticatingNetwork>"},
        CcxCase{6, 10, "<authenticatingNetwork><wpa2><encryption>AES</encryption></wpa2></authenticatingNetwork>"},
        CcxCase{6, 0x100, "<authenticatingNetwork><wpa2><encryption></encryption></wpa2></authenticatingNetwork>"},
        CcxCase{6, 6, nullptr}, CcxCase{7, 6, nullptr}, CcxCase{0, 1, nullptr}));

// Key type 2 is neither text (1) nor hex (0), so IHVSecurityParam2 is left out altogether while
// the other parameters stay, empty where unused. The space in the key is written as a character
// reference, which keeps it from being treated as white space.
TEST_F(IhvContent, WapiPskWithUnknownKeyTypeAsksNoCertificateManager) {
  RegistryLog log;
  auto p = Profile(0x100, 0x100);
  p->WAPIPSK_KEYTYPE = 2;
  const std::string ihv = Ihv(*p, log, "wapi key");
  EXPECT_EQ(ihv, kOui + "<security><IhvSecurity xmlns=\"" + xmlns::kWapiIhv +
                     "\"><IHVUsesFullSecurity>TRUE</IHVUsesFullSecurity><IHVAuthentication>IWNAuthV1"
                     "</IHVAuthentication><IHVEncryption>WPISMS4</IHVEncryption><IHVSecurityParam1>2"
                     "</IHVSecurityParam1><IHVSecurityParam3></IHVSecurityParam3><IHVSecurityParam4>"
                     "</IHVSecurityParam4><IHVSecurityParam5>wapi&#32;key</IHVSecurityParam5><IHVSecurityParam6>"
                     "</IHVSecurityParam6><IHVSecurityParam7></IHVSecurityParam7></IhvSecurity></security>");
  // The pre-shared-key rows are still written, the binary ones empty.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {kCert, "cert_already"}, {kCert, "CertGBWNum"},      {kCert, "CertX509Num"}, {kCert, "WAPI"},
      {kCert, "CurrentCert"},  {kCert, "CurrentCertType"}, {kCert, "pskvalue"},    {kCert, "pskmac"}};
  // Compares the complete sequence, so an extra, missing or moved write fails. It also proves that
  // the values read below were really set, because operator[] on the map would quietly make an
  // empty one.
  EXPECT_EQ(log.order, rows);
  EXPECT_EQ(log.Text(kCert, "cert_already"), "1");
  EXPECT_EQ(log.Text(kCert, "CertX509Num"), "0");
  EXPECT_EQ(log.Text(kCert, "WAPI"), "");
  // A DWORD is stored low byte first: four 0xFF bytes are -1, and the 3, 0, 0, 0 of the type is 3.
  EXPECT_EQ(log.values[kCert]["CurrentCert"].data, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(log.values[kCert]["CurrentCert"].type, REG_DWORD);
  EXPECT_EQ(log.values[kCert]["CurrentCertType"].data, (std::vector<BYTE>{3, 0, 0, 0}));
  EXPECT_EQ(log.values[kCert]["pskvalue"].type, REG_BINARY);
  EXPECT_TRUE(log.values[kCert]["pskvalue"].data.empty());
  EXPECT_TRUE(log.values[kCert]["pskmac"].data.empty());
}

TEST_F(IhvContent, WapiPskKeyTypesAndAHostileKey) {
  // The second parameter runs opposite to the record's key type: 1 (text) is written as 0, and 0
  // (hex) as 1.
  for (auto [keyType, param2] : {std::pair{1, "0"}, std::pair{0, "1"}}) {
    RegistryLog log;
    auto p = Profile(0x100, 0x100);
    p->WAPIPSK_KEYTYPE = keyType;
    // Holds the characters with a meaning in XML, the end mark of a CDATA section and both quotes.
    // Parsing the result must give back the same key, however the writer escaped it.
    const std::string key = "k<&>]]>\"'";
    const std::string ihv = Ihv(*p, log, key.c_str());
    EXPECT_NE(ihv.find(std::string("<IHVSecurityParam2>") + param2 + "</IHVSecurityParam2>"), std::string::npos);
    pugi::xml_document doc;
    // The content has several elements side by side and no root of its own, so the helper supplies
    // one named fragment.
    ASSERT_TRUE(xmltest::ParseFragment(doc, ihv)) << ihv;
    EXPECT_EQ(std::string(doc.child("fragment").child("security").child("IhvSecurity").child_value(
                  "IHVSecurityParam5")),
              key);
  }
}

// The certificate mode, 0x200, sends both paths two ways. In the XML the ampersand and angle
// brackets must be escaped, in the registry they must be stored as they are; parsing the XML first
// lets both be compared with the same plain text.
TEST_F(IhvContent, WapiCertificatePathsGoToRegistryAndProfile) {
  RegistryLog log;
  auto p = Profile(0x200, 0x100);
  SetRecordText(p->UserCertPath, "C:\\Certs\\Tom & Jerry\\user.cer");
  SetRecordText(p->ASCertPath, "C:\\Certs\\<as>.cer");
  const std::string ihv = Ihv(*p, log);
  EXPECT_NE(ihv.find("<IHVSecurityParam1>1</IHVSecurityParam1><IHVSecurityParam2></IHVSecurityParam2>"
                     "<IHVSecurityParam3></IHVSecurityParam3><IHVSecurityParam4></IHVSecurityParam4>"
                     "<IHVSecurityParam5></IHVSecurityParam5><IHVSecurityParam6>"),
            std::string::npos);
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::ParseFragment(doc, ihv)) << ihv;
  const auto sec = doc.child("fragment").child("security").child("IhvSecurity");
  EXPECT_STREQ(sec.child_value("IHVSecurityParam6"), "C:\\Certs\\Tom & Jerry\\user.cer");
  EXPECT_STREQ(sec.child_value("IHVSecurityParam7"), "C:\\Certs\\<as>.cer");

  EXPECT_EQ(log.Text(kCert, "CertX509Num"), "1");
  EXPECT_EQ(log.Text(kCert, "UserCertPath"), "C:\\Certs\\Tom & Jerry\\user.cer");
  EXPECT_EQ(log.Text(kCert, "ASCertPath"), "C:\\Certs\\<as>.cer");
  EXPECT_EQ(log.Text(kX509, "CertState"), "20");
  EXPECT_EQ(log.Text(kX509, "SetPwd"), "0");
  EXPECT_TRUE(log.values[kX509]["value"].data.empty());
  // The X509 key is written last, ending with its mac value.
  EXPECT_EQ(log.order.back(), (std::pair<std::string, std::string>{kX509, "mac"}));
  // The pre-shared-key rows belong to mode 0x100 and must be missing here, not merely empty.
  EXPECT_EQ(log.values[kCert].count("pskvalue"), 0u);
}

TEST_F(IhvContent, TheWholeProfileCarriesTheIhvElement) {
  auto p = Profile(0x100, 0x100);
  SetRecordSsid(&p->SSID, reinterpret_cast<const BYTE*>("wapi"), 4);
  p->WAPIPSK_KEYTYPE = 1;
  SetRecordPsk(p.get(), "wapi-secret");
  RegistryLog log;
  // The builder receives the forwarder when constructed and uses it during Build; log is declared
  // first and so outlives it.
  CWlanProfileXmlBuilder builder(log.Forwarder());
  std::u16string name, cdata, doc, creds;
  int bss = 0, lock = 0;
  builder.Build(name, cdata, *p, &bss, doc, creds, &lock, nullptr, nullptr);
  pugi::xml_document xml;
  ASSERT_TRUE(xmltest::Parse(xml, xmltest::Utf8(doc)));
  const auto root = xml.child("WLANProfile");
  // The IHV extension holds the whole security: no MSM security beside it.
  EXPECT_FALSE(root.child("MSM").child("security"));
  EXPECT_STREQ(root.child("IHV").child("security").child("IhvSecurity").child_value("IHVSecurityParam5"),
               "wapi-secret");
  // Shows that the builder passed its forwarder on to the WAPI writer.
  EXPECT_FALSE(log.order.empty());
}

}  // namespace
