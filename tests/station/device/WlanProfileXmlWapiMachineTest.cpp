// The WAPI parts of the profile on a simulated machine: the certificate
// manager as an installed module, the settings in the machine's registry,
// and the EAP-FAST method module.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Modules.h"
#include "platform/testing/Host.h"
#include "station/device/EapXml.h"
#include "station/device/IhvWapiXml.h"
#include "tests/station/device/XmlTestUtil.h"

using namespace corvina;

namespace {

constexpr char kCertMgrPath[] = "C:\\Program Files\\Korvel\\KvCertMgr.dll";
constexpr char kEapFastPath[] = "C:\\Program Files\\Korvel\\CiscoEapFast.dll";

// What the certificate manager stand-in was asked and answers.
struct CertMgrCalls {
  int keyTypeFlag = -1;
  std::string key, userPath, asPath;
  int reportedValueBytes = 3;  // the count it reports back
};
CertMgrCalls g_certMgr;

int FillOutputs(BYTE** value, int* valueBytes, BYTE** mac, int* macBytes) {
  for (int i = 0; i < kWapiValueBytes; ++i) (*value)[i] = BYTE(0xA0 + i);
  for (int i = 0; i < kWapiMacBytes; ++i) (*mac)[i] = BYTE(i);
  *valueBytes = g_certMgr.reportedValueBytes;
  *macBytes = 2;
  return 0;
}

int InstallPsk(int flag, const char* key, BYTE** value, int* valueBytes, BYTE** mac, int* macBytes) {
  g_certMgr.keyTypeFlag = flag;
  g_certMgr.key = key;
  return FillOutputs(value, valueBytes, mac, macBytes);
}

int InstallCert(const char* user, const char* as, BYTE** value, int* valueBytes, BYTE** mac, int* macBytes) {
  g_certMgr.userPath = user;
  g_certMgr.asPath = as;
  return FillOutputs(value, valueBytes, mac, macBytes);
}

class WapiMachine : public testing::Test {
 protected:
  void SetUp() override {
    g_certMgr = CertMgrCalls{};
    host_ = std::make_unique<kvtest::Host>();
    host_->machine().Get<sim::Modules>().RegisterStandIn(
        kCertMgrPath, {{"KvCertMgr_InstallPSK", reinterpret_cast<void*>(&InstallPsk)},
                       {"KvCertMgr_InstallCert", reinterpret_cast<void*>(&InstallCert)}});
    host_->AttachAs("Corvina");
    certMgr_ = LoadLibraryA(kCertMgrPath);
    ASSERT_NE(certMgr_, nullptr);
  }
  void TearDown() override {
    if (certMgr_ != nullptr) FreeLibrary(certMgr_);
    host_.reset();
  }

  static std::vector<BYTE> Value(const std::string& subkey, const char* name, DWORD* type = nullptr) {
    HKEY key = nullptr;
    const std::string path = std::string(kWapiAuthKey) + "\\" + subkey;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << path;
    if (key == nullptr) return {};
    BYTE data[512];
    DWORD size = sizeof data, t = 0;
    const LSTATUS rc = RegQueryValueExA(key, name, nullptr, &t, data, &size);
    RegCloseKey(key);
    EXPECT_EQ(rc, ERROR_SUCCESS) << name;
    if (type != nullptr) *type = t;
    return rc == ERROR_SUCCESS ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>{};
  }
  static std::string Text(const std::string& subkey, const char* name) {
    DWORD type = 0;
    const auto v = Value(subkey, name, &type);
    EXPECT_EQ(type, REG_SZ) << name;
    return std::string(v.begin(), v.end());
  }

