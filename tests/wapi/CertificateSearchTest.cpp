// Certificate mode with no certificates in the configuration: the station
// finds the ASU's certificate and a user certificate of the access point's
// issuer in the certificate store, and moves on to the next user certificate
// when the ASU refuses one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/sim/CertStore.h"
#include "platform/sim/Disk.h"
#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/WaiStation.h"
#include "wapi/CertificateStore.h"

using namespace pellam;
using namespace wapitest;

namespace {

const Bytes kApMac = Hex("002133445566");

Bytes CertificateWie() {
  return {0x44, 0x14, 0x01, 0x00, 0x01, 0x00, 0x00, 0x14, 0x72, 0x01, 0x01,
          0x00, 0x00, 0x14, 0x72, 0x01, 0x00, 0x14, 0x72, 0x01, 0x00, 0x00};
}

bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class CertificateSearch : public WaiStation {
 public:
  // The ASU "Harbor ASU" vouches for the access point; the station's user
  // certificates are made on demand.
  void SetUp() override {
    WaiStation::SetUp();
    asuKey_ = PrivateKeyFor(11);
    X509Draft asu;
    asu.issuer = asu.subject = Cn("Harbor ASU");
    asu.serial = {0x01};
    asu.privateKey = asuKey_;
    asuDer_ = MakeX509(asu);
    X509Draft ae = asu;
    ae.subject = Cn("Harbor AP");
    ae.serial = {0x02};
    ae.privateKey = PrivateKeyFor(12);
    ae.signingKey = asuKey_;
    peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
    peer_->SetCertificates({MakeX509(ae), ae.privateKey}, {asuDer_, asuKey_});
    peer_->SetWie(CertificateWie());
  }

  // An AS certificate of that name in the store (self-signed).
  void InstallAs(const std::string& name, uint32_t seed) {
    X509Draft draft;
    draft.issuer = draft.subject = Cn(name);
    draft.serial = {0x01};
    draft.privateKey = name == "Harbor ASU" ? asuKey_ : PrivateKeyFor(seed);
    Bytes der = name == "Harbor ASU" ? asuDer_ : MakeX509(draft);
    const std::string path = "C:\\certs\\as-" + std::to_string(seed) + ".pem";
    host_->machine().Get<sim::Disk>().WriteFile(path, Pem("CERTIFICATE", der));
    auto cert = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
    ASSERT_EQ(WAPIAPISetupX509ASCertificate(path.c_str(), cert.get()), 0u);
  }

  // A certificate another program put into the library's store.
  const Bytes& PutIntoStore(const Bytes& der) {
    auto& store = host_->machine().Get<sim::CertStore>();
    store.Add(store.CurrentUserStoreKey(kSystemStoreName), der);
    return der;
  }
  static std::string KeyPath(const Bytes& der) {
    auto record = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
    record->cer_identify = 1;
    record->cer_length = uint16_t(der.size());
    std::memcpy(record->data, der.data(), der.size());
    return std::string(kPrivateKeyRoot) + "\\" + certificate_key_name(record.get());
  }
  // A key stored for a certificate another program put there, as an
  // earlier installation wrote keys (unprotected).
  void GiveKey(const Bytes& der, uint32_t seed) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(der).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD length = 24;
    const Bytes raw = PrivateKeyFor(seed);
    RegSetValueExA(key, "PrivateKeyLength", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&length), sizeof(length));
    RegSetValueExA(key, "PrivateKeyData", 0, REG_BINARY, raw.data(), DWORD(raw.size()));
    RegCloseKey(key);
  }
  // A certificate whose names do not fit an identity or a name field.
  static Bytes LongNames(const std::string& subject, const std::string& issuer, uint32_t seed) {
    X509Draft draft;
    draft.subject = Cn(subject);
    draft.issuer = Cn(issuer);
    draft.serial = {uint8_t(seed)};
    draft.privateKey = PrivateKeyFor(seed);
    return MakeX509(draft);
  }

  // A user certificate with its key in the store; its DER.
  Bytes InstallUser(const std::string& subject, const std::string& issuer, uint32_t seed) {
    X509Draft draft;
    draft.issuer = Cn(issuer);
    draft.subject = Cn(subject);
    draft.serial = {uint8_t(seed)};
    draft.privateKey = PrivateKeyFor(seed);
    draft.signingKey = issuer == "Harbor ASU" ? asuKey_ : PrivateKeyFor(seed + 100);
    Bytes der = MakeX509(draft);
    const std::string path = "C:\\certs\\user-" + std::to_string(seed) + ".pem";
    host_->machine().Get<sim::Disk>().WriteFile(
        path, Pem("CERTIFICATE", der) + Pem("EC PRIVATE KEY", EcPrivateKeyDer(draft.privateKey)));
    auto cert = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
    _WAPIPROTOCOL_CERT_STRING key{};
    EXPECT_EQ(WAPIAPISetupX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
    return der;
  }

  // Removes the stored key of a user certificate.
  void DropKeyOf(const Bytes& der) { ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath(der).c_str()), ERROR_SUCCESS); }

  // A user certificate installed with a key of `keyLength` bytes.
  void InstallUserWithKey(const std::string& subject, const std::string& issuer, uint32_t seed, uint8_t keyLength) {
    X509Draft draft;
    draft.issuer = Cn(issuer);
    draft.subject = Cn(subject);
    draft.serial = {uint8_t(seed)};
    draft.privateKey = PrivateKeyFor(seed);
    draft.signingKey = asuKey_;
    const std::string path = "C:\\certs\\usb-" + std::to_string(seed) + ".pem";
    host_->machine().Get<sim::Disk>().WriteFile(path, Pem("CERTIFICATE", MakeX509(draft)));
    auto cert = std::make_unique<_WAPIPROTOCOL_CERTIFICATE>();
    _WAPIPROTOCOL_CERT_STRING key{};
    key.length = keyLength;
    std::memcpy(key.data, draft.privateKey.data(), keyLength);
    ASSERT_EQ(WAPIAPISetupUsbX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
  }

  // Certificate mode with empty certificate slots: the store decides.
  void Configure() {
    config_ = std::make_unique<_WAPIPROTOCOL_ACCESSAP_CONFIG>();
    std::memset(config_.get(), 0, sizeof(*config_));
    config_->securityMode = 2;
    std::memcpy(config_->bssid, kApMac.data(), 6);
    config_->wie = TestWie(kSuiteCertificate);
    config_->infrastructure = 1;
    ASSERT_EQ(WAPIAPIAcquireAccessAPConfigParam(config_.get()), 0u);
    host_->PumpFor(10);
  }

  // The ASUE certificate the station sent in its last AccessAuthRequ.
  bool LastRequestCarries(const Bytes& der) {
    auto frames = peer_->frames();
    auto subtypes = peer_->received();
    for (size_t i = frames.size(); i-- > 0;)
      if (subtypes[i] == WAI_ACCESS_AUTH_REQU) return Contains(frames[i], der);
    return false;
  }

  int Requests() {
    auto subtypes = peer_->received();
    return int(std::count(subtypes.begin(), subtypes.end(), WAI_ACCESS_AUTH_REQU));
  }

  Bytes asuKey_, asuDer_;
  std::unique_ptr<_WAPIPROTOCOL_ACCESSAP_CONFIG> config_;
};

