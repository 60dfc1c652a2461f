// The WAPI tab on the default machine, with the WAPI library the utility
// really loads: the user picks the certificate files on the tab, the profile
// keeps their paths, opening the profile installs them into the library's
// own store, and the library joins a certificate access point (the test
// peer) with what that store holds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/render/TextView.h"
#include "platform/sim/KvCertMgr.h"
#include "platform/sim/WapiProtocolDriver.h"
#include "station/device/WapiBinding.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "tests/station/profiles/ProfileMachine.h"
#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/WaiTestPeer.h"
#include "wapi/ProtocolDriver.h"
#include "wapi/ProtocolRecords.h"

using namespace corvina;
using proftest::ProfileMachine;
using wapitest::Bytes;

namespace {

const Bytes kApMac = wapitest::Hex("002133445566");
const Bytes kStationMac = wapitest::Hex("000C43123456");  // the default machine's adapter

// What the library reports through its callback, kept for the test.
std::mutex g_reportsMutex;
std::vector<uint32_t> g_errors;
void CollectReport(uint32_t kind, uint32_t code, const char*, uint32_t) {
  if (kind != 1) return;
  std::lock_guard<std::mutex> lock(g_reportsMutex);
  g_errors.push_back(code);
}
std::vector<uint32_t> Errors() {
  std::lock_guard<std::mutex> lock(g_reportsMutex);
  return g_errors;
}

// The harbour's access point, vouched for by its ASU; the certificate files a
// user may be handed.
struct Harbor {
  Bytes asuKey = wapitest::PrivateKeyFor(11);
  Bytes asuDer, aeDer, aeKey = wapitest::PrivateKeyFor(12);
  Harbor() {
    wapitest::X509Draft asu;
    asu.issuer = asu.subject = wapitest::Cn("Harbor ASU");
    asu.serial = {0x01};
    asu.privateKey = asuKey;
    asuDer = wapitest::MakeX509(asu);
    wapitest::X509Draft ae = asu;
    ae.subject = wapitest::Cn("Harbor AP");
    ae.serial = {0x02};
    ae.privateKey = aeKey;
    ae.signingKey = asuKey;
    aeDer = wapitest::MakeX509(ae);
  }
  // A user certificate with its private key, as one PEM file.
  std::string UserFile(const std::string& subject, const std::string& issuer, uint32_t seed) const {
    wapitest::X509Draft d;
    d.issuer = wapitest::Cn(issuer);
    d.subject = wapitest::Cn(subject);
    d.serial = {uint8_t(seed)};
    d.notAfter = "351130120000Z";
    d.privateKey = wapitest::PrivateKeyFor(seed);
    d.signingKey = issuer == "Harbor ASU" ? asuKey : wapitest::PrivateKeyFor(seed + 100);
    return wapitest::Pem("CERTIFICATE", wapitest::MakeX509(d)) +
           wapitest::Pem("EC PRIVATE KEY", wapitest::EcPrivateKeyDer(d.privateKey));
  }
  std::string AsFile() const { return wapitest::Pem("CERTIFICATE", asuDer); }
};

class LibraryWapiMachine : public ProfileMachine {
 public:
  LibraryWapiMachine()
      : ProfileMachine(
            "[network]\nssid=Harbor\nbssid=00:21:33:44:55:66\nchannel=6\nsignal=-45\nsecurity=wapi-cert\n") {
    host().machine().Get<sim::KvCertMgr>();
    g_bWapiSupported = 1;
    EXPECT_TRUE(disk().WriteFile("C:\\Certs\\deck.cer", harbor.UserFile("Deck Station", "Harbor ASU", 21)));
    EXPECT_TRUE(disk().WriteFile("C:\\Certs\\stranger.cer", harbor.UserFile("Stranger", "Other CA", 22)));
    EXPECT_TRUE(disk().WriteFile("C:\\Certs\\asu.cer", harbor.AsFile()));
    std::lock_guard<std::mutex> lock(g_reportsMutex);
    g_errors.clear();
  }
  ~LibraryWapiMachine() {
    if (started_) StopWapi(slots_, nullptr);
    g_bWapiSupported = 0;
  }
  void LoadCertManager() { ui().hide().m_hCertModule = LoadLibraryBesideExecutable("KvCertMgr.dll"); }
  CProfileEditorDlg* Editor() { return static_cast<CProfileEditorDlg*>(ui().main()->Panel(PANEL_PROFILE_EDITOR)); }
  CPageWAPIDlg* Wapi() { return Editor()->m_pWapi; }
  std::string View() { return host().TextView(ui().main()->m_hWnd); }