  std::unique_ptr<kvtest::Host> host_;
  HMODULE certMgr_ = nullptr;
  RegistryForwarder plain_;  // no forwarders: the registry calls themselves
};

TEST_F(WapiMachine, PreSharedKeyIsInstalledAndItsMaterialWritten) {
  _STATION_PROFILE p{};
  p.NetworkType = 1;
  p.AuthMode = 0x100;
  p.CipherMode = 0x100;
  p.WAPIPSK_KEYTYPE = 1;
  const std::string ihv = WriteIhvContent(p, "wapi key", &certMgr_, plain_);

  EXPECT_EQ(g_certMgr.keyTypeFlag, 0);  // key type 1 is asked as 0
  EXPECT_EQ(g_certMgr.key, "wapi key");
  EXPECT_NE(ihv.find("<IHVSecurityParam2>0</IHVSecurityParam2><IHVSecurityParam3>a0a1a2</IHVSecurityParam3>"
                     "<IHVSecurityParam4>0001</IHVSecurityParam4>"),
            std::string::npos)
      << ihv;

  EXPECT_EQ(Text("Cert", "cert_already"), "1");
  EXPECT_EQ(Text("Cert", "CertGBWNum"), "0");
  EXPECT_EQ(Text("Cert", "CertX509Num"), "0");
  EXPECT_EQ(Text("Cert", "WAPI"), "");
  DWORD type = 0;
  EXPECT_EQ(Value("Cert", "CurrentCert", &type), (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(Value("Cert", "pskvalue", &type), (std::vector<BYTE>{0xA0, 0xA1, 0xA2}));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(Value("Cert", "pskmac"), (std::vector<BYTE>{0x00, 0x01}));
}

TEST_F(WapiMachine, AnExistingKeyIsOpenedForSettingValues) {
  // The key is there already, so it is opened rather than created: it must
  // be opened with the right to set values.
  HKEY key = nullptr;
  const std::string path = std::string(kWapiAuthKey) + "\\Cert";
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE old[] = {'9'};
  ASSERT_EQ(RegSetValueExA(key, "CertX509Num", 0, REG_SZ, old, 1), ERROR_SUCCESS);
  RegCloseKey(key);

  WriteWapiPskSettings(plain_, nullptr, 0, nullptr, 0);
  EXPECT_EQ(Text("Cert", "CertX509Num"), "0");
  EXPECT_TRUE(Value("Cert", "pskvalue").empty());
}

TEST_F(WapiMachine, CertificatesAreInstalledAndBothSubkeysWritten) {
  _STATION_PROFILE p{};
  p.NetworkType = 1;
  p.AuthMode = 0x200;
  SetRecordText(p.UserCertPath, "C:\\certs\\user.cer");
  SetRecordText(p.ASCertPath, "C:\\certs\\as.cer");
  g_certMgr.reportedValueBytes = 100000;  // a count beyond its buffer is cut to the buffer
  const std::string ihv = WriteIhvContent(p, nullptr, &certMgr_, plain_);

  EXPECT_EQ(g_certMgr.userPath, "C:\\certs\\user.cer");
  EXPECT_EQ(g_certMgr.asPath, "C:\\certs\\as.cer");
  EXPECT_NE(ihv.find("<IHVSecurityParam6>C:\\certs\\user.cer</IHVSecurityParam6><IHVSecurityParam7>"
                     "C:\\certs\\as.cer</IHVSecurityParam7>"),
            std::string::npos);
  EXPECT_EQ(Text("Cert", "CertX509Num"), "1");
  EXPECT_EQ(Text("Cert", "UserCertPath"), "C:\\certs\\user.cer");
  EXPECT_EQ(Text("Cert", "ASCertPath"), "C:\\certs\\as.cer");
  EXPECT_EQ(Text("X509Cert0", "CertState"), "20");
  EXPECT_EQ(Text("X509Cert0", "SetPwd"), "0");
  EXPECT_EQ(Value("X509Cert0", "value").size(), size_t(kWapiValueBytes));
  EXPECT_EQ(Value("X509Cert0", "mac"), (std::vector<BYTE>{0x00, 0x01}));
}

TEST_F(WapiMachine, AMissingEntryPointLeavesTheOutputsEmpty) {
  host_->machine().Get<sim::Modules>().RegisterStandIn("C:\\Program Files\\Korvel\\Empty.dll", {});
  HMODULE empty = LoadLibraryA("C:\\Program Files\\Korvel\\Empty.dll");
  ASSERT_NE(empty, nullptr);
  _STATION_PROFILE p{};
  p.NetworkType = 1;
  p.AuthMode = 0x100;
  p.WAPIPSK_KEYTYPE = 0;
  const std::string ihv = WriteIhvContent(p, "k", &empty, plain_);
  EXPECT_NE(ihv.find("<IHVSecurityParam2>1</IHVSecurityParam2><IHVSecurityParam3></IHVSecurityParam3>"
                     "<IHVSecurityParam4></IHVSecurityParam4>"),
            std::string::npos);
  EXPECT_TRUE(Value("Cert", "pskvalue").empty());
  EXPECT_EQ(g_certMgr.keyTypeFlag, -1);
  FreeLibrary(empty);
}

// The EAP-FAST method stand-in: writes its XML into the document it is given.
EAP_METHOD_TYPE g_lastMethod{};
std::vector<BYTE> g_lastBlob;
int g_freedErrors = 0;
EAP_ERROR* const kError = reinterpret_cast<EAP_ERROR*>(0x1234);

DWORD ConfigBlob2Xml(DWORD, EAP_METHOD_TYPE type, const BYTE* config, DWORD size, EapXmlDocument* doc,
                     EAP_ERROR** error) {
  g_lastMethod = type;
  g_lastBlob.assign(config, config + size);
  doc->xml = "<Config xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\"><eapFast>" +
             std::to_string(size) + "</eapFast></Config>";
  *error = kError;
  return 0;
}
void FreeErrorMemory(EAP_ERROR* error) { g_freedErrors += error == kError; }

TEST_F(WapiMachine, EapFastAsksTheMethodModuleAndKeepsTheBlobWithTheRecord) {
  host_->machine().Get<sim::Modules>().RegisterStandIn(
      kEapFastPath, {{"EapPeerConfigBlob2Xml", reinterpret_cast<void*>(&ConfigBlob2Xml)},
                     {"EapPeerFreeErrorMemory", reinterpret_cast<void*>(&FreeErrorMemory)}});
  HMODULE eap = LoadLibraryA(kEapFastPath);
  ASSERT_NE(eap, nullptr);
  _STATION_PROFILE* p = AllocConnectRecord();
  p->Use8021X = 1;
  p->AuthenProtocol = 3;
  p->EapConfigBlob = AllocEapBlob(4);
  std::memcpy(p->EapConfigBlob, "\x01\x02\x03\x04", 4);
  p->EapConfigBlobLen = 4;

  std::string config, creds;
  SelectEapXml(*p, config, creds, &eap);
  EXPECT_EQ(g_lastMethod.eapType.type, 43);
  EXPECT_EQ(g_lastMethod.dwAuthorId, 9u);
  EXPECT_EQ(g_lastBlob, (std::vector<BYTE>{1, 2, 3, 4}));
  EXPECT_EQ(g_freedErrors, 1);
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, config)) << config;
  EXPECT_STREQ(doc.child("EAPConfig").child("EapHostConfig").child("Config").child_value("eapFast"), "4");
  EXPECT_EQ(creds, "");
  // The blob stays with the record, whose owner frees it once.
  ASSERT_NE(p->EapConfigBlob, nullptr);
  EXPECT_EQ(p->EapConfigBlob[3], 4);
  ReleaseConnectRecord(p);
  FreeLibrary(eap);
}

}  // namespace
