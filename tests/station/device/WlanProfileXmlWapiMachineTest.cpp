// The WAPI parts of the profile on a simulated machine: the certificate
// manager as an installed module, the settings in the machine's registry,
// and the EAP-FAST method module.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/EapFastMethod.h"
#include "platform/sim/KvCertMgr.h"
#include "platform/sim/Modules.h"
#include "platform/testing/Host.h"
#include "station/device/EapXml.h"
#include "station/device/IhvWapiXml.h"
#include "tests/station/device/XmlTestUtil.h"

using namespace corvina;

namespace {

// The certificate manager answers with these outputs and reports counts of
// its own, so that the bounds of the caller's buffers show.
std::vector<uint8_t> Series(int first, int count) {
  // Values count up from first and wrap past 255 through the cast. Distinct bytes let a test see
  // which part of the buffer was used.
  std::vector<uint8_t> v;
  for (int i = 0; i < count; ++i) v.push_back(static_cast<uint8_t>(first + i));
  return v;
}

// Gives each test a simulated machine of its own with the certificate manager loaded. The tests
// hand the module's handle to the writer under test, then compare the returned XML, the installs
// the manager recorded and the values left in the registry.
class WapiMachine : public testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<kvtest::Host>();
    sim::KvCertMgr& mgr = certMgr();
    mgr.SetOutputs(Series(0xA0, kWapiValueBytes), Series(0, kWapiMacBytes));
    // The outputs fill their buffers, but the manager reports 3 and 2 bytes. What gets written
    // must follow the reported counts: a0a1a2 and 0001.
    mgr.SetReportedCounts(3, 2);
    host_->AttachAs("Corvina");
    certMgr_ = LoadLibraryA(mgr.path().c_str());
    ASSERT_NE(certMgr_, nullptr);
  }
  void TearDown() override {
    // The module belongs to the simulated machine, so it is unloaded while the host still exists.
    if (certMgr_ != nullptr) FreeLibrary(certMgr_);
    host_.reset();
  }
  sim::KvCertMgr& certMgr() { return host_->machine().Get<sim::KvCertMgr>(); }
  sim::EapFastMethod& eapFast() { return host_->machine().Get<sim::EapFastMethod>(); }

  // Reads one value below kWapiAuthKey. A missing key or value fails the test and also returns an
  // empty vector, so a check with empty() means that the value exists and has no data.
  static std::vector<BYTE> Value(const std::string& subkey, const char* name, DWORD* type = nullptr) {
    HKEY key = nullptr;
    const std::string path = std::string(kWapiAuthKey) + "\\" + subkey;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << path;
    if (key == nullptr) return {};
    BYTE data[512];
    DWORD size = sizeof data, t = 0;
    const LSTATUS rc = RegQueryValueExA(key, name, nullptr, &t, data, &size);
    // The key is closed before the result is looked at, so the handle is released on the failing
    // path too.
    RegCloseKey(key);
    EXPECT_EQ(rc, ERROR_SUCCESS) << name;
    if (type != nullptr) *type = t;
    return rc == ERROR_SUCCESS ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>{};
  }
  static std::string Text(const std::string& subkey, const char* name) {
    DWORD type = 0;
    const auto v = Value(subkey, name, &type);
    EXPECT_EQ(type, REG_SZ) << name;
    // The stored bytes are taken as they are. A value written with its closing zero would be one
    // character longer and not equal the expected text.
    return std::string(v.begin(), v.end());
  }

  std::unique_ptr<kvtest::Host> host_;
  HMODULE certMgr_ = nullptr;
  RegistryForwarder plain_;  // no forwarders: the registry calls themselves
};

// Follows a pre-shared key through its three results: the install request to the manager, the IHV
// parameters in the XML and the values under the Cert subkey.
TEST_F(WapiMachine, PreSharedKeyIsInstalledAndItsMaterialWritten) {
  _STATION_PROFILE p{};
  p.NetworkType = 1;
  p.AuthMode = 0x100;
  p.CipherMode = 0x100;
  p.WAPIPSK_KEYTYPE = 1;
  const std::string ihv = WriteIhvContent(p, "wapi key", &certMgr_, plain_);

  const auto installs = certMgr().Installs();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_TRUE(installs[0].psk);
  EXPECT_EQ(installs[0].keyTypeFlag, 0);  // key type 1 is asked as 0
  EXPECT_EQ(installs[0].key, "wapi key");
  // Parameter 2 repeats the flag given to the manager. Parameters 3 and 4 are its two outputs in
  // hex, cut to the reported 3 and 2 bytes.
  EXPECT_NE(ihv.find("<IHVSecurityParam2>0</IHVSecurityParam2><IHVSecurityParam3>a0a1a2</IHVSecurityParam3>"
                     "<IHVSecurityParam4>0001</IHVSecurityParam4>"),
            std::string::npos)
      << ihv;

  EXPECT_EQ(Text("Cert", "cert_already"), "1");
  EXPECT_EQ(Text("Cert", "CertGBWNum"), "0");
  EXPECT_EQ(Text("Cert", "CertX509Num"), "0");
  EXPECT_EQ(Text("Cert", "WAPI"), "");
  DWORD type = 0;
  // No certificate is current when a key is used: the value is a DWORD with all bits set, which is
  // -1 when read as signed.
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
  // The old value differs from the "0" expected below, so a write that failed without notice would
  // show.
  const BYTE old[] = {'9'};
  ASSERT_EQ(RegSetValueExA(key, "CertX509Num", 0, REG_SZ, old, 1), ERROR_SUCCESS);
  RegCloseKey(key);

  // Null outputs of length 0 still create their values. Value fails on a missing one, so pskvalue
  // has to be there, with no data.
  WriteWapiPskSettings(plain_, nullptr, 0, nullptr, 0);
  EXPECT_EQ(Text("Cert", "CertX509Num"), "0");
  EXPECT_TRUE(Value("Cert", "pskvalue").empty());
}