TEST_F(CertificateSearch, StoresWithoutAUsableSetAreRefusedWithTheirReason) {
  struct Row {
    const char* name;
    void (*arrange)(CertificateSearch&);
    uint32_t code;
  };
  const Row rows[] = {
      {"empty store", [](CertificateSearch&) {}, errorNoSetupCertificate},
      {"only a user certificate", [](CertificateSearch& t) { t.InstallUser("Deck Station", "Harbor ASU", 21); },
       errorNoSetupCertificate},
      {"another ASU",
       [](CertificateSearch& t) {
         t.InstallAs("Other ASU", 31);
         t.InstallUser("Deck Station", "Harbor ASU", 21);
       },
       errorNoUseASCertificate},
      {"user certificate of another issuer",
       [](CertificateSearch& t) {
         t.InstallAs("Harbor ASU", 30);
         t.InstallUser("Deck Station", "Other CA", 22);
       },
       errorNoUseCertificate},
      {"an AS certificate whose identity cannot be built",
       [](CertificateSearch& t) {
         const std::string name(300, 'a');
         t.PutIntoStore(LongNames(name, name, 32));
         t.InstallUser("Deck Station", "Harbor ASU", 21);
       },
       errorSearchCertificateIdentity},
      {"a user certificate whose issuer cannot be read",
       [](CertificateSearch& t) {
         t.InstallAs("Harbor ASU", 30);
         t.GiveKey(t.PutIntoStore(LongNames("Deck Station", std::string(300, 'i'), 33)), 33);
         t.InstallUser("Deck Station", "Harbor ASU", 21);
       },
       errorSearchCertificateIssureName},
      // A certificate that cannot sign is never chosen: one whose key is
      // missing makes the store unusable, as its enumeration fails for it.
      {"a user certificate whose key is missing",
       [](CertificateSearch& t) {
         t.InstallAs("Harbor ASU", 30);
         t.InstallUser("Deck Station", "Harbor ASU", 21);
         t.DropKeyOf(t.InstallUser("Bridge Station", "Harbor ASU", 23));
       },
       errorEnumSystemCertificate},
      {"a user key that is no key of the curve",
       [](CertificateSearch& t) {
         t.InstallAs("Harbor ASU", 30);
         t.InstallUserWithKey("Deck Station", "Harbor ASU", 21, 23);
       },
       errorNoUseCertificate},
      {"a store whose GBW part is gone since it was prepared",
       [](CertificateSearch& t) {
         t.InstallAs("Harbor ASU", 30);
         t.InstallUser("Deck Station", "Harbor ASU", 21);
         ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kUserGbwRoot), ERROR_SUCCESS);
       },
       errorEnumSystemCertificate},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    row.arrange(*this);
    Configure();
    peer_->SendAuthActive();
    host_->PumpFor(100);
    EXPECT_TRUE(Reports::Get().Has(row.code));
    EXPECT_EQ(Requests(), 0);
  }
}