  // What the library's store holds, through the utility's own bindings:
  // "subject / issuer" a line.
  std::string Store() {
    std::vector<std::unique_ptr<_WAPIPROTOCOL_SYSTEM_CERTIFICATE>> records;
    _WAPIPROTOCOL_SYSTEM_CERTIFICATE* pointers[WAPI_MAX_SYSTEM_CERTIFICATES] = {};
    for (auto& p : pointers) {
      records.push_back(std::make_unique<_WAPIPROTOCOL_SYSTEM_CERTIFICATE>());
      p = records.back().get();
    }
    uint32_t count = 0;
    if (WapiEnumSystemCertificate(&count, pointers) != 0) return "<enumeration failed>";
    std::string out;
    for (uint32_t i = 0; i < count; ++i) {
      _WAPIPROTOCOL_CERT_STRING serial{}, subject{}, issuer{}, before{}, after{};
      uint32_t gbw = 0;
      WapiGetCertificateManagerParam(&pointers[i]->certificate, &serial, &subject, &issuer, &gbw, &before, &after);
      out += std::string(reinterpret_cast<char*>(subject.data), subject.length) + " / " +
             std::string(reinterpret_cast<char*>(issuer.data), issuer.length) +
             (pointers[i]->isUser ? " (user)\n" : " (AS)\n");
    }
    return out;
  }

  // A new WAPI certificate profile made on the editor as a user makes it:
  // the name, WAPI with certificates, each file picked on its sub-page.
  void MakeProfile(const std::string& name, const std::string& userFile, const std::string& asFile) {
    Click(Page(), IDC_PROF_ADD);
    TypeOver(Editor()->m_pSystemConfig, IDC_SC_PROFILE_NAME, name);
    TypeOver(Editor()->m_pSystemConfig, IDC_SC_SSID, "Harbor");
    Command(Editor()->m_pAuthEncry, static_cast<int>(kAuthCommands[AUTH_WAPI_CA]));
    Click(Editor()->m_pTabDlg, IDC_TAB_WAPI);
    PlanFile(userFile);
    Click(Wapi()->m_pUserPage, 1356);
    Click(Wapi()->m_pTabDlg, IDC_WAPI_AS_TAB);
    PlanFile(asFile);
    Click(Wapi()->m_pAsPage, 1356);
    Click(Editor(), IDC_EDITOR_OK);
  }

  // The library's start as a connection needs it: the adapter check, the
  // utility's start sequence (which chooses the adapter and so prepares the
  // library's certificate store), then the library's reports to this test.
  void StartLibrary() {
    HMODULE library = LoadLibraryA("Pellam.dll");
    ASSERT_NE(library, nullptr);
    auto adapterExists = reinterpret_cast<uint32_t (*)()>(GetProcAddress(library, "IsWAPIAdapterExist"));
    ASSERT_NE(adapterExists, nullptr);
    ASSERT_EQ(adapterExists(), 0u);
    ASSERT_EQ(StartWapi(), 1);
    started_ = true;
    ASSERT_EQ(EnumWapiAdapters(slots_), 1);
    auto set = reinterpret_cast<uint32_t (*)(void (*)(uint32_t, uint32_t, const char*, uint32_t))>(
        GetProcAddress(library, "WAPIAPISetIndicateProcCallBack"));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set(&CollectReport), 0u);
  }