// Mode 0x200 takes the certificate route: the manager gets two paths and no key, and a second
// subkey, X509Cert0, receives the material that a pre-shared key puts under Cert.
TEST_F(WapiMachine, CertificatesAreInstalledAndBothSubkeysWritten) {
  _STATION_PROFILE p{};
  p.NetworkType = 1;
  p.AuthMode = 0x200;
  SetRecordText(p.UserCertPath, "C:\\certs\\user.cer");
  SetRecordText(p.ASCertPath, "C:\\certs\\as.cer");
  certMgr().SetReportedCounts(100000, 2);  // a count beyond its buffer is cut to the buffer
  const std::string ihv = WriteIhvContent(p, nullptr, &certMgr_, plain_);

  const auto installs = certMgr().Installs();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_FALSE(installs[0].psk);
  EXPECT_EQ(installs[0].userCertPath, "C:\\certs\\user.cer");
  EXPECT_EQ(installs[0].asCertPath, "C:\\certs\\as.cer");
  EXPECT_NE(ihv.find("<IHVSecurityParam6>C:\\certs\\user.cer</IHVSecurityParam6><IHVSecurityParam7>"
                     "C:\\certs\\as.cer</IHVSecurityParam7>"),
            std::string::npos);
  // One certificate is counted here, where the pre-shared key case writes 0.
  EXPECT_EQ(Text("Cert", "CertX509Num"), "1");
  EXPECT_EQ(Text("Cert", "UserCertPath"), "C:\\certs\\user.cer");
  EXPECT_EQ(Text("Cert", "ASCertPath"), "C:\\certs\\as.cer");
  EXPECT_EQ(Text("X509Cert0", "CertState"), "20");
  EXPECT_EQ(Text("X509Cert0", "SetPwd"), "0");
  // The manager claimed 100000 bytes; the stored value has the size of the buffer. The mac's count
  // of 2 is within its bounds and is kept.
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
  // Key type 0 is written as 1, the reverse of the first test, even though nothing could be
  // called. The two output elements stay in place with no content, which keeps the sequence of
  // parameters.
  EXPECT_NE(ihv.find("<IHVSecurityParam2>1</IHVSecurityParam2><IHVSecurityParam3></IHVSecurityParam3>"
                     "<IHVSecurityParam4></IHVSecurityParam4>"),
            std::string::npos);
  EXPECT_TRUE(Value("Cert", "pskvalue").empty());
  // The real manager is loaded as well, but only the handle passed in counts, so it sees no
  // install.
  EXPECT_TRUE(certMgr().Installs().empty());
  FreeLibrary(empty);
}

// The record's binary configuration has to reach the method module unchanged, and the module's XML
// has to end up inside the EAP host configuration.
TEST_F(WapiMachine, EapFastAsksTheMethodModuleAndKeepsTheBlobWithTheRecord) {
  HMODULE eap = LoadLibraryA(eapFast().path().c_str());
  ASSERT_NE(eap, nullptr);
  _STATION_PROFILE* p = AllocConnectRecord();
  p->Use8021X = 1;
  p->AuthenProtocol = 3;
  // The blob comes from AllocEapBlob because the record owns it from here on and
  // ReleaseConnectRecord frees it.
  p->EapConfigBlob = AllocEapBlob(4);
  std::memcpy(p->EapConfigBlob, "\x01\x02\x03\x04", 4);
  p->EapConfigBlobLen = 4;

  std::string config, creds;
  SelectEapXml(*p, config, creds, &eap);
  const auto calls = eapFast().Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].entry, "EapPeerConfigBlob2Xml");
  // 43 is the EAP type number of EAP-FAST; the record names the method by its own code, 3.
  EXPECT_EQ(calls[0].method.type, 43);
  EXPECT_EQ(calls[0].method.authorId, 9u);
  EXPECT_EQ(calls[0].input, (std::vector<BYTE>{1, 2, 3, 4}));
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, config)) << config;
  // The four bytes come back from the module as hex text, 01020304.
  EXPECT_STREQ(doc.child("EAPConfig").child("EapHostConfig").child("Config").child("EapFast").child_value("Blob"),
               "01020304");
  EXPECT_EQ(creds, "");
  // The blob stays with the record, whose owner frees it once.
  ASSERT_NE(p->EapConfigBlob, nullptr);
  EXPECT_EQ(p->EapConfigBlob[3], 4);
  ReleaseConnectRecord(p);
  FreeLibrary(eap);
}

TEST_F(WapiMachine, AMethodThatCannotWriteItsXmlLeavesTheMethodPartEmptyAndItsErrorFreed) {
  // Makes the module's conversion to XML fail, so that it returns an error record in place of a
  // document.
  eapFast().SetXmlResult(ERROR_INVALID_DATA);
  HMODULE eap = LoadLibraryA(eapFast().path().c_str());
  ASSERT_NE(eap, nullptr);
  _STATION_PROFILE* p = AllocConnectRecord();
  p->Use8021X = 1;
  p->AuthenProtocol = 3;
  std::string config, creds;
  SelectEapXml(*p, config, creds, &eap);
  // The surrounding configuration is still written, the same as for an empty method text.
  EXPECT_EQ(config, AssembleEapFastConfig(""));
  EXPECT_EQ(eapFast().Outstanding(), 0u);  // the error record went back to the method
  ReleaseConnectRecord(p);
  FreeLibrary(eap);
}

}  // namespace