TEST_F(CertificateSearch, AMatchingSetFromTheStoreAuthenticatesAndInstallsKeys) {
  InstallUser("Other Deck", "Other CA", 22);
  InstallAs("Harbor ASU", 30);
  const Bytes mine = InstallUser("Deck Station", "Harbor ASU", 21);
  Configure();
  peer_->SendAuthActive();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(LastRequestCarries(mine));
  ASSERT_TRUE(Reports::Get().Has(notifyWaitingSessNegRequ));
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  ASSERT_TRUE(peer_->completed());
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(KeyHex(keys[1].EncryptionKey), ToHex(peer_->aeKeys().uek));
  EXPECT_EQ(KeyHex(keys[2].EncryptionKey), ToHex(peer_->aeKeys().mek));
}

TEST_F(CertificateSearch, ARefusedUserCertificateMakesTheNextExchangeTryTheNextOne) {
  InstallAs("Harbor ASU", 30);
  const Bytes first = InstallUser("Deck Station", "Harbor ASU", 21);
  const Bytes second = InstallUser("Bridge Station", "Harbor ASU", 23);
  Configure();

  // The ASU refuses each user certificate the station offers.
  peer_->faults.asueCertResult = 1;
  peer_->SendAuthActive();
  host_->PumpFor(100);
  EXPECT_TRUE(LastRequestCarries(first));
  EXPECT_EQ(Reports::Get().Count(errorVerifyASUECertificateAuthResult), 1);

  peer_->SendAuthActive();
  host_->PumpFor(100);
  EXPECT_TRUE(LastRequestCarries(second));
  EXPECT_EQ(Reports::Get().Count(errorVerifyASUECertificateAuthResult), 2);

  // Past the last one there is none to offer, which ends the exchange; the
  // next connect searches from the first again.
  peer_->SendAuthActive();
  host_->PumpFor(100);
  EXPECT_TRUE(Reports::Get().Has(errorNoUseCertificate));
  EXPECT_EQ(Requests(), 2);

  peer_->faults.asueCertResult = 0;
  Configure();
  peer_->SendAuthActive();
  host_->PumpFor(100);
  EXPECT_EQ(Requests(), 3);
  EXPECT_TRUE(LastRequestCarries(first));
  EXPECT_TRUE(Reports::Get().Has(notifyWaitingSessNegRequ));
}

}  // namespace