  // Certificate mode with the certificate slots left empty: the library
  // takes what its store holds.
  void Join() {
    auto c = std::make_unique<_WAPIPROTOCOL_ACCESSAP_CONFIG>();
    std::memset(c.get(), 0, sizeof(*c));
    c->Mode = 2;
    c->SsidLength = 6;
    std::memcpy(c->Ssid, "Harbor", 6);
    std::memcpy(c->Bssid, kApMac.data(), 6);
    c->Wie.ElementId = 0x44;
    c->Wie.Length = 20;
    c->Wie.Version = 1;
    c->Wie.AkmSuiteCount = 1;
    c->Wie.AkmSuites[0] = pellam::kSuiteCertificate;
    c->Wie.UnicastSuiteCount = 1;
    c->Wie.UnicastSuites[0] = pellam::kSuiteSms4;
    c->Wie.MulticastSuite = pellam::kSuiteSms4;
    c->Infrastructure = 1;
    ASSERT_EQ(WapiAcquireAccessAPConfigParam(c.get()), 0u);
    host().PumpFor(10);
  }

  std::unique_ptr<wapitest::WaiTestPeer> AccessPoint() {
    auto peer = std::make_unique<wapitest::WaiTestPeer>(host().machine().Get<sim::WapiProtocolDriver>(),
                                                        wapitest::WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
    peer->SetCertificates({harbor.aeDer, harbor.aeKey}, {harbor.asuDer, harbor.asuKey});
    peer->SetWie({0x44, 0x14, 0x01, 0x00, 0x01, 0x00, 0x00, 0x14, 0x72, 0x01, 0x01,
                  0x00, 0x00, 0x14, 0x72, 0x01, 0x00, 0x14, 0x72, 0x01, 0x00, 0x00});
    return peer;
  }

  std::vector<std::vector<uint8_t>> KeySets() {
    return host().machine().Get<sim::WapiProtocolDriver>().SetsOf(pellam::OID_KX_WAPI_KEY_SET);
  }

  Harbor harbor;

 private:
  bool started_ = false;
  _WAPIPROTOCOL_QUERY_ADAPTERINFO* slots_[WAPI_MAX_ADAPTERS] = {};
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(WapiTabWithTheLibrary, CertificatesPickedOnTheTabAreStoredInstalledAndJoinTheAccessPoint) {
  LibraryWapiMachine m;
  m.Open();
  m.LoadCertManager();
  m.StartLibrary();
  m.MakeProfile("Harbor Deck", "C:\\Certs\\deck.cer", "C:\\Certs\\asu.cer");
  ASSERT_TRUE(m.boxes().empty()) << m.boxes()[0];
  EXPECT_EQ(m.Get(ROLE_PROF, "Harbor Deck", "UserCertPath"), "C:\\Certs\\deck.cer");
  EXPECT_EQ(m.Get(ROLE_PROF, "Harbor Deck", "ASCertPath"), "C:\\Certs\\asu.cer");
  // Picking a file only describes it; the store stays empty until a
  // profile's certificates are installed.
  EXPECT_EQ(m.Store(), "");

  // Opening the profile installs both files into the library's store; the
  // user page, in front, shows what the library read back from its store.
  m.SelectRow(0);
  m.Click(m.Page(), IDC_PROF_EDIT);
  EXPECT_TRUE(m.boxes().empty());
  EXPECT_EQ(m.Store(), "Deck Station / Harbor ASU (user)\nHarbor ASU / Harbor ASU (AS)\n");
  m.Click(m.Editor()->m_pTabDlg, IDC_TAB_WAPI);
  const std::string view = m.View();
  EXPECT_TRUE(Contains(view, "[1358] edit \"C:\\Certs\\deck.cer\" read-only")) << view;
  // Every install shows the store's last entry, as the library lists it.
  EXPECT_TRUE(Contains(view, "[1120] static \"Deck Station\"")) << view;
  EXPECT_TRUE(Contains(view, "[1121] static \"Harbor ASU\"")) << view;
  EXPECT_TRUE(Contains(view, "[1122] static \"2035/11/30 12:00:00\"")) << view;
  EXPECT_FALSE(Contains(view, "[1359]")) << "the AS page is behind the user page\n" << view;
  m.Click(m.Wapi()->m_pTabDlg, IDC_WAPI_AS_TAB);
  EXPECT_TRUE(Contains(m.View(), "[1359] edit \"C:\\Certs\\asu.cer\" read-only")) << m.View();
  m.Click(m.Editor(), IDC_EDITOR_OK);
  ASSERT_TRUE(m.boxes().empty());

  // The access point's certificate exchange with what the store holds.
  auto peer = m.AccessPoint();
  m.Join();
  peer->SendAuthActive();
  m.host().PumpFor(100);
  peer->SendSessNegRequ();
  m.host().PumpFor(100);
  EXPECT_EQ(peer->lastError(), "");
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  ASSERT_TRUE(peer->completed());
  const auto sets = m.KeySets();
  ASSERT_EQ(sets.size(), 3u);
  pellam::_WAPIPROTOCOL_KEY_INFO unicast{}, multicast{};
  ASSERT_EQ(sets[0].size(), sizeof(unicast));
  std::memcpy(&unicast, sets[1].data(), sizeof(unicast));
  std::memcpy(&multicast, sets[2].data(), sizeof(multicast));
  EXPECT_EQ(wapitest::ToHex(unicast.EncryptionKey, 16), wapitest::ToHex(peer->aeKeys().uek));
  EXPECT_EQ(wapitest::ToHex(multicast.EncryptionKey, 16), wapitest::ToHex(peer->aeKeys().mek));
}

TEST(WapiTabWithTheLibrary, AProfileWithAUserCertificateOfAnotherIssuerIsRefusedByTheLibrary) {
  LibraryWapiMachine m;
  m.Open();
  m.LoadCertManager();
  m.StartLibrary();
  m.MakeProfile("Harbor Deck", "C:\\Certs\\stranger.cer", "C:\\Certs\\asu.cer");
  ASSERT_TRUE(m.boxes().empty()) << m.boxes()[0];
  m.SelectRow(0);
  m.Click(m.Page(), IDC_PROF_EDIT);
  EXPECT_EQ(m.Store(), "Stranger / Other CA (user)\nHarbor ASU / Harbor ASU (AS)\n");
  m.Click(m.Editor(), IDC_EDITOR_OK);

  auto peer = m.AccessPoint();
  m.Join();
  peer->SendAuthActive();
  m.host().PumpFor(200);
  // No user certificate of the access point's issuer: nothing is sent to
  // the access point and no key reaches the driver.
  EXPECT_EQ(Errors(), std::vector<uint32_t>{pellam::errorNoUseCertificate});
  EXPECT_TRUE(peer->received().empty());
  EXPECT_FALSE(peer->completed());
  EXPECT_TRUE(m.KeySets().empty());
}

TEST(WapiTabWithTheLibrary, PickingAFileEmptiesTheLibrarysStoreAndAClearedEditorShowsNothing) {
  LibraryWapiMachine m;
  m.Open();
  m.LoadCertManager();
  m.StartLibrary();
  m.PutProfiles("[Harbor]\nSSID=486172626F72\nSSID_inHex=1\nNetworkType=1\nAuthMode=512\nCipherMode=256\n"
                "UserCertPath=C:\\Certs\\deck.cer\nASCertPath=C:\\Certs\\asu.cer\n");
  m.Page()->RefreshList();
  m.SelectRow(0);
  m.Click(m.Page(), IDC_PROF_EDIT);
  ASSERT_EQ(m.Store(), "Deck Station / Harbor ASU (user)\nHarbor ASU / Harbor ASU (AS)\n");
  // Another user certificate picked on the user page: the store is emptied,
  // the AS certificate too, and the page describes the new file.
  m.Click(m.Editor()->m_pTabDlg, IDC_TAB_WAPI);
  m.PlanFile("C:\\Certs\\stranger.cer");
  m.Click(m.Wapi()->m_pUserPage, 1356);
  EXPECT_EQ(m.Store(), "");
  const std::string view = m.View();
  EXPECT_TRUE(Contains(view, "[1358] edit \"C:\\Certs\\stranger.cer\" read-only")) << view;
  EXPECT_TRUE(Contains(view, "[1120] static \"Stranger\"")) << view;
  EXPECT_TRUE(Contains(view, "[1121] static \"Other CA\"")) << view;
  m.Click(m.Editor(), IDC_EDITOR_CANCEL);

  // A new profile starts with both pages empty.
  m.ui().ClickTab(IDC_TAB_PROFILE);
  m.Click(m.Page(), IDC_PROF_ADD);
  m.Command(m.Editor()->m_pAuthEncry, static_cast<int>(kAuthCommands[AUTH_WAPI_CA]));
  m.Click(m.Editor()->m_pTabDlg, IDC_TAB_WAPI);
  const std::string fresh = m.View();
  EXPECT_TRUE(Contains(fresh, "[1358] edit \"\" read-only")) << fresh;
  EXPECT_TRUE(Contains(fresh, "[1120] static \"\"")) << fresh;
  EXPECT_FALSE(Contains(fresh, "Stranger")) << fresh;
}

TEST(WapiTabWithTheLibrary, BeforeTheLibraryPreparedItsStoreTheTabInstallsButReadsNothingBack) {
  // Nothing in the utility starts the library, so on a machine where it
  // never chose an adapter its store cannot be listed (227): the tab's
  // clean-up and read-back fail, and the fields stay as they were.
  LibraryWapiMachine m;
  m.Open();
  m.LoadCertManager();
  m.PutProfiles("[Harbor]\nSSID=486172626F72\nSSID_inHex=1\nNetworkType=1\nAuthMode=512\nCipherMode=256\n"
                "UserCertPath=C:\\Certs\\deck.cer\nASCertPath=C:\\Certs\\asu.cer\n");
  m.Page()->RefreshList();
  m.SelectRow(0);
  m.Click(m.Page(), IDC_PROF_EDIT);
  EXPECT_TRUE(m.boxes().empty());
  EXPECT_EQ(m.Store(), "<enumeration failed>");
  m.Click(m.Editor()->m_pTabDlg, IDC_TAB_WAPI);
  const std::string view = m.View();
  EXPECT_TRUE(Contains(view, "[1358] edit \"C:\\Certs\\deck.cer\" read-only")) << view;
  EXPECT_TRUE(Contains(view, "[1120] static \"\"")) << view;
  // Once the library has chosen its adapter, the same store lists both.
  m.StartLibrary();
  EXPECT_EQ(m.Store(), "Deck Station / Harbor ASU (user)\nHarbor ASU / Harbor ASU (AS)\n");
}

TEST(WapiTabWithTheLibrary, CertificateFilesTheLibraryCannotLoadOrInstallAreReported) {
  // A user file that holds no certificate (the load fails), and an AS file
  // whose certificate block reads as base64 but is no certificate (the load
  // takes it, the store refuses it).
  LibraryWapiMachine m;
  ASSERT_TRUE(m.disk().WriteFile("C:\\Certs\\nokey.cer", "no certificate here\n"));
  ASSERT_TRUE(m.disk().WriteFile("C:\\Certs\\junk.cer",
                                 "-----BEGIN CERTIFICATE-----\nQUJDRA==\n-----END CERTIFICATE-----\n"));
  m.Open();
  m.LoadCertManager();
  m.StartLibrary();
  m.PutProfiles("[Harbor]\nSSID=486172626F72\nSSID_inHex=1\nNetworkType=1\nAuthMode=512\nCipherMode=256\n"
                "UserCertPath=C:\\Certs\\nokey.cer\nASCertPath=C:\\Certs\\junk.cer\n");
  m.Page()->RefreshList();
  m.SelectRow(0);
  m.Click(m.Page(), IDC_PROF_EDIT);
  EXPECT_EQ(m.boxes(),
            (std::vector<std::string>{g_LangStrings.IDS_ERROR_LOAD_CER.str(), g_LangStrings.IDS_ERROR_SETUP_CER.str()}));
  EXPECT_EQ(m.Store(), "");
  // The pages keep the stored paths.
  m.Click(m.Editor()->m_pTabDlg, IDC_TAB_WAPI);
  EXPECT_TRUE(Contains(m.View(), "[1358] edit \"C:\\Certs\\nokey.cer\" read-only")) << m.View();
}

}  // namespace
